// SPDX-License-Identifier: MIT
#include "zuerr/Exception.h"

namespace zuerr {

// Copying merges the source's record when both share a reallocate function, and otherwise copies
// it.
ExceptionBase::ExceptionBase(const ExceptionBase& other) {
  if (other.status_.reallocate == status_.reallocate) {
    merge(status_, other.status_);
  } else {
    copy(status_, other.status_);
  }
}

}  // namespace zuerr
