/*
 * Keeps a device's clock in step with its network client.
 */
#include "net/InProcessServices.h"

namespace net {

// The clock moves first because sends and polls read it.
void InProcessServices::pump(double realDt) {
  transport_->pass(realDt);
  NetServices::pump(realDt);
}

}  // namespace net
