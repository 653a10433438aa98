#include "net/Session.h"

#include <algorithm>
#include <string_view>

#include "net/Protocol.h"

namespace net {

namespace {

// Close codes after which the server has forgotten the player (or never knew him): a resume is
// pointless. Any other end (no close frame at all, a proxy's going-away) is worth a resume.
bool endsForGood(int code) {
  switch (code) {
    case Protocol::kCloseNormal:
    case Protocol::kCloseGoingAway:
    case Protocol::kCloseProtocol:
    case Protocol::kClosePolicy:
    case Protocol::kCloseTooBig:
    case Protocol::kCloseTryLater:
      return true;
    default:
      return false;
  }
}

// None covers a missing, non-integer or negative field, so a caller can tell an absent place from
// place 0.
std::optional<uint64_t> place(const Codec::Json& message, const char* key) {
  auto it = message.find(key);
  if (it == message.end() || !it->is_number_integer()) return std::nullopt;
  int64_t v = it->get<int64_t>();
  if (v < 0) return std::nullopt;
  return static_cast<uint64_t>(v);
}

}  // namespace

Session::Session(Transport& transport, const ClientSettings& settings, SessionListener& listener)
    : transport_(transport), settings_(settings), listener_(listener) {
  addresses_ = ServerAddress::parseList(settings_.server, &addressError_);
  refused_.assign(addresses_.size(), false);
  makeBudgets();
}

// Runs again on a welcome, after the server's limits have overwritten those in settings_. The old
// budgets are replaced whole, along with what had been taken from them.
void Session::makeBudgets() {
  messages_ = SendBudget(settings_.messagesPerSecond, settings_.messageBurst, settings_.clockRate);
  chat_ = SendBudget(settings_.chatPerSecond, settings_.chatBurst, settings_.clockRate);
}

Session::~Session() {
  link_.reset();
  parting_.reset();
}

void Session::connect(const eng::ServiceSettings& service) {
  if (state_ != State::Offline) return;
  settings_.service = service;
  if (addresses_.empty()) {
    lastFailure_ = now_;
    listener_.onLost("no server address: " + addressError_);
    return;
  }
  state_ = State::Connecting;
  failedInRound_ = 0;
  std::fill(refused_.begin(), refused_.end(), false);
  token_.clear();
  ++tokenTurns_;
  rid_ = seq_ = mseq_ = 0;
  afresh_ = false;
  fatal_.clear();
  outbox_.clear();
  nextAttempt_ = std::max(now_, lastFailure_ + settings_.retryInterval);
  if (nextAttempt_ <= now_) attempt();
}

void Session::rejoin(const eng::ServiceSettings& service, const std::string& token) {
  if (state_ != State::Offline) return;
  settings_.service = service;
  if (addresses_.empty() || token.empty()) {
    lastFailure_ = now_;
    listener_.onLost(addresses_.empty() ? "no server address: " + addressError_ : "no token to rejoin with");
    return;
  }
  token_ = token;
  ++tokenTurns_;
  rid_ = seq_ = mseq_ = 0;
  fatal_.clear();
  outbox_.clear();
  afresh_ = true;
  resumeAnswered_ = false;
  // The server's grace is not known before it answers: the attempts last as long as one may.
  grace_ = settings_.rejoinPatience;
  startResume("rejoining after a restart");
}

void Session::disconnect() {
  if (state_ == State::Offline) return;
  if (state_ == State::Up && link_ && linkOpen_) {
    link_->send(Codec::text({{"t", Protocol::kBye}}));
    link_->close(Protocol::kCloseNormal);
    parting_ = std::move(link_);
    partingPort_ = std::move(port_);
    partingSince_ = now_;
  }
  dropLink();
  state_ = State::Offline;
  outbox_.clear();
  token_.clear();
  ++tokenTurns_;
}

uint64_t Session::send(const Json& message, const std::string& slot) {
  if (state_ != State::Up && state_ != State::Resuming) return 0;
  return sendText(Codec::text(message), slot);
}

uint64_t Session::sendText(std::string text, const std::string& slot) {
  if (state_ != State::Up && state_ != State::Resuming) return 0;
  if (!slot.empty()) {
    auto waiting =
        std::find_if(outbox_.begin(), outbox_.end(), [&](const Outgoing& o) { return o.slot == slot; });
    if (waiting != outbox_.end()) {
      waiting->text = std::move(text);
      return waiting->number;
    }
  }
  uint64_t number = ++numbered_;
  size_t place = resending_ ? resentAt_ : outbox_.size();
  if (place == 0 && state_ == State::Up && link_ && linkOpen_ && messages_.take()) {
    link_->send(std::move(text));
    return number;
  }
  outbox_.insert(outbox_.begin() + static_cast<std::ptrdiff_t>(place), {std::move(text), slot, number});
  if (resending_) ++resentAt_;
  while (outbox_.size() > settings_.maxHeld) {
    outbox_.pop_front();
    if (resentAt_ > 0) --resentAt_;
  }
  return number;
}

// False does not prove the message was sent: the maxHeld limit, disconnect and giveUp also remove
// messages from the outbox.
bool Session::waiting(uint64_t number) const {
  return std::any_of(outbox_.begin(), outbox_.end(), [&](const Outgoing& o) { return o.number == number; });
}

void Session::flush() {
  while (!outbox_.empty() && state_ == State::Up && link_ && linkOpen_ && messages_.take()) {
    link_->send(std::move(outbox_.front().text));
    outbox_.pop_front();
  }
}

void Session::poll() {
  transport_.poll();
  flush();
}

void Session::advance(double dt) {
  now_ += dt;
  // A long step is time nobody listened (a page asleep in the background, a stalled frame), not
  // the server's silence: it counts as just enough silence to ask the server at once.
  if (dt > settings_.pingAfter) lastHeard_ = std::max(lastHeard_, now_ - settings_.pingAfter);
  messages_.pass(dt);
  chat_.pass(dt);
  transport_.poll();
  flush();
  if (parting_ && now_ - partingSince_ >= settings_.partingTime) {
    parting_.reset();
    partingPort_.reset();
  }
  switch (state_) {
    case State::Offline:
      break;
    case State::Connecting:
    case State::Resuming: {
      bool resuming = state_ == State::Resuming;
      if (resuming && !resumeAnswered_ && now_ >= droppedAt_ + grace_) {
        giveUp("the connection to the server broke and could not be resumed in time");
        break;
      }
      if (resuming && !link_ && allRefused() && now_ - droppedAt_ >= settings_.deadAfter) {
        giveUp("the server is gone (" + lastRefusal_ + ")");
        break;
      }
      if (resuming && resumeAnswered_ && now_ - lastHeard_ >= settings_.deadAfter) {
        // The missed messages stopped coming: this connection is no good, try another.
        dropLink();
        resumeAnswered_ = false;
        attemptFailed(false, "the missed messages stopped coming");
      }
      bool handshaking = link_ && !(resuming && resumeAnswered_);
      if (handshaking && now_ - attemptStarted_ >= settings_.connectTimeout) {
        dropLink();
        std::string why = addresses_[current_].text() + " did not answer within " +
                          std::to_string(static_cast<int>(settings_.connectTimeout)) + " s";
        if (!resuming && failedInRound_ + 1 >= addresses_.size()) {
          giveUp("the server did not answer within " +
                 std::to_string(static_cast<int>(settings_.connectTimeout)) + " s");
          break;
        }
        attemptFailed(false, why);
      }
      if (!link_ && now_ >= nextAttempt_) attempt();
      break;
    }
    case State::Up: {
      double silence = now_ - lastHeard_;
      if (silence >= settings_.deadAfter) {
        dropLink();
        broke(0, "the server has not been heard for " + std::to_string(static_cast<int>(silence)) + " s");
      } else if (silence >= settings_.pingAfter && now_ - lastPing_ >= settings_.pingAfter) {
        lastPing_ = now_;
        // A WebSocket ping where the transport shows pongs; else the protocol's own beat, which
        // the server answers at once.
        if (transport_.hearsHeartbeats()) {
          link_->ping();
        } else {
          // A beat counts against the server's rate like any message; it goes even when the
          // budget is spent, as one every few seconds fits in its margin.
          messages_.take();
          link_->send(Codec::text({{"t", Protocol::kBeat}}));
        }
      }
      break;
    }
  }
}

// While connecting there is no token yet, so a cut then ends the session instead of resuming it.
void Session::cut() {
  if (!link_) return;
  dropLink();
  broke(0, "the connection was cut");
}

void Session::attempt() {
  dropLink();
  linkOpen_ = false;
  attemptStarted_ = now_;
  lastHeard_ = now_;
  resumeAnswered_ = false;
  replaying_ = 0;
  port_ = std::make_unique<Port>(*this);
  link_ = transport_.open(addresses_[current_], *port_);
}

void Session::attemptFailed(bool refused, const std::string& why) {
  trouble_ = why;
  refused_[current_] = refused;
  current_ = (current_ + 1) % addresses_.size();
  lastFailure_ = now_;
  if (++failedInRound_ < addresses_.size()) {
    nextAttempt_ = now_;
  } else {
    failedInRound_ = 0;
    nextAttempt_ = std::max(now_, attemptStarted_ + settings_.retryInterval);
  }
}

bool Session::allRefused() const {
  return std::all_of(refused_.begin(), refused_.end(), [](bool r) { return r; });
}

void Session::refused(Port& port, const std::string& why) {
  if (&port != port_.get()) return;
  lastRefusal_ = why;
  link_.reset();
  linkOpen_ = false;
  switch (state_) {
    case State::Offline:
    case State::Up:
      break;
    case State::Connecting:
      if (failedInRound_ + 1 >= addresses_.size()) {
        giveUp(why);
        break;
      }
      attemptFailed(true, why);
      break;
    case State::Resuming:
      attemptFailed(true, why);
      break;
  }
}

void Session::opened(Port& port) {
  if (&port != port_.get()) return;
  linkOpen_ = true;
  failedInRound_ = 0;
  trouble_.clear();
  refused_[current_] = false;
  lastHeard_ = now_;
  // The server's buckets start full for every connection; the hello or resume takes one message.
  messages_.refill();
  chat_.refill();
  messages_.take();
  if (state_ == State::Connecting) {
    link_->send(Codec::text({{"t", Protocol::kHello},
                             {"v", Protocol::kVersion},
                             {"app", settings_.service.appId},
                             {"appVersion", settings_.service.appVersion}}));
  } else if (state_ == State::Resuming) {
    Json resume = {{"t", Protocol::kResume},
                   {"v", Protocol::kVersion},
                   {"token", token_},
                   {"rid", rid_},
                   {"seq", seq_},
                   {"mseq", mseq_}};
    if (afresh_) resume["whole"] = true;
    link_->send(Codec::text(resume));
  }
}

void Session::heard(Port& port) {
  if (&port == port_.get()) lastHeard_ = now_;
}

void Session::received(Port& port, const std::string& text) {
  if (&port != port_.get()) return;
  lastHeard_ = now_;
  // Most of what comes in a match is the other device's stream, relayed: read without a tree.
  // A master event ends with its type, a relayed tick with its values: each goes to its own reader.
  if (std::string_view(text).ends_with(R"("master"})")) {
    if (auto master = Codec::readMaster(text)) return receivedMaster(*master);
  } else if (auto tick = Codec::readRelay(text)) {
    return receivedTick(std::move(*tick));
  }
  auto message = Codec::parse(text);
  if (!message) return;  // not a message: nothing a client could act on
  const std::string type = (*message)["t"].get<std::string>();

  if (type == Protocol::kError) {
    std::string code = Codec::textField(*message, "code").value_or("");
    std::string why = Codec::textField(*message, "message").value_or(code);
    if (code == Protocol::kResumeRefused) {
      giveUp("the server could not resume the connection: " + why);
      return;
    }
    if (code == Protocol::kVersionMismatch || code == Protocol::kServerFull) fatal_ = why;
    // Some message went over the server's rate after all: send slower from now on.
    if (code == Protocol::kRate) messages_.slowDown();
    listener_.onMessage(*message);
    return;
  }
  if (state_ == State::Connecting) {
    if (type != Protocol::kWelcome) return;
    token_ = Codec::textField(*message, "token").value_or("");
    ++tokenTurns_;
    auto grace = message->find("grace");
    grace_ = grace != message->end() && grace->is_number() ? grace->get<double>() : 0;
    // A server that announces its limits is paced by them; one that does not, by the settings'.
    auto limit = [&](const char* key, double& into) {
      auto it = message->find(key);
      if (it != message->end() && it->is_number() && it->get<double>() > 0) into = it->get<double>();
    };
    limit("rate", settings_.messagesPerSecond);
    limit("burst", settings_.messageBurst);
    limit("chatRate", settings_.chatPerSecond);
    limit("chatBurst", settings_.chatBurst);
    makeBudgets();
    messages_.take();  // the hello
    state_ = State::Up;
    lastPing_ = now_;
    listener_.onUp();
    return;
  }
  if (type == Protocol::kResumed) {
    if (state_ != State::Resuming || resumeAnswered_) return;
    resumeAnswered_ = true;
    // A token serves one resume: the server hands out the next one with its answer.
    if (auto next = Codec::textField(*message, "token"); next && !next->empty()) {
      token_ = *next;
      ++tokenTurns_;
    }
    replaying_ = place(*message, "missed").value_or(0);
    if (replaying_ == 0) finishResume();
    return;
  }
  if (type == Protocol::kWelcome || type == Protocol::kBeat) return;
  bool repeated = seenBefore(*message);
  if (!repeated) listener_.onMessage(*message);
  countReplayed();
}

void Session::receivedTick(Codec::RelayedTick tick) {
  // A room event like any other: nothing while connecting, and each once by its place.
  if (state_ == State::Connecting) return;
  if (!roomEventSeen(tick.seq)) listener_.onStream(std::move(tick));
  countReplayed();
}

void Session::receivedMaster(Codec::MasterEvent event) {
  if (state_ == State::Connecting) return;
  if (!roomEventSeen(event.seq)) listener_.onMaster(event);
  countReplayed();
}

bool Session::roomEventSeen(uint64_t seq) {
  if (seq <= seq_) return true;
  seq_ = seq;
  return false;
}

void Session::countReplayed() {
  if (state_ == State::Resuming && resumeAnswered_ && replaying_ > 0 && --replaying_ == 0) finishResume();
}

bool Session::seenBefore(const Json& message) {
  if (auto m = place(message, "mseq")) {
    if (*m <= mseq_) return true;
    mseq_ = *m;
    return false;
  }
  if (message["t"] == Protocol::kJoined || message["t"] == Protocol::kRejoined) {
    // The room came afresh: from here on a drop resumes after it.
    if (message["t"] == Protocol::kRejoined) afresh_ = false;
    rid_ = place(message, "rid").value_or(0);
    seq_ = place(message, "seq").value_or(0);
    return false;
  }
  if (auto s = place(message, "seq")) {
    if (*s <= seq_) return true;
    seq_ = *s;
  }
  return false;
}

void Session::closed(Port& port, int code, const std::string& why) {
  if (&port == partingPort_.get()) {
    parting_.reset();
    partingPort_.reset();
    return;
  }
  if (&port != port_.get()) return;
  bool wasOpen = linkOpen_;
  link_.reset();
  linkOpen_ = false;
  std::string cause = why.empty() ? "the server closed the connection" : why;
  if (code) cause += " (close code " + std::to_string(code) + ")";
  switch (state_) {
    case State::Offline:
      break;
    case State::Connecting:
      // A server that answered has said its last word; one that could not be reached may have a
      // sibling that can.
      if (!fatal_.empty() || wasOpen || failedInRound_ + 1 >= addresses_.size()) {
        giveUp(fatal_.empty() ? cause : fatal_);
        break;
      }
      attemptFailed(false, cause);
      break;
    case State::Up:
      broke(code, cause);
      break;
    case State::Resuming:
      if (!fatal_.empty() || (code && endsForGood(code))) {
        giveUp(fatal_.empty() ? cause : fatal_);
        break;
      }
      attemptFailed(false, cause);
      break;
  }
}

void Session::broke(int code, const std::string& why) {
  // Code 0 stands for an end without a close code and allows a resume; without a token there is
  // nothing to resume with.
  if (!fatal_.empty() || (code && endsForGood(code)) || token_.empty()) {
    giveUp(fatal_.empty() ? why : fatal_);
    return;
  }
  startResume(why);
}

void Session::startResume(const std::string&) {
  state_ = State::Resuming;
  // Only what is refused after this drop says the server is gone.
  std::fill(refused_.begin(), refused_.end(), false);
  failedInRound_ = 0;
  droppedAt_ = now_;
  nextAttempt_ = now_;
  attempt();
}

void Session::finishResume() {
  // The session is up before onResumed, so what the listener resends can be written at once, as
  // far as the budget allows.
  state_ = State::Up;
  replaying_ = 0;
  lastHeard_ = now_;
  lastPing_ = now_;
  ++resumes_;
  // What the client sends again goes before what waited during the drop, which is newer.
  resending_ = true;
  resentAt_ = 0;
  listener_.onResumed();
  resending_ = false;
  flush();
}

void Session::giveUp(const std::string& cause) {
  trouble_ = cause;
  afresh_ = false;
  dropLink();
  state_ = State::Offline;
  outbox_.clear();
  token_.clear();
  ++tokenTurns_;
  lastFailure_ = now_;
  listener_.onLost(cause);
}

void Session::dropLink() {
  // The link goes before its port, because it may report to the port until it is destroyed.
  link_.reset();
  port_.reset();
  linkOpen_ = false;
}

}  // namespace net
