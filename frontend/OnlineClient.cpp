/*
 * Connects a world to the network services and tells the frame loop whether they still need
 * pumping.
 */
#include "frontend/OnlineClient.h"

#include "net/NetServices.h"
#include "net/ServerAddress.h"
#include "platform/World.h"

namespace frontend {

bool OnlineClient::attach(eng::World& w, const std::string& address, std::string& error) {
  // Parsing here only checks the address; the settings receive the original string.
  if (net::ServerAddress::parseList(address, &error).empty()) return false;
  net::ClientSettings settings;
  settings.server = address;
  settings.service.appId = kAppId;
  settings.service.chatAppId = kAppId;
  settings.service.appVersion = kAppVersion;
  auto services = net::NetServices::create(settings);
  eng::DebugLog& log = w.log();
  // The callback holds a reference to the log, which must outlive the services.
  services->setLog([&log](const std::string& line) { log.write("online: " + line); });
  w.setServices(std::move(services));
  return true;
}

bool OnlineClient::live(eng::World& w) {
  eng::OnlineServices* services = w.services();
  if (!services) return false;
  auto* net = dynamic_cast<net::NetServices*>(services);
  // Services of another type cannot be asked for a session state, so they count as live.
  return !net || net->client().session().state() != net::Session::State::Offline;
}

}  // namespace frontend
