#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace bench {

// A server program of the benchmarks (ludo-server, redis-server) run as a process of its own on a
// free loopback port: started with its arguments, ready once it accepts connections on its port,
// stopped with SIGTERM.
class ServerProcess {
 public:
  // Starts args (looked up on PATH when args[0] has no slash), which already name port, and waits up to
  // readySeconds for it to accept connections there.
  ServerProcess(std::vector<std::string> args, unsigned short port, double readySeconds = 4);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // A ludo-server (program, or when empty the one built beside the benchmarks) on a free port, seeded
  // with seed, with room for 40,000 connections and rooms and a 60 s idle timeout, extra appended to
  // its arguments.
  static std::unique_ptr<ServerProcess> ludoServer(int seed, const std::vector<std::string>& extra = {},
                                                   const std::string& program = {});
  // A redis-server on a free port, persistence and log off.
  static std::unique_ptr<ServerProcess> redisServer();

  // Ends the process with SIGTERM and waits for it.
  void stop();
  // True once it accepts connections, until stopped.
  bool running() const { return pid_ != 0; }
  // The loopback port it listens on.
  unsigned short port() const { return port_; }
  // Its resident memory in MiB.
  double residentMiB() const;
  // CPU seconds it has used, in its own code and in the kernel's.
  double cpuSeconds() const;
  // CPU seconds it has used in its own code (the rest of cpuSeconds is the kernel's).
  double userCpuSeconds() const;
  // How often the kernel has taken the CPU from it while it could still run (on a machine shared
  // with other work, a server that falls behind for this reason is not short of speed).
  double preemptions() const;

 private:
  pid_t pid_ = 0;
  unsigned short port_ = 0;
};

}  // namespace bench
