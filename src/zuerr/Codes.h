// SPDX-License-Identifier: MIT
#pragma once
// Status codes used inside the library.
#include <cstdint>

namespace zuerr::codes {

// Names the status codes that the other components record and compare: zero is success, negative
// values are failures and positive ones warnings.
inline constexpr int32_t kSuccess = 0;
// The library's own codes.
inline constexpr int32_t kInvalidSession = -250200;
inline constexpr int32_t kNullHandle = -250201;
// VarnokSession also passes this number as the text "-250202" for the error constant, so the two
// must change together.
inline constexpr int32_t kIndexOutOfRange = -250202;
// The session gives its attribute registry this code, kWrongAttributeType and kSoftwareFault when
// it is constructed.
inline constexpr int32_t kAttributeNotFound = -250203;
// Recorded when a driver version reads as not available; its text form, "-250204", is written out
// separately there too.
inline constexpr int32_t kDriverVersionNotSet = -250204;
inline constexpr int32_t kNullOutput = -250205;
inline constexpr int32_t kNullDriver = -250206;
inline constexpr int32_t kWrongAttributeType = -250207;
inline constexpr int32_t kDeviceNotRegistered = -250210;
inline constexpr int32_t kDeviceNotFound = -250211;
inline constexpr int32_t kNoRegistrationFiles = -250275;
inline constexpr int32_t kRegistrationFileUnreadable = -250276;
// A warning (positive): the device numbering of the root is full.
inline constexpr int32_t kNumberingFull = 250212;
// Platform-layer codes.
inline constexpr int32_t kMemoryFull = -52000;
inline constexpr int32_t kSoftwareFault = -52003;
inline constexpr int32_t kInvalidParameter = -52005;
inline constexpr int32_t kResourceNotFound = -52006;
inline constexpr int32_t kOsFault = -52008;
inline constexpr int32_t kInvalidHandle = -52010;
inline constexpr int32_t kObjectNameCollision = -52013;
inline constexpr int32_t kThreadBusy = -52016;
// Registration-file codes.
inline constexpr int32_t kRegistrationSyntax = -1074097855;
inline constexpr int32_t kRegistrationInvalidCharacter = -1074097853;
inline constexpr int32_t kDriverVersionFileMissing = -1074097807;
// What TDAQFactory::fill fails with when the query library refuses a device.
inline constexpr int32_t kTraditionalDaq = -50300;

}  // namespace zuerr::codes
