#pragma once

#include <array>
#include <atomic>
#include <compare>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/SeededRandom.h"
#include "platform/ServiceTypes.h"

namespace eng {

class InProcessServices;

// The online services inside one process: connections, rooms with their players and master client,
// the state-stream relay and the chat channels, shared by several devices. Each device is a world
// with its own InProcessServices, usually on a thread of its own. Every operation a device makes is
// stamped with the device's clock (the sum of its frame times) and processed in stamp order; its
// effects reach a device at stamp + delay of that device's clock. With lockstep on, a device's frame
// start waits until every operation that can reach it by then has been made, so the same seeds and
// the same taps give the same events in the same order on every run, however the threads are
// scheduled. The device side (submit, advance, detach) is called only from the device's own thread.
class InProcessHub {
 public:
  // What the hub starts with; the knobs can also be changed through the setters.
  struct Settings {
    uint64_t seed = 1;               // the hub's random source: random joins and the names it picks
    double delay = 0;                // seconds of device clock before an operation's effects arrive
    double tickRate = 0;             // network ticks per second; 0: each device's stream settings
    bool lockstep = true;            // false: no waiting, operations processed at once (one device)
    bool refuseConnections = false;  // connections (room and chat) are refused
    double waitLimit = 10;           // seconds of real time a device waits for the others
    bool keepLog = false;            // keep a line for every operation processed
  };

  // What the hub has done so far.
  struct Counters {
    uint64_t operations = 0;     // operations processed
    uint64_t events = 0;         // events queued for devices
    uint64_t streamRelayed = 0;  // stream ticks relayed from the master client
    uint64_t streamDropped = 0;  // stream ticks dropped: the sender was not the master client
    uint64_t chatMessages = 0;   // chat messages queued for subscribers
    uint64_t waits = 0;          // frame starts that blocked waiting for the other devices
    uint64_t timeouts = 0;       // waits given up after the wait limit
  };

  // A place in the hub's order: a device's clock, the device, the device's operation number.
  struct Stamp {
    double clock = 0;
    int device = 0;
    uint64_t seq = 0;
    auto operator<=>(const Stamp&) const = default;
  };

  // What a device asks of the hub.
  enum class OpKind {
    Connect,           // name: the service partition (application and version)
    Disconnect,        // the device closes its room connection
    Drop,              // the device's network is gone: room and chat connections
    Detach,            // the device is gone for good
    Nickname,          // text: the nickname
    PlayerProperties,  // properties: the keys set
    CreateRoom,        // name, options, text: nickname, properties: the player's
    JoinRoom,          // name, text: nickname, properties: the player's
    JoinRandom,        // text: nickname, properties: the player's
    LeaveRoom,
    RoomOpen,        // flag
    RoomVisible,     // flag
    RoomProperties,  // properties: the keys set
    MasterClient,    // number: the actor
    Stream,          // values
    ChatConnect,     // chat, number: session, name: partition, text: user id
    ChatSubscribe,   // chat, channels
    ChatStatus,      // chat, number: the status
    ChatPublish,     // chat, name: channel, text: the message
    ChatDisconnect,  // chat
  };

  // One operation of a device, stamped by the hub.
  struct Operation {
    OpKind kind = OpKind::Connect;
    Stamp stamp;
    int chat = 0;
    int number = 0;
    bool flag = false;
    std::string name;
    std::string text;
    RoomOptions options;
    Properties properties;
    std::vector<std::string> channels;
    std::shared_ptr<const std::vector<StreamValue>> values;
  };

  // What the hub tells a device.
  enum class EventKind {
    ConnectedToMaster,
    Disconnected,  // text: the cause
    CreatedRoom,
    CreateRoomFailed,  // error, text
    JoinedRoom,        // room: the room as it is now, actor: the device's own
    JoinRoomFailed,    // error, text
    JoinRandomFailed,  // error, text
    LeftRoom,
    PlayerEntered,     // player
    PlayerLeft,        // actor
    MasterSwitched,    // actor
    PlayerChanged,     // player: as it is now, properties: the keys set
    RoomOpen,          // flag
    RoomVisible,       // flag
    RoomChanged,       // properties: the keys set
    StreamRead,        // values
    ChatConnected,     // chat, session
    ChatDisconnected,  // chat, session
    ChatSubscribed,    // chat, session, channels
    ChatMessage,       // chat, session, text: channel, sender, message
  };

  // One event for a device, due at a clock of that device.
  struct Event {
    EventKind kind = EventKind::ConnectedToMaster;
    double due = 0;
    uint64_t order = 0;  // the hub's count of events made before this one
    int chat = 0;
    int session = 0;
    int actor = 0;
    bool flag = false;
    RoomError error = RoomError::Refused;
    std::string text;
    std::string sender;
    std::string message;
    std::shared_ptr<const RoomState> room;
    RoomPlayer player;
    Properties properties;
    std::vector<std::string> channels;
    std::shared_ptr<const std::vector<StreamValue>> values;
  };

  // A hub with the default settings.
  InProcessHub();
  // A hub started from settings.
  explicit InProcessHub(Settings settings);
  InProcessHub(const InProcessHub&) = delete;
  InProcessHub& operator=(const InProcessHub&) = delete;
  ~InProcessHub();

  // A new device's services, for its world (world.setServices); the hub must outlive them. The
  // device's clock starts at the lowest clock of the devices attached now (0 for the first).
  std::unique_ptr<InProcessServices> connectDevice(const ServiceSettings& settings = ServiceSettings());

  // Knobs. Changed while devices run on other threads, they take effect at an unplanned moment.
  // Sets the delivery delay in seconds of device clock.
  void setDelay(double seconds);
  // Sets the network tick rate (0: each device's stream settings).
  void setTickRate(double perSecond);
  // Refuses connections (room and chat) from now on, or accepts them again.
  void setRefuseConnections(bool refuse);
  // Drops device's connections at its next frame start, as a lost network would.
  void dropConnection(int device);

  // What the hub has done so far.
  Counters counters() const;
  // A line for every operation processed, in the hub's order (only with keepLog).
  std::vector<std::string> log() const;
  // The rooms as the hub holds them now, by partition and name.
  std::vector<RoomState> roomList() const;

  // The device side.
  // Stamps op with device's clock and queues it (processes it at once with lockstep off).
  void submit(int device, Operation op);
  // Starts device's frame at clock: waits for the others (lockstep), processes what can be
  // processed and moves the device's events due before clock into due, in delivery order.
  void advance(int device, double clock, std::vector<Event>& due);
  // Takes device out for good: it leaves its room as a lost connection does; nobody waits for it.
  void detach(int device);
  // The network tick rate set on the hub (0: none).
  double tickRate() const { return tickRate_.load(); }

  // The most devices one hub holds.
  static constexpr int kMaxDevices = 64;

 private:
  struct ChatConnection {
    int session = 0;
    std::string partition;
    std::string userId;
    int status = 0;
  };
  struct Room;
  struct Device {
    int index = 0;
    std::atomic<double> clock{0};
    std::atomic<bool> attached{true};
    std::atomic<bool> dropRequested{false};
    std::atomic<bool> stalled{false};  // kept a waiting device past the wait limit; not waited for
    std::atomic<double> firstDue;
    bool gone = false;
    bool connected = false;
    std::string partition;
    Room* room = nullptr;
    int actor = 0;
    uint64_t seq = 0;
    std::deque<Operation> ops;
    std::vector<Event> inbox;
    std::map<int, ChatConnection> chats;
  };
  struct Room {
    std::string partition;
    RoomState state;
    std::vector<int> devices;  // beside state.players, in the same order
    int nextActor = 1;
  };
  struct Subscriber {
    int device = 0;
    int chat = 0;
  };
  using Key = std::pair<std::string, std::string>;  // partition and name

  int deviceCount() const { return deviceCount_.load(std::memory_order_acquire); }
  double lowestClock() const;
  bool othersCaughtUp(int self, double clock) const;
  bool behind(const Device& d, double clock) const;
  void waitForOthers(int self, double clock);
  void wakeWaiters();
  void processReady();
  void apply(Operation& op);
  void emit(int device, Event ev);
  void note(const Operation& op, const std::string& what);

  static Event event(EventKind kind);
  static Event failure(EventKind kind, RoomError error, const std::string& message);
  void connect(Device& d, const Operation& op);
  void disconnect(Device& d, const Operation& op);
  void drop(Device& d);
  void detachNow(Device& d);
  void createRoom(Device& d, const Operation& op);
  void joinRoom(Device& d, const Operation& op);
  void joinRandom(Device& d, const Operation& op);
  void enter(Device& d, Room& room, const Operation& op);
  void leaveRoom(Device& d);
  void depart(Device& d);
  void playerChanged(Device& d, const Operation& op);
  void roomChanged(Device& d, const Operation& op);
  void masterClient(Device& d, const Operation& op);
  void stream(Device& d, const Operation& op);
  void chatConnect(Device& d, const Operation& op);
  void chatSubscribe(Device& d, const Operation& op);
  void chatPublish(Device& d, const Operation& op);
  void chatClose(Device& d, int chat, bool tell);
  std::string freeRoomName(const std::string& partition);

  const bool lockstep_;
  const double waitLimit_;
  const bool keepLog_;
  std::atomic<double> delay_;
  std::atomic<double> tickRate_;
  std::atomic<bool> refuse_;

  mutable std::mutex mutex_;
  std::array<std::unique_ptr<Device>, kMaxDevices> devices_;
  std::atomic<int> deviceCount_{0};
  std::atomic<int> pendingOps_{0};
  std::map<Key, Room> rooms_;
  std::map<Key, std::vector<Subscriber>> channels_;
  SeededRandom random_;
  Counters counters_;
  std::vector<std::string> log_;
  const Operation* current_ = nullptr;

  std::mutex waitMutex_;
  std::condition_variable woken_;
  std::atomic<int> waiters_{0};
  std::atomic<uint64_t> waits_{0};
  std::atomic<uint64_t> timeouts_{0};
};

}  // namespace eng
