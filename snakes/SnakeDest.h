#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/ObjRef.h"

// Marks a cell where a snake's mouth or a ladder's foot lies: "up" for a ladder, anything else for
// a snake, and the cell the ghuti jumps to.
class SnakeDest : public eng::ComponentOf<SnakeDest> {
 public:
  std::string typeOf;
  eng::ObjRef Location;
};
