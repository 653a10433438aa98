/*
 * Relays bytes between accepted clients and a target port on one background thread, which polls
 * the listener and both sockets of each pair. cut and restore do not touch sockets: they set the
 * wanted state under the mutex and wait on changed_ until apply, run by the relay thread, has
 * brought it about. The sockets thus belong to that thread from its start until the destructor has
 * joined it.
 */
#include "LoopbackProxy.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <stdexcept>

namespace {

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  return a;
}

// Writes all of data to fd; false when the other side is gone.
bool writeAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    // send may take part of the data, hence the loop. MSG_NOSIGNAL turns a lost peer into an error
    // return instead of a SIGPIPE that would end the test process.
    ssize_t n = send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

}  // namespace

LoopbackProxy::LoopbackProxy(int target) : target_(target) {
  // Listening before the thread starts means that port() is known once the constructor returns,
  // and that a failure throws with no thread to join.
  if (!listen()) throw std::runtime_error("the proxy cannot listen");
  isOpen_ = true;
  thread_ = std::thread([this] { loop(); });
}

LoopbackProxy::~LoopbackProxy() {
  {
    // The lock must be released before the join, since the loop takes it to read running_.
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
  }
  thread_.join();
  closeAll();
  if (listener_ >= 0) close(listener_);
}

bool LoopbackProxy::listen() {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // port_ is 0 the first time, so the system picks a free port; getsockname then stores it, and
  // later calls bind the same one.
  sockaddr_in a = loopback(port_);
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 64) != 0) {
    close(s);
    return false;
  }
  socklen_t length = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
  port_ = ntohs(a.sin_port);
  listener_ = s;
  return true;
}

void LoopbackProxy::closeAll() {
  for (auto [client, server] : pairs_) {
    // Reset rather than closed, so that no closing connection holds the port.
    linger reset{1, 0};
    setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(client);
    close(server);
  }
  pairs_.clear();
}

void LoopbackProxy::cut() {
  // Waiting for the relay thread to act means that the outage is complete on return; that thread
  // must not call this itself.
  std::unique_lock<std::mutex> lock(mutex_);
  wantOpen_ = false;
  changed_.wait(lock, [this] { return !isOpen_; });
}

void LoopbackProxy::restore() {
  std::unique_lock<std::mutex> lock(mutex_);
  wantOpen_ = true;
  changed_.wait(lock, [this] { return isOpen_; });
}

void LoopbackProxy::apply() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (wantOpen_ == isOpen_) return;
  if (!wantOpen_) {
    closeAll();
    close(listener_);
    listener_ = -1;
    isOpen_ = false;
  } else if (listen()) {
    isOpen_ = true;
  }
  changed_.notify_all();
}

void LoopbackProxy::loop() {
  char buffer[65536];
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!running_) return;
    }
    // Done before the poll list is built, so the list holds no socket that a cut has just closed.
    apply();
    std::vector<pollfd> fds;
    if (listener_ >= 0) fds.push_back({listener_, POLLIN, 0});
    for (auto [client, server] : pairs_) {
      fds.push_back({client, POLLIN, 0});
      fds.push_back({server, POLLIN, 0});
    }
    // The 20 ms limit is how long an idle relay takes to notice a cut, a restore or the end.
    if (poll(fds.data(), fds.size(), 20) <= 0) continue;
    size_t first = listener_ >= 0 ? 1 : 0;
    std::set<size_t> broken;
    for (size_t i = first; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      // With the listener at index 0, index 3 gives (3 - 1) / 2 = pair 1 and an even offset, its
      // client side.
      size_t pair = (i - first) / 2;
      bool fromClient = (i - first) % 2 == 0;
      int from = fromClient ? pairs_[pair].first : pairs_[pair].second;
      int to = fromClient ? pairs_[pair].second : pairs_[pair].first;
      ssize_t n = recv(from, buffer, sizeof buffer, 0);
      if (n <= 0 || !writeAll(to, buffer, n)) broken.insert(pair);
    }
    // Erased from the highest index down, so the lower ones stay right; the set holds a pair once
    // even if both its sides failed.
    for (auto it = broken.rbegin(); it != broken.rend(); ++it) {
      close(pairs_[*it].first);
      close(pairs_[*it].second);
      pairs_.erase(pairs_.begin() + static_cast<long>(*it));
    }
    // New pairs are added last, because the indices above must match the list that was polled.
    if (first && fds[0].revents) {
      int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a = loopback(target_);
      if (connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(client);
        close(server);
        continue;
      }
      pairs_.emplace_back(client, server);
    }
  }
}
