// SPDX-License-Identifier: MIT
#pragma once
// The failures of the script host: error constant, location, the
// interpreter's error as "internal_error", then "zuxlatorlua_debug".
#include <cstdint>
#include <string_view>

#include "zuerr/Failure.h"

struct lua_State;

namespace zuxlatorlua {

inline constexpr const char* kSoftwareFaultConstant = "zuapalerr_softwareFaultAPALInternalUseOnly";

class LuaFailure {
 public:
  LuaFailure(int32_t code, std::string_view errorConstant, int line);
  LuaFailure(const LuaFailure&) = delete;
  LuaFailure& operator=(const LuaFailure&) = delete;

  // "internal_error" {"api":"lua","code","string"}; call before debug().
  LuaFailure& luaError(int code, std::string_view message);
  // The same with the message at the top of L's stack (left there).
  LuaFailure& luaError(lua_State* L, int code);
  LuaFailure& debug(std::string_view key, std::string_view value);

  bool recordInto(zuerr::Status& status) { return failure_.recordInto(status); }

 private:
  zuerr::Failure failure_;
  zuerr::ContextWriter top_;
  bool debugOpen_ = false;
};

}  // namespace zuxlatorlua
