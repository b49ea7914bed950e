// SPDX-License-Identifier: MIT
#pragma once
// The failures of the translation code: error constant, location,
// optionally an errno "internal_error", then the "zuxlator_debug" object.
#include <cstdint>
#include <string_view>

#include "zuerr/Failure.h"

namespace zuxlator {

inline constexpr const char* kMemoryFullConstant = "zuapalerr_memoryFull";
inline constexpr const char* kInvalidParameterConstant = "zuapalerr_invalidParameter";
inline constexpr const char* kResourceNotFoundConstant = "zuapalerr_resourceNotFound";

class XlatorFailure {
 public:
  XlatorFailure(int32_t code, const char* errorConstant, const char* file, int line);
  XlatorFailure(const XlatorFailure&) = delete;
  XlatorFailure& operator=(const XlatorFailure&) = delete;

  // Adds "internal_error" {"api":"errno","code","string"}; call before debug().
  XlatorFailure& errnoError(int error);
  // The writer inside "zuxlator_debug", opened on first use.
  zuerr::ContextWriter& debug();
  XlatorFailure& text(std::string_view key, std::string_view value) {
    debug().addText(key, value);
    return *this;
  }
  XlatorFailure& number(std::string_view key, int32_t value) {
    debug().addSigned(key, value);
    return *this;
  }

  // By the precedence rule; false when the status already held an error.
  bool recordInto(zuerr::Status& status);

 private:
  zuerr::Failure failure_;
  zuerr::ContextWriter top_;
  bool debugOpen_ = false;
};

}  // namespace zuxlator
