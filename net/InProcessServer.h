#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/ClientSettings.h"
#include "net/LinkListener.h"
#include "platform/SeededRandom.h"
#include "platform/ServiceTypes.h"
#include "server/Logger.h"
#include "server/Metrics.h"
#include "server/Peer.h"
#include "server/RoomManager.h"
#include "server/ServerLimits.h"

namespace net {

class InProcessServices;

// ludo-server's room rules inside the process, for tests and the simulator: every device is a world
// with the game's own network client (InProcessServices), whose connections carry the protocol's
// text through memory to one server::RoomManager. Nothing runs by itself and nothing reads the wall
// clock: the worlds step in turn on one thread and the network moves when a device's client polls.
//
// Delivery, on game time: what a device sends at its clock t reaches the server at t + delay/2 (plus
// a share of the jitter drawn from the network's seeded source), and what the server sends in answer
// leaves at that arrival and reaches the devices delay/2 (plus jitter) later, on their clocks; a
// connection never reorders its messages. A device's poll at clock c first lets the server take, in
// order of arrival (then device, then send order), every message that arrived before c, and then
// hands the device what has reached it before c. So at delay 0 a message sent in a device's frame k
// is read by the server, and answered to every device of the match, in their frames k + 1,
// whichever device steps first; the same seeds and the same taps give the same events in the same
// order on every run.
//
// The server's clock (for its own timers: the resume grace, the message rates) is the latest device
// clock it has seen; a device connected later starts its clock there. A device that steps behind
// the others still hears the answers to its messages on its own timeline.
//
// The knobs: the delay and its jitter, cutting a device's connection (its client resumes within the
// grace, as over a network), refusing new connections, the server's limits and the network tick
// rate. As ludo-server does, the server cuts a connection (without a close frame, so that its client
// may resume) once more messages wait for its device than the limits allow.
class InProcessServer {
 public:
  // What the server starts with; delay, jitter and refusals can be changed later.
  struct Settings {
    uint64_t seed = 1;               // the room rules' random source (random joins, room codes, tokens)
    double delay = 0;                // seconds from one device through the server to another
    double jitter = 0;               // up to this many seconds more, drawn per message
    double tickRate = 0;             // network ticks per second forced on every device; 0: the game's
    bool refuseConnections = false;  // new connections are refused
    bool keepLog = false;            // keep the room rules' log lines (log())
    server::ServerLimits limits;     // the room rules' limits
    ClientSettings client;           // the devices' patience and rates (address and service are set here)
  };

  // What the network has carried so far.
  struct Counters {
    uint64_t toServer = 0;     // messages read by the room rules
    uint64_t toDevices = 0;    // messages handed to devices
    uint64_t connections = 0;  // connections the rules accepted
    uint64_t refused = 0;      // connections refused
    uint64_t cuts = 0;         // connections cut by dropConnection
    uint64_t slowCuts = 0;     // connections cut for a device that did not read what waited for it
  };

  // A server with the default settings.
  InProcessServer();
  // A server started from settings.
  explicit InProcessServer(Settings settings);
  InProcessServer(const InProcessServer&) = delete;
  InProcessServer& operator=(const InProcessServer&) = delete;
  // Every device's services must have gone before the server.
  ~InProcessServer();

  // A new device's online services for its world (world.setServices), reaching this server as
  // device number count-so-far; its clock starts at the server's clock.
  std::unique_ptr<InProcessServices> connectDevice(const eng::ServiceSettings& service = {});

  // Knobs.
  // Sets the delay in seconds from a device through the server to another.
  void setDelay(double seconds) { settings_.delay = seconds; }
  // Sets the most jitter added to that delay, drawn per message.
  void setJitter(double seconds) { settings_.jitter = seconds; }
  // Refuses new connections from now on, or accepts them again.
  void setRefuseConnections(bool refuse) { settings_.refuseConnections = refuse; }
  // Cuts every connection of device as a lost network would: what is on its way is lost, the rules
  // see a drop, the device's client hears it at its next poll and resumes if it can.
  void dropConnection(int device);

  // The settings in force.
  const Settings& settings() const { return settings_; }
  // What the network has carried so far.
  const Counters& counters() const { return counters_; }
  // The server's clock.
  double now() const { return now_; }
  // The rooms, players and connections the rules hold now.
  server::Metrics::Gauges gauges() const { return rules_.gauges(); }
  // The rules' log lines so far (with keepLog).
  std::string log() const { return logText_.str(); }
  // The number of devices connected so far.
  int deviceCount() const { return static_cast<int>(devices_.size()); }

  // The transport's side (InProcessTransport).
  // What travels on a connection: towards the server an opening, a text, a ping, a close frame or
  // the device letting go; towards the device the opening, a text, a pong or the end.
  enum class Kind { Open, Text, Ping, Close, Gone, Heartbeat, Closed };
  // One connection between a device and the server: the rules' peer on one side, the device's
  // listener on the other.
  struct Line : server::Peer, std::enable_shared_from_this<Line> {
    Line(int device, LinkListener& listener) : device(device), listener(&listener) {}
    void deliver(const std::shared_ptr<const std::string>& text, bool relay) override;
    void close(int code, const std::string& reason) override;

    // Something on its way to the device.
    struct Outbound {
      double due = 0;
      Kind kind = Kind::Text;
      std::shared_ptr<const std::string> text;
      int code = 0;
      std::string why;
    };
    InProcessServer* server = nullptr;
    int device;
    LinkListener* listener;      // null once the device has let go of its end
    uint64_t id = 0;             // the rules' number of the connection
    bool serverOpen = false;     // the rules hold the connection
    bool clientClosing = false;  // the device has sent its close frame: it sends nothing more
    bool cutOff = false;         // cut by the network: nothing more goes either way
    bool over = false;           // the device has heard the end
    double lastToServer = -1e300, lastToDevice = -1e300;  // no message overtakes another
    std::deque<Outbound> toDevice;
    size_t queuedBytes = 0;  // the texts' bytes in toDevice
  };
  // Opens a connection for device at its clock (listener hears it); it reaches the server after a leg.
  std::shared_ptr<Line> open(int device, double clock, LinkListener& listener);
  // What the device's end of line does at the device's clock: Text, Ping, Close (with code) or Gone.
  void fromDevice(Line& line, double clock, Kind kind, std::string text = {}, int code = 0);
  // The device polls at clock: the server takes what has arrived before it, then the device hears
  // what has reached it before it.
  void poll(int device, double clock);

 private:
  // A message or an end on its way to the server.
  struct Inbound {
    double arrival = 0;
    int device = 0;
    uint64_t seq = 0;
    std::shared_ptr<Line> line;
    Kind kind = Kind::Text;
    std::string text;
    int code = 0;
  };
  // One device's place on the network.
  struct Device {
    uint64_t sent = 0;
    std::vector<std::shared_ptr<Line>> lines;  // its connections not yet over, oldest first
  };

  // Seconds one leg takes now (a jitter draw when there is jitter).
  double leg();
  // The server takes inbound messages that arrived before clock.
  void serve(double clock);
  void take(Inbound& in);
  // Hands device the messages that reached it before clock.
  void deliver(Device& device, double clock);
  // True when something on line has reached its device before clock.
  static bool Due(const Line& line, double clock);
  // True when neither side holds line any more.
  static bool Done(const Line& line);
  // Queues something for the device's end of line, leaving the server now.
  void toDevice(Line& line, Kind kind, std::shared_ptr<const std::string> text = {}, int code = 0,
                std::string why = {});
  // Cuts line as a lost network does: the rules see a drop, the device hears why at its next poll.
  void cut(Line& line, const std::string& why);
  // Cuts the connections whose devices have let too much wait for them.
  void cutSlowReaders();

  Settings settings_;
  eng::SeededRandom roomRandom_;
  eng::SeededRandom networkRandom_;
  eng::SeededRandom tokenRandom_;
  server::Metrics metrics_;
  std::ostringstream logText_;
  server::Logger logger_;
  server::RoomManager rules_;
  double now_ = 0;
  double sending_ = 0;  // the time what the server sends now leaves: the arrival of what it answers
  double tickedAt_ = -1;   // the server's clock at the rules' last tick
  bool rulesBusy_ = false;  // the rules took something since their last tick
  std::deque<Inbound> inbound_;  // by arrival, then device, then send order
  std::vector<std::shared_ptr<Line>> slow_;  // connections found over the queue's limits
  std::vector<Device> devices_;
  Counters counters_;
};

}  // namespace net
