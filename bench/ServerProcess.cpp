/*
 * Starts a server as a child process, polls its port until it answers, and reads its memory, CPU
 * time and preemptions from Linux's /proc. The two factories pick a free port and pass it both in
 * the arguments and to the constructor, which does the waiting. A nonzero pid_ stands for a child
 * still to be ended and reaped, so a failed start leaves it 0, as stop does.
 */
#include "ServerProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "tests/support/LoopbackPort.h"

extern char** environ;

namespace bench {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

ServerProcess::ServerProcess(std::vector<std::string> args, unsigned short port, double readySeconds)
    : port_(port) {
  // These pointers lead into the strings of args, held by value and so valid through the spawn;
  // posix_spawnp needs the closing null.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
  // Tries about every 20 ms, 50 times per second of readySeconds: 4 gives up to 200 tries. A
  // failed spawn skips the loop.
  for (int i = 0; pid_ && i < readySeconds * 50; ++i) {
    asio::io_context ioc;
    tcp::socket s(ioc);
    boost::system::error_code ec;
    s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    if (!ec) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  stop();
}

ServerProcess::~ServerProcess() {
  stop();
}

std::unique_ptr<ServerProcess> ServerProcess::ludoServer(int seed, const std::vector<std::string>& extra,
                                                         const std::string& program) {
  unsigned short port = FreeLoopbackPort();
  std::vector<std::string> args = {program.empty() ? std::string(LUDO_SERVER_PROGRAM) : program,
                                   "--port",
                                   std::to_string(port),
                                   "--log-level",
                                   "warn",
                                   "--seed",
                                   std::to_string(seed),
                                   "--max-connections",
                                   "40000",
                                   "--max-rooms",
                                   "40000",
                                   "--idle-timeout",
                                   "60"};
  args.insert(args.end(), extra.begin(), extra.end());
  return std::make_unique<ServerProcess>(std::move(args), port);
}

std::unique_ptr<ServerProcess> ServerProcess::redisServer() {
  unsigned short port = FreeLoopbackPort();
  return std::make_unique<ServerProcess>(
      std::vector<std::string>{"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1",
                               "--save", "", "--appendonly", "no", "--logfile", "/dev/null"},
      port);
}

void ServerProcess::stop() {
  // Lets the destructor follow an explicit stop; kill with pid 0 would signal the caller's own
  // process group.
  if (!pid_) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = 0;
}

double ServerProcess::residentMiB() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  // The kernel gives VmRSS in kB, so 20480 kB returns 20; stod stops at the unit.
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

double ServerProcess::preemptions() const {
  // Every thread's count: the process's own line counts only its main thread.
  double total = 0;
  // With ec given, a missing task directory makes an empty walk and a total of 0 instead of an
  // exception.
  std::error_code ec;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task", ec)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) total += std::stod(line.substr(27));
  }
  return total;
}

namespace {

// The user and system CPU seconds of process pid.
std::pair<double, double> cpuTimes(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  if (text.rfind(')') == std::string::npos) return {0, 0};
  // The program name in parentheses may itself hold spaces or parentheses, so counting starts
  // after the last one, at field 3.
  auto fields = text.substr(text.rfind(')') + 2);
  std::istringstream in(fields);
  std::string skip;
  for (int i = 0; i < 11; ++i) in >> skip;  // state .. cmajflt: fields 3 to 13
  double user = 0, system = 0;
  in >> user >> system;
  // The times are in clock ticks: 250 at 100 per second is 2.5 s.
  const auto tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  return {user / tick, system / tick};
}

}  // namespace

double ServerProcess::cpuSeconds() const {
  auto [user, system] = cpuTimes(pid_);
  return user + system;
}

double ServerProcess::userCpuSeconds() const {
  return cpuTimes(pid_).first;
}

}  // namespace bench
