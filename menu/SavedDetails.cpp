/*
 * Converts between the saved text lines and their typed values without touching files or the
 * scene. Both parsers cut the line with Split, check each field by itself and add a message to
 * problems for what they reject, so one bad field does not discard its neighbours. A rejected
 * field stays empty in the result, and the caller chooses the fallback.
 */
#include "menu/SavedDetails.h"

#include <charconv>

#include "platform/Visuals.h"

// Runs the text through a temporary input field, so the length limit and refused characters are
// applied by the field's own insert.
std::string SavedDetails::FieldName(const std::string& text) {
  eng::InputField field{"", "", NameLength, NameRefused};
  field.insert(text);
  return field.text;
}

std::string SavedDetails::SeatRecordText(const std::string& name, int position, const std::string& type) {
  return name + FieldSeparator + std::to_string(position) + FieldSeparator + type;
}

std::array<SavedDetails::SeatRecord, 4> SavedDetails::ParseSeats(const std::string& line,
                                                                 const std::array<std::string, 4>& seats,
                                                                 std::vector<std::string>& problems) {
  std::vector<std::string> records = Split(line, RecordEnd);
  // Every record ends with ";", so a sound line leaves one empty piece after the last.
  if (records.size() > 1 && records.back().empty()) records.pop_back();
  if (records.size() < seats.size())
    problems.push_back("only " + std::to_string(records.size()) + " of 4 seat records");
  if (records.size() > seats.size())
    problems.push_back(std::to_string(records.size()) + " seat records, the extra ones ignored");
  std::array<SeatRecord, 4> result;
  // Stops at the shorter of the two lists. With two records for four seats, the last two results
  // keep all their fields empty.
  for (size_t i = 0; i < seats.size() && i < records.size(); ++i)
    result[i] = ParseSeat(records[i], seats[i], problems);
  return result;
}

SavedDetails::SeatRecord SavedDetails::ParseSeat(const std::string& record, const std::string& seat,
                                                 std::vector<std::string>& problems) {
  std::vector<std::string> fields = Split(record, FieldSeparator);
  const std::string where = "seat " + seat + ": ";
  if (fields.size() < 3) problems.push_back(where + "only " + std::to_string(fields.size()) + " of 3 fields");
  if (fields.size() > 3) problems.push_back(where + "extra fields ignored");
  SeatRecord seatRecord;
  // Split returns at least one piece, so the first field exists even for an empty record. The name
  // is taken as it stands and may be empty, unlike in ParseUser.
  seatRecord.name = fields[0];
  if (fields.size() > 1) {
    std::optional<int> position = ParseNumber(fields[1]);
    // The upper bound includes NoAvatar, so 0 to 6 is accepted and 7 is reported.
    if (position && *position >= 0 && *position <= NoAvatar)
      seatRecord.avatar = position;
    else
      problems.push_back(where + "unreadable avatar position \"" + fields[1] + "\"");
  }
  if (fields.size() > 2) {
    if (IsPlayerType(fields[2]))
      seatRecord.type = fields[2];
    else
      problems.push_back(where + "unknown player type \"" + fields[2] + "\"");
  }
  return seatRecord;
}

SavedDetails::UserRecord SavedDetails::ParseUser(const std::string& line, int avatarCount,
                                                 std::vector<std::string>& problems) {
  std::vector<std::string> fields = Split(line, FieldSeparator);
  UserRecord user;
  const std::string name = FieldName(fields[0]);
  // A difference means that the field rules changed the name; the changed name is still used
  // unless nothing is left of it.
  if (name != fields[0]) problems.push_back("name cut to \"" + name + "\"");
  if (name.empty())
    problems.push_back("empty name");
  else
    user.name = name;
  if (fields.size() < 2) {
    problems.push_back("no avatar number");
    return user;
  }
  if (fields.size() > 2) problems.push_back("extra fields ignored");
  std::optional<int> avatar = ParseNumber(fields[1]);
  if (avatar && *avatar >= 1 && *avatar <= avatarCount)
    user.avatar = avatar;
  else
    problems.push_back("unreadable avatar number \"" + fields[1] + "\"");
  return user;
}

bool SavedDetails::IsPlayerType(const std::string& text) {
  return text == "PLAYER" || text == "COMPUTER" || text == "NONE";
}

std::optional<int> SavedDetails::ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // The digit check comes first because from_chars would accept a leading minus sign, so "-1" is
  // refused while "007" gives 7. A number too large for int makes from_chars report an error and
  // also yields none.
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string> SavedDetails::Split(const std::string& text, char separator) {
  // Starting with one empty piece keeps back() valid and makes n separators give n + 1 pieces. For
  // example, "a;b;" becomes "a", "b" and an empty piece, which ParseSeats then drops.
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (c == separator)
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  return pieces;
}
