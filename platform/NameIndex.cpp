/*
 * Maps a string to a list of objects through a small cache in front of an open table with linear
 * probing. A lookup compares the cached entry first and hashes only on a miss. Entries are owned
 * apart from the slots, so growing the table moves pointers while the lists stay put. Nothing is
 * erased, so probing can stop at the first empty slot.
 */
#include "platform/NameIndex.h"

#include <cstring>

namespace eng {

namespace {
constexpr size_t kFirstSize = 256;
constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

uint64_t mix(uint64_t h, uint64_t word) {
  h = (h ^ word) * kMultiplier;
  return h ^ (h >> 32);
}

// Names are short: comparing them in place is quicker than a call to compare memory.
bool sameKey(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}
}  // namespace

NameIndex::NameIndex() : slots_(kFirstSize) {}

NameIndex::~NameIndex() = default;

uint64_t NameIndex::Hash(const std::string& key) {
  const char* p = key.data();
  size_t n = key.size();
  uint64_t h = mix(0, n);
  // Whole 8-byte words come first, then the 1 to 7 bytes left over: an 11-byte key mixes its
  // length, one word and a 3-byte tail.
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    h = mix(h, word);
  }
  uint64_t tail = 0;
  for (size_t i = 0; i < n; ++i) tail |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  return n > 0 ? mix(h, tail) : h;
}

size_t NameIndex::Probe(const std::string& key, uint64_t hash) const {
  size_t mask = slots_.size() - 1;
  // Ends because at least half the slots are empty; the mask wraps correctly only for a
  // power-of-two size.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (!s.entry || (s.hash == hash && sameKey(s.entry->key, key))) return i;
  }
}

NameIndex::List& NameIndex::at(const std::string& key) {
  Entry*& recent = recent_[RecentPlace(key)];
  if (recent && sameKey(recent->key, key)) return recent->list;
  uint64_t hash = Hash(key);
  if (Entry* known = slots_[Probe(key, hash)].entry) {
    recent = known;
    return known->list;
  }
  // With 256 slots the 129th key doubles the table (2 * 129 > 256). This must precede the second
  // Probe, since growing changes where a key belongs.
  if (2 * (entries_.size() + 1) > slots_.size()) Grow();
  entries_.push_back(std::make_unique<Entry>(Entry{key, {}}));
  slots_[Probe(key, hash)] = {hash, entries_.back().get()};
  recent = entries_.back().get();
  return entries_.back()->list;
}

const NameIndex::List* NameIndex::find(const std::string& key) const {
  Entry*& recent = recent_[RecentPlace(key)];
  if (recent && sameKey(recent->key, key)) return &recent->list;
  Entry* e = slots_[Probe(key, Hash(key))].entry;
  if (!e) return nullptr;
  recent = e;
  return &e->list;
}

void NameIndex::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (!s.entry) continue;
    size_t i = s.hash & mask;
    while (slots_[i].entry) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

}  // namespace eng
