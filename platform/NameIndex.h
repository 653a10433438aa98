#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Object;

// The world's index from a name (or a tag) to the objects that carry it, in creation order. Keys
// are found by a short hash in an open table, with no allocation once a key is known. A key, once
// used, keeps its list for the life of the index, so the address of a list never changes.
class NameIndex {
 public:
  using List = std::vector<Object*>;

  NameIndex();
  NameIndex(const NameIndex&) = delete;
  NameIndex& operator=(const NameIndex&) = delete;
  ~NameIndex();

  // The list of key, made empty the first time key is used.
  List& at(const std::string& key);
  // The list of key, or null when key has never been used.
  const List* find(const std::string& key) const;

 private:
  // One key and its objects.
  struct Entry {
    std::string key;
    List list;
  };
  // One place of the open table: a key's hash and its entry, or no entry.
  struct Slot {
    uint64_t hash = 0;
    Entry* entry = nullptr;
  };

  static uint64_t Hash(const std::string& key);
  // The place in recent_ where key would be kept.
  static size_t RecentPlace(const std::string& key) {
    size_t first = key.empty() ? 0 : static_cast<unsigned char>(key.front());
    size_t last = key.empty() ? 0 : static_cast<unsigned char>(key.back());
    return (key.size() * 7 + first + last * 3) & (kRecent - 1);
  }
  // The place of the slot holding key, or of the empty slot where it would go.
  size_t Probe(const std::string& key, uint64_t hash) const;
  // Doubles the table.
  void Grow();

  static constexpr size_t kRecent = 16;
  std::vector<Slot> slots_;  // a power of two of them, at most half in use
  // Keys asked for lately (a kept marker's tags, the colour on turn), found without hashing; an
  // entry never goes, so what is kept here stays valid.
  mutable std::array<Entry*, kRecent> recent_{};
  std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace eng
