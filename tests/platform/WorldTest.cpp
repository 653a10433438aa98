#include <gtest/gtest.h>

#include "platform/World.h"
