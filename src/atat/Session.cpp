#include "atat/Session.h"

#include <chrono>
#include <thread>

#include "platform/dsc/Trace.h"

namespace atat {

namespace {
constexpr int kStuckReportPasses = 1000;  // about 5 s of 5 ms sleeps
}

void Session::waitUntilRefCountIsOne() const {
  int passes = 0;
  while (referenceCount() > 1) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (++passes > kStuckReportPasses) {
      zu::dsc::trace(0x4000, "atat\\session\\Session", __LINE__,
                     "Session::waitUntilRefCountIsOne - Seemingly stuck.");
      passes = 0;
    }
  }
}

}  // namespace atat
