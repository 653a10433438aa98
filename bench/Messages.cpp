#include "Messages.h"

#include <cstdlib>

namespace bench {

namespace {
// Ticks count from here so that every tick's record has the same length.
constexpr int64_t kFirstTick = 100000;
}  // namespace

std::string Messages::hello() {
  return R"({"t":"hello","v":1,"app":"bench","appVersion":"1"})";
}

std::string Messages::create(const std::string& name) {
  return R"({"t":"create","max":2,"name":")" + name + "\"}";
}

std::string Messages::join(const std::string& name) {
  return R"({"t":"join","name":")" + name + "\"}";
}

std::string Messages::tick(int64_t n) {
  return R"({"t":"stream","values":["t,4,f,n,device-1,)" + std::to_string(kFirstTick + n) + "\"]}";
}

int64_t Messages::tickNumber(std::string_view text) {
  auto comma = text.rfind(',', text.find("\"]"));
  return std::atoll(std::string(text.substr(comma + 1)).c_str()) - kFirstTick;
}

}  // namespace bench
