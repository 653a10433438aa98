#pragma once

#include "net/ClientSettings.h"
#include "net/InProcessServer.h"
#include "net/InProcessTransport.h"
#include "net/NetServices.h"

namespace net {

// One device's online services on an InProcessServer: the game's own network client over an
// in-process transport, whose clock is the sum of the times the world pumps it with (the world's
// wall time, which tests and the simulator step as the game frame time). Made by
// InProcessServer::connectDevice and given to the device's world.
class InProcessServices : public NetServices {
 public:
  // The services of device number device of server, with settings, the clock starting at clock.
  InProcessServices(InProcessServer& server, int device, const ClientSettings& settings, double clock)
      : InProcessServices(server, new InProcessTransport(server, device, clock), settings) {}

  // Moves the device's clock on by realDt, then does the network client's work.
  void pump(double realDt) override;

  // The device's number on the server.
  int device() const { return transport_->device(); }
  // The device's clock.
  double clock() const { return transport_->clock(); }
  // The server.
  InProcessServer& server() { return server_; }
  // Cuts the device's connection as a lost network would; the client resumes if it can.
  void dropConnection() { server_.dropConnection(device()); }

 private:
  InProcessServices(InProcessServer& server, InProcessTransport* transport, const ClientSettings& settings)
      : NetServices(std::unique_ptr<Transport>(transport), settings), server_(server), transport_(transport) {}

  InProcessServer& server_;
  InProcessTransport* transport_;  // owned by the network client
};

}  // namespace net
