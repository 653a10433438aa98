/*
 * Lets the kernel pick a free TCP port by way of a short-lived socket.
 */
#include "tests/support/LoopbackPort.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

unsigned short FreeLoopbackPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  // The zeroed sin_port makes bind choose a port, and getsockname writes the choice back into a.
  bool found = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
               getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0;
  close(s);
  return found ? ntohs(a.sin_port) : 0;
}
