// Nothing thrown inside the service crosses its interface.
#pragma once

#include <exception>
#include <new>
#include <string>

#include "LastFailure.h"
#include "Trace.h"
#include "platform/UnreadablePlace.h"
#include "zusysapi.h"

namespace zusys {

template <class Body>
ZuSysResult guarded(const char* operation, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return kZuSysOutOfMemory;
  } catch (const zufile::UnreadablePlace& place) {
    try {
      traceLine(std::string(operation) + " failed: " + place.what());
      rememberUnreadable(place);
    } catch (const std::bad_alloc&) {
      return kZuSysOutOfMemory;
    }
    return kZuSysPlaceUnreadable;
  } catch (const std::exception& e) {
    traceLine(std::string(operation) + " failed: " + e.what());
  } catch (...) {
    traceLine(std::string(operation) + " failed");
  }
  return kZuSysFail;
}

}  // namespace zusys
