// The relay benchmarks' yardstick as a program of its own, so that it can be counted the way
// ludo-server is: echo-server PORT serves a plain WebSocket echo on 127.0.0.1:PORT until SIGTERM.
#include <cstdlib>
#include <iostream>

#include "EchoServer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: echo-server PORT\n";
    return 2;
  }
  bench::EchoServer echo(static_cast<unsigned short>(std::atoi(argv[1])));
  echo.runUntilSignalled();
  return 0;
}
