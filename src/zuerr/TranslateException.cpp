// SPDX-License-Identifier: MIT
#include "zuerr/TranslateException.h"

#include <new>

#include "zuerr/ContextWriter.h"
#include "zuerr/Exception.h"
#include "zuerr/Failure.h"

namespace zuerr {

namespace {

void recordStandard(Status& fresh, int32_t code, const char* what, int line) {
  // When fresh already holds an error the code is refused, and its context must not gain these
  // members either.
  if (!setCode(fresh, code)) return;
  const Location location{"atat/translateException/translateException", line};
  ContextWriter top = ContextWriter::open(fresh);
  addLocation(top, location);
  // Repeated on purpose: a reader keeping the last key sees this one.
  addLocation(top, location);
  top.addText("std_exception_what", what != nullptr ? what : "");
}

}  // namespace

void translateException(Status& fresh) {
  try {
    // Rethrowing lets the handlers sort the exception by type; one that matches none of them
    // leaves this function. std::bad_alloc must be caught before std::exception, its base, or it
    // would be recorded as -52003.
    throw;
  } catch (Exception& e) {
    merge(fresh, e.status());
  } catch (const std::bad_alloc& e) {
    recordStandard(fresh, -52000, e.what(), 31);
  } catch (const std::exception& e) {
    recordStandard(fresh, -52003, e.what(), 33);
  }
}

}  // namespace zuerr
