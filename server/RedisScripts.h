#pragma once

#include <string>

namespace server {

// The Lua scripts that change the shared rooms in Redis. Each one checks, changes, numbers and sends
// one room change in a single step, so no two nodes can fill one place or take one name. Every key
// carries the hash tag {ludo}, so all of them live in one slot of a Redis Cluster.
class RedisScripts {
 public:
  enum class Script {
    Create,
    Join,
    JoinRandom,
    Leave,
    RoomProps,
    Player,
    Flag,
    Master,
    Stream,
    Chat,
    Rejoin,
    Presence,
    Cleanup,
    Keep,
    Forget,
    Rekey,
    TakeOver,
    Beat,
    Touch,
    Fence,
    Count
  };

  // The Lua text of script, keeping the last roomLog events of each room and every key for
  // keyLifeMs after its last renewal, and a match's stream up to keptTicks ticks or keptBytes bytes.
  static std::string text(Script script, size_t roomLog, long long keyLifeMs, size_t keptTicks,
                          size_t keptBytes);
  // The prefix of every key.
  static constexpr const char* kPrefix = "{ludo}:";
};

}  // namespace server
