#pragma once

namespace net {

// How many more messages this client may send now without passing one of the server's token
// buckets. The server's bucket is refilled at a rate per second of its own clock and holds a burst;
// this budget is counted on the game's clock and keeps a margin below both, so that messages the
// network bunches up on their way still fit in the server's bucket when they arrive.
class SendBudget {
 public:
  SendBudget() = default;
  // A full budget for a server bucket refilled at perSecond holding burst, on a game clock that
  // runs clockRate game seconds per second of the server's.
  SendBudget(double perSecond, double burst, double clockRate);

  // Lets dt seconds of the game's clock refill the budget.
  void pass(double dt);
  // Spends one message; false (and nothing spent) when none is left.
  bool take();
  // True when a message may be sent now.
  bool ready() const { return tokens_ >= 1; }
  // Full again: a new connection, whose bucket on the server starts full.
  void refill() { tokens_ = size_; }
  // The server said this client went over after all (the clocks disagree, or the server's limits
  // are tighter than it was told): nothing is left now and the refill is halved from here on.
  void slowDown();
  // Messages per second of the game's clock the budget refills at.
  double rate() const { return rate_; }
  // The most messages it holds.
  double size() const { return size_; }

 private:
  double rate_ = 0;
  double size_ = 1;
  double tokens_ = 1;
};

}  // namespace net
