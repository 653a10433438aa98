#pragma once

class HoldingDatas;

// One flag of a ghuti's state. It reads and is set as a plain flag; setting it to the other value
// tells the ghuti that its state has changed.
class GhutiFlag {
 public:
  // A flag of owner's state, set to value.
  GhutiFlag(HoldingDatas* owner, bool value) : value_(value), owner_(owner) {}
  // Sets the flag.
  GhutiFlag& operator=(bool value);
  // Sets the flag to other's value.
  GhutiFlag& operator=(const GhutiFlag& other) { return *this = other.value_; }
  // The flag.
  operator bool() const { return value_; }  // NOLINT: reads as the flag it is

 private:
  bool value_;
  HoldingDatas* owner_;
};
