// Fuzzes the plain reading of stream ticks that ludo-server takes for most of a match's traffic:
// whatever the text, a tick read plainly must be one the general JSON reading accepts as a stream
// message, with the same values (printed the same way) and the same count, and the relay built
// around them must be the text of the relay's JSON tree. The network client's plain readings of a
// relayed tick and of a master client event, and the server's of a master client request, are held
// to the general reading the same way.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "net/Codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using net::Codec;
  const std::string text = FuzzCheck::Text(data, size);
  if (auto relayed = Codec::readRelay(text)) {
    auto msg = Codec::parse(text);
    FuzzCheck::That(msg.has_value() && (*msg)["t"] == "stream", "a relayed tick read plainly is a stream event");
    FuzzCheck::That(Codec::intField(*msg, "actor") == relayed->actor, "a relayed tick keeps its sender");
    FuzzCheck::That((*msg)["seq"].is_number_integer() && (*msg)["seq"].get<int64_t>() >= 0 &&
                        static_cast<uint64_t>((*msg)["seq"].get<int64_t>()) == relayed->seq,
                    "a relayed tick keeps its place");
    FuzzCheck::That(Codec::toStream((*msg)["values"]) == relayed->values, "a relayed tick keeps its values");
  }
  if (auto master = Codec::readMaster(text)) {
    auto msg = Codec::parse(text);
    FuzzCheck::That(msg.has_value() && (*msg)["t"] == "master" && msg->size() == 3,
                    "a master event read plainly is a master event of three fields");
    FuzzCheck::That(Codec::intField(*msg, "actor") == master->actor, "a master event keeps its actor");
    FuzzCheck::That((*msg)["seq"].is_number_integer() && (*msg)["seq"].get<int64_t>() >= 0 &&
                        static_cast<uint64_t>((*msg)["seq"].get<int64_t>()) == master->seq,
                    "a master event keeps its place");
  }
  if (auto actor = Codec::readMasterRequest(text)) {
    auto msg = Codec::parse(text);
    FuzzCheck::That(msg.has_value() && (*msg)["t"] == "master" && msg->size() == 2,
                    "a master request read plainly is a master request of two fields");
    FuzzCheck::That(Codec::intField(*msg, "actor") == *actor, "a master request keeps its actor");
  }
  auto tick = Codec::readStream(text);
  if (!tick) return 0;
  auto msg = Codec::parse(text);
  FuzzCheck::That(msg.has_value(), "a tick read plainly is a message");
  FuzzCheck::That((*msg)["t"] == "stream", "a tick read plainly is a stream message");
  const auto& values = (*msg)["values"];
  FuzzCheck::That(values.is_array() && Codec::toStream(values).has_value(),
                  "a tick read plainly holds texts, flags and whole numbers");
  FuzzCheck::That(Codec::text(values) == tick->values, "a tick read plainly is printed as its tree is");
  FuzzCheck::That(values.size() == tick->count, "a tick read plainly counts its values");
  Codec::Json relay = {{"t", "stream"}, {"actor", 3}, {"values", values}, {"seq", 42}};
  FuzzCheck::That(Codec::streamRelay(3, tick->values, 42) == Codec::text(relay),
                  "the relay spliced around a tick is the text of its tree");
  return 0;
}
