#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

// The text layout of the two saved-details files: the seat details line (four seat records, each
// "name`avatar position`player type" followed by ";") and the user details line ("name`avatar
// number"). Reading is forgiving: whatever part of a damaged line can be read is returned, and each
// part that cannot be read is described in a problem line for the debug log.
class SavedDetails {
 public:
  // One seat as read back; a field that is missing or unreadable is none.
  struct SeatRecord {
    std::optional<std::string> name;
    std::optional<int> avatar;  // 0 to 5, or NoAvatar when the seat had no avatar marked
    std::optional<std::string> type;
  };
  // The online name and avatar number as read back.
  struct UserRecord {
    std::optional<std::string> name;
    std::optional<int> avatar;
  };

  // Separates the fields of a record.
  static constexpr char FieldSeparator = '`';
  // Ends each seat record.
  static constexpr char RecordEnd = ';';
  // The avatar position written for a seat whose strip has no avatar marked.
  static constexpr int NoAvatar = 6;
  // The most characters a name holds.
  static constexpr size_t NameLength = 16;
  // The characters a name never holds: the two separators, so that every saved name reads back as
  // it was typed.
  static constexpr const char* NameRefused = ";`";

  // text under the rules of a name field: broken UTF-8 replaced, the separators and control
  // characters dropped, at most NameLength characters.
  static std::string FieldName(const std::string& text);

  // The seat record "name`position`type" (without its ";").
  static std::string SeatRecordText(const std::string& name, int position, const std::string& type);
  // Reads the four seat records of line for the seats named seats, adding a line to problems for
  // each part that cannot be read.
  static std::array<SeatRecord, 4> ParseSeats(const std::string& line,
                                              const std::array<std::string, 4>& seats,
                                              std::vector<std::string>& problems);
  // Reads the user details line; avatar numbers run from 1 to avatarCount. The name comes back under
  // the rules of a name field.
  static UserRecord ParseUser(const std::string& line, int avatarCount, std::vector<std::string>& problems);
  // True for the three player types "PLAYER", "COMPUTER" and "NONE".
  static bool IsPlayerType(const std::string& text);
  // The decimal number written as text (digits only), or none.
  static std::optional<int> ParseNumber(const std::string& text);
  // The pieces of text between the separators (an empty text gives one empty piece).
  static std::vector<std::string> Split(const std::string& text, char separator);

 private:
  static SeatRecord ParseSeat(const std::string& record, const std::string& seat,
                              std::vector<std::string>& problems);
};
