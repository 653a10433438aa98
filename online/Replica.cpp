#include "online/Replica.h"

thread_local eng::CompRef<Replica> Replica::replica;
