// Nothing thrown inside the service crosses its interface.
#pragma once

#include <exception>
#include <new>
#include <string>

#include "Trace.h"
#include "zusysapi.h"

namespace zusys {

template <class Body>
ZuSysResult guarded(const char* operation, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return kZuSysOutOfMemory;
  } catch (const std::exception& e) {
    traceLine(std::string(operation) + " failed: " + e.what());
  } catch (...) {
    traceLine(std::string(operation) + " failed");
  }
  return kZuSysFail;
}

}  // namespace zusys
