#pragma once

// A loopback port nobody listens on just now, found by binding to port 0 on 127.0.0.1; 0 if none.
unsigned short FreeLoopbackPort();
