#include "net/InProcessServer.h"

#include <algorithm>
#include <limits>

#include "net/InProcessServices.h"

namespace net {

namespace {

constexpr double kAtOnce = -std::numeric_limits<double>::infinity();

// The draws behind one leg's jitter: a fraction in millionths.
constexpr int kJitterSteps = 1000000;

// Makes the players' resume tokens from the server's own seeded source: inside one process nobody
// else can see them, and the same seed gives the same run.
server::RoomManager::TokenMaker seededTokens(eng::SeededRandom& random) {
  return [&random] {
    static const char* const hex = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 2; ++i) {
      uint64_t word = random.next();
      for (int j = 0; j < 16; ++j) token += hex[(word >> (4 * j)) & 15];
    }
    return token;
  };
}

}  // namespace

void InProcessServer::Line::deliver(const std::shared_ptr<const std::string>& text, bool) {
  server->toDevice(*this, Kind::Text, text);
}

void InProcessServer::Line::close(int code, const std::string& reason) {
  // The rules have forgotten the connection already; the device hears the close after what is queued.
  serverOpen = false;
  server->toDevice(*this, Kind::Closed, {}, code, reason);
}

InProcessServer::InProcessServer() : InProcessServer(Settings()) {}

InProcessServer::InProcessServer(Settings settings)
    : settings_(std::move(settings)),
      roomRandom_(settings_.seed),
      networkRandom_(settings_.seed ^ 0x9e3779b97f4a7c15ULL),
      tokenRandom_(settings_.seed + 0x632be59bd9b4e019ULL),
      logger_(logText_, settings_.keepLog ? server::Logger::Level::Debug : server::Logger::Level::Error),
      rules_(settings_.limits, roomRandom_, metrics_, logger_, seededTokens(tokenRandom_)) {}

InProcessServer::~InProcessServer() = default;

std::unique_ptr<InProcessServices> InProcessServer::connectDevice(const eng::ServiceSettings& service) {
  ClientSettings client = settings_.client;
  client.server = ServerAddress::kLocal;
  client.service = service;
  if (settings_.tickRate > 0) client.tickRate = settings_.tickRate;
  const int index = static_cast<int>(devices_.size());
  devices_.emplace_back();
  return std::make_unique<InProcessServices>(*this, index, client, now_);
}

void InProcessServer::dropConnection(int device) {
  if (device < 0 || device >= deviceCount()) return;
  for (const auto& line : devices_[static_cast<size_t>(device)].lines) {
    if (line->cutOff || line->over) continue;
    ++counters_.cuts;
    cut(*line, "the connection was cut");
  }
}

void InProcessServer::cut(Line& line, const std::string& why) {
  line.cutOff = true;
  rulesBusy_ = true;
  if (line.serverOpen) {
    line.serverOpen = false;
    rules_.end(line.id, server::RoomManager::Ending::Dropped, now_);
  }
  // What was on its way is lost; the device hears of the cut at its next poll.
  line.toDevice.clear();
  line.queuedBytes = 0;
  line.toDevice.push_back({kAtOnce, Kind::Closed, nullptr, 0, why});
}

void InProcessServer::cutSlowReaders() {
  while (!slow_.empty()) {
    std::shared_ptr<Line> line = std::move(slow_.back());
    slow_.pop_back();
    if (line->cutOff || line->over) continue;
    ++counters_.slowCuts;
    cut(*line, "the device read too slowly");
  }
}

double InProcessServer::leg() {
  double seconds = settings_.delay / 2;
  if (settings_.jitter > 0)
    seconds += settings_.jitter / 2 * networkRandom_.range(0, kJitterSteps + 1) / kJitterSteps;
  return seconds;
}

std::shared_ptr<InProcessServer::Line> InProcessServer::open(int device, double clock, LinkListener& listener) {
  auto line = std::make_shared<Line>(device, listener);
  line->server = this;
  devices_[static_cast<size_t>(device)].lines.push_back(line);
  fromDevice(*line, clock, Kind::Open);
  return line;
}

void InProcessServer::fromDevice(Line& line, double clock, Kind kind, std::string text, int code) {
  if (line.cutOff) return;
  Device& d = devices_[static_cast<size_t>(line.device)];
  Inbound in;
  in.arrival = std::max(clock + leg(), line.lastToServer);
  line.lastToServer = in.arrival;
  in.device = line.device;
  in.seq = ++d.sent;
  in.kind = kind;
  in.text = std::move(text);
  in.code = code;
  in.line = line.shared_from_this();
  auto later = [](const Inbound& a, const Inbound& b) {
    if (a.arrival != b.arrival) return a.arrival < b.arrival;
    if (a.device != b.device) return a.device < b.device;
    return a.seq < b.seq;
  };
  if (inbound_.empty() || !later(in, inbound_.back()))
    inbound_.push_back(std::move(in));
  else
    inbound_.insert(std::upper_bound(inbound_.begin(), inbound_.end(), in, later), std::move(in));
}

void InProcessServer::poll(int device, double clock) {
  serve(clock);
  // Most polls find nothing on its way to the device and no connection to forget.
  Device& d = devices_[static_cast<size_t>(device)];
  for (const std::shared_ptr<Line>& line : d.lines) {
    if (Due(*line, clock) || Done(*line)) {
      deliver(d, clock);
      return;
    }
  }
}

void InProcessServer::serve(double clock) {
  while (!inbound_.empty() && inbound_.front().arrival < clock) {
    Inbound in = std::move(inbound_.front());
    inbound_.pop_front();
    now_ = std::max(now_, in.arrival);
    sending_ = in.arrival;
    take(in);
    cutSlowReaders();
  }
  if (clock > now_) now_ = clock;
  sending_ = now_;
  // The rules' timers run on the clock alone: a second tick at the same time, with nothing taken in
  // between, would find nothing due.
  if (now_ == tickedAt_ && !rulesBusy_) return;
  tickedAt_ = now_;
  rulesBusy_ = false;
  rules_.tick(now_);
  cutSlowReaders();
}

void InProcessServer::take(Inbound& in) {
  Line& line = *in.line;
  if (line.cutOff) return;
  rulesBusy_ = true;
  switch (in.kind) {
    case Kind::Open:
      if (settings_.refuseConnections) {
        ++counters_.refused;
        toDevice(line, Kind::Closed, {}, 0, "connection refused");
        return;
      }
      // The opening goes ahead of whatever the rules answer at once (a full server's error and close).
      toDevice(line, Kind::Open);
      line.serverOpen = true;
      line.id = rules_.open(line, now_);
      if (line.id == 0) return;
      ++counters_.connections;
      return;
    case Kind::Text:
      if (!line.serverOpen) return;
      ++counters_.toServer;
      rules_.receive(line.id, in.text, now_);
      return;
    case Kind::Ping:
      if (line.serverOpen) toDevice(line, Kind::Heartbeat);
      return;
    case Kind::Close:
      // The device's close frame: the player leaves at once (unless the close says he went away, as
      // an unloading page does), and the server's close answers it.
      if (!line.serverOpen) return;
      line.serverOpen = false;
      rules_.end(line.id, server::RoomManager::closedWith(in.code), now_);
      toDevice(line, Kind::Closed, {}, in.code, "");
      return;
    case Kind::Gone:
      // The device let go of its end without a close frame: a drop, as a lost network is.
      if (!line.serverOpen) return;
      line.serverOpen = false;
      rules_.end(line.id, server::RoomManager::Ending::Dropped, now_);
      return;
    case Kind::Heartbeat:
    case Kind::Closed:
      return;
  }
}

void InProcessServer::toDevice(Line& line, Kind kind, std::shared_ptr<const std::string> text, int code,
                               std::string why) {
  if (line.cutOff || !line.listener) return;
  const double due = std::max(sending_ + leg(), line.lastToDevice);
  line.lastToDevice = due;
  if (text) line.queuedBytes += text->size();
  line.toDevice.push_back({due, kind, std::move(text), code, std::move(why)});
  // The rules may not hear of the cut while they send: it comes once they are done.
  const server::ServerLimits& limits = settings_.limits;
  if (line.serverOpen && (line.toDevice.size() > limits.maxQueuedMessages || line.queuedBytes > limits.maxQueuedBytes))
    slow_.push_back(line.shared_from_this());
}

void InProcessServer::deliver(Device& device, double clock) {
  // A listener may open a new connection (a resume) or let go of this one while it hears.
  for (size_t i = 0; i < device.lines.size(); ++i) {
    if (!Due(*device.lines[i], clock)) continue;
    std::shared_ptr<Line> line = device.lines[i];
    while (!line->toDevice.empty() && line->toDevice.front().due < clock && !line->over) {
      Line::Outbound out = std::move(line->toDevice.front());
      line->toDevice.pop_front();
      LinkListener* listener = line->listener;
      if (!listener) {
        line->toDevice.clear();
        break;
      }
      switch (out.kind) {
        case Kind::Open:
          listener->onOpen();
          break;
        case Kind::Text:
          ++counters_.toDevices;
          line->queuedBytes -= out.text->size();
          listener->onText(*out.text);
          break;
        case Kind::Heartbeat:
          listener->onHeartbeat();
          break;
        case Kind::Closed:
          line->over = true;
          line->toDevice.clear();
          listener->onClosed(out.code, out.why);
          break;
        default:
          break;
      }
    }
  }
  // A connection is forgotten once neither side holds it any more.
  std::erase_if(device.lines, [](const std::shared_ptr<Line>& l) { return Done(*l); });
}

bool InProcessServer::Due(const Line& line, double clock) {
  return !line.toDevice.empty() && line.toDevice.front().due < clock && !line.over;
}

bool InProcessServer::Done(const Line& line) {
  return !line.serverOpen && (line.over || !line.listener) && line.toDevice.empty();
}

}  // namespace net
