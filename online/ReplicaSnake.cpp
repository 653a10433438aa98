#include "online/ReplicaSnake.h"

thread_local eng::CompRef<ReplicaSnake> ReplicaSnake::replica;
