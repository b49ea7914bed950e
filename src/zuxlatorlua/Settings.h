// SPDX-License-Identifier: MIT
#pragma once
// The registration settings of "mxlator_zuVarnok": compact JSON, handed
// unchanged to the set-up script.
namespace zuxlatorlua {

inline constexpr const char* kSettingsJson =
    R"({"zuxlatorlua_xlator":"mxlator","zuxlatorlua_settings":{"driverName":"zuVarnok",)"
    R"("zuSharedErrorsDir":"$_zuShared32Dir/Errors","MIErrorsDir":"$_zuShared32Dir/shared/MIerrors"}})";

}  // namespace zuxlatorlua
