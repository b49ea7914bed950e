// SPDX-License-Identifier: MIT
// Nothing thrown inside the service crosses its interface.
#pragma once

#include <exception>
#include <new>
#include <string>
#include <system_error>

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
  } catch (const std::system_error& e) {
    // A thread or a descriptor the system would not give: the errno is the reason.
    const int error = e.code().category() == std::generic_category() || e.code().category() == std::system_category()
                          ? e.code().value()
                          : 0;
    try {
      traceLine(std::string(operation) + " failed: " + e.what());
    } catch (const std::bad_alloc&) {
    }
    if (error > 0 && error < 0x1000) return zuSysSystemError(error);
    return kZuSysFail;
  } catch (const std::exception& e) {
    traceLine(std::string(operation) + " failed: " + e.what());
  } catch (...) {
    traceLine(std::string(operation) + " failed");
  }
  return kZuSysFail;
}

}  // namespace zusys
