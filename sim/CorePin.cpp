/*
 * Wraps the Linux affinity calls and falls back to an empty list, -1 or false on other systems.
 */
#include "sim/CorePin.h"

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

std::vector<int> CorePin::Allowed() {
  std::vector<int> cores;
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  // Pid 0 asks about the calling thread, so a pinned thread gets only its own core.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cores;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cores.push_back(c);
#endif
  return cores;
}

int CorePin::Current() {
#if defined(__linux__)
  return sched_getcpu();
#else
  return -1;
#endif
}

bool CorePin::PinThisThread(int core) {
#if defined(__linux__)
  // A cpu_set_t holds only indices below CPU_SETSIZE, so others are refused before CPU_SET.
  if (core < 0 || core >= CPU_SETSIZE) return false;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
#else
  (void)core;
  return false;
#endif
}
