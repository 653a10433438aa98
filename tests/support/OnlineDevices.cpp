#include "tests/support/OnlineDevices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "net/NetServices.h"
#include "platform/InProcessServices.h"
#include "server/Server.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/ServerThread.h"

// A redis-server of the test's own on a free loopback port, persistence off.
struct OnlineDevices::Redis {
  Redis()
      : port(FreeLoopbackPort()),
        process({"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
                 "--appendonly", "no"}) {
    EXPECT_FALSE(process.waitFor("Ready to accept connections", 10).empty()) << process.text();
  }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port); }

  unsigned short port;
  ChildProcess process;
};

// ludo-server on a thread of its own, listening on a free loopback port; a node named node of the
// Redis at redis when that is given.
struct OnlineDevices::Server {
  explicit Server(const std::string& redis = "", const std::string& node = "")
      : serving(config(redis, node)) {}
  static server::ServerConfig config(const std::string& redis, const std::string& node) {
    server::ServerConfig c;
    c.redis = redis;
    c.node = node;
    return c;
  }
  // The network client's settings for a device of this server. The client's clock is the game's,
  // which runs faster than the wall clock here, so its patience is counted generously.
  net::ClientSettings client() const {
    net::ClientSettings s;
    s.server = "ws://127.0.0.1:" + std::to_string(serving.port());
    s.service = {"ludo-test", "ludo-test", "1", ""};
    s.connectTimeout = 60;
    s.pingAfter = 20;
    s.deadAfter = 120;
    return s;
  }

  ServerThread serving;
};

OnlineDevices::OnlineDevices(int count, eng::InProcessHub::Settings settings, Services services)
    : hub_(settings), services_(services) {
  if (services_ == Services::Network) servers_.push_back(std::make_unique<Server>());
  if (services_ == Services::SharedNodes) {
    redis_ = std::make_unique<Redis>();
    for (const char* node : {"one", "two"}) servers_.push_back(std::make_unique<Server>(redis_->url(), node));
  }
  // The devices join the hub one after the other, so that device d is always the hub's device d.
  for (int d = 0; d < count; ++d) {
    workers_.push_back(std::make_unique<Worker>());
    Worker& w = *workers_.back();
    w.busy = true;
    w.thread = std::thread(&OnlineDevices::loop, this, std::ref(w), static_cast<uint64_t>(d + 1));
    wait(static_cast<Device>(d));
  }
}

OnlineDevices::~OnlineDevices() {
  for (auto& w : workers_) {
    {
      std::lock_guard<std::mutex> lock(w->mutex);
      w->quit = true;
    }
    w->cv.notify_all();
    w->thread.join();
  }
  workers_.clear();
  servers_.clear();
  redis_.reset();
}

void OnlineDevices::loop(Worker& w, uint64_t seed) {
  w.harness = std::make_unique<Harness>(seed);
  if (!servers_.empty())
    w.harness->world().setServices(
        net::NetServices::create(servers_[(seed - 1) % servers_.size()]->client()));
  else
    w.harness->world().setServices(hub_.connectDevice());
  std::unique_lock<std::mutex> lock(w.mutex);
  w.busy = false;
  w.cv.notify_all();
  for (;;) {
    w.cv.wait(lock, [&w] { return w.quit || (w.busy && w.task); });
    if (w.quit) break;
    std::function<void(Harness&)> task = std::move(w.task);
    w.task = nullptr;
    lock.unlock();
    w.harness->world().makeCurrent();
    task(*w.harness);
    lock.lock();
    w.busy = false;
    w.cv.notify_all();
  }
  lock.unlock();
  w.harness.reset();
}

void OnlineDevices::start(Device d, std::function<void(Harness&)> task) {
  Worker& w = *workers_[d];
  std::lock_guard<std::mutex> lock(w.mutex);
  w.task = std::move(task);
  w.busy = true;
  w.cv.notify_all();
}

void OnlineDevices::wait(Device d) {
  Worker& w = *workers_[d];
  std::unique_lock<std::mutex> lock(w.mutex);
  w.cv.wait(lock, [&w] { return !w.busy; });
}

void OnlineDevices::run(Device d, std::function<void(Harness&)> task) {
  start(d, std::move(task));
  wait(d);
}

void OnlineDevices::everyDevice(const std::function<void(Harness&)>& task) {
  for (size_t d = 0; d < workers_.size(); ++d) start(static_cast<Device>(d), task);
  for (size_t d = 0; d < workers_.size(); ++d) wait(static_cast<Device>(d));
}

void OnlineDevices::frames(int n) {
  const double dt = frameTime_;
  if (servers_.empty()) return everyDevice([n, dt](Harness& h) { h.frames(n, dt); });
  for (int i = 0; i < n; ++i) {
    everyDevice([dt](Harness& h) { h.frames(1, dt); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void OnlineDevices::seconds(double seconds) {
  const double dt = frameTime_;
  if (servers_.empty()) return everyDevice([seconds, dt](Harness& h) { h.seconds(seconds, dt); });
  frames(static_cast<int>(seconds / dt + 0.999));
}

bool OnlineDevices::runUntil(Device d, const std::function<bool(Harness&)>& done, double maxSeconds) {
  for (double t = 0; t <= maxSeconds + 1e-9; t += frameTime_) {
    if (on(d, done)) return true;
    frames(1);
  }
  return on(d, done);
}
