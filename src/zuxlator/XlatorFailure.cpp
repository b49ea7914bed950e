// SPDX-License-Identifier: MIT
#include "zuxlator/XlatorFailure.h"

#include <cstring>
#include <string>

namespace zuxlator {

// Builds a structured error in failure_ through its writer top_: errno details, if wanted, go in
// first, then debug() opens a nested object for further fields, and recordInto hands the result to
// a status.
XlatorFailure::XlatorFailure(int32_t code, const char* errorConstant, const char* file, int line)
    : failure_(code, errorConstant, {file, line}, nullptr), top_(failure_.top()) {}

XlatorFailure& XlatorFailure::errnoError(int error) {
  top_.beginObject("internal_error");
  top_.addText("api", "errno");
  top_.addSigned("code", error);
  std::string message = std::strerror(error);
  if (message.size() > 255) message.resize(255);
  top_.addText("string", message);
  top_.end();
  return *this;
}

zuerr::ContextWriter& XlatorFailure::debug() {
  // Opened once and left open, so later calls add to the same object.
  if (!debugOpen_) {
    top_.beginObject("zuxlator_debug");
    debugOpen_ = true;
  }
  return top_;
}

bool XlatorFailure::recordInto(zuerr::Status& status) { return failure_.recordInto(status); }

}  // namespace zuxlator
