// SPDX-License-Identifier: MIT
// zuVarnok_GetExtendedErrorInfo: the description of the first failure of
// the process, which stays stored.
#include <climits>
#include <cstring>
#include <string>

#include "api/ErrorText.h"
#include "platform/ForkGate.h"
#include "atat/ErrorStore.h"
#include "zuerr/Codes.h"
#include "zuVarnok.h"

// Returns 0 when no failure is stored, the needed size when the buffer is null or too small, and
// the stored code once the text is copied. A text of 10 characters needs 11 with its terminator.
// No exception may leave through the C interface.
extern "C" ViStatus zuVarnok_GetExtendedErrorInfo(ViInt32 bufferSize, ViChar* errorInfo) {
  const zufork::Pass pass;
  try {
    zuerr::Status record;
    atat::ErrorStore::instance().retrieve(record);
    if (record.code == 0) return 0;
    std::string text;
    zuvarnok::api::describe(record, zuvarnok::api::kExtendedInfoFlags, text);
    // Leaves room for the terminator, so that size + 1 still fits ViInt32.
    if (text.size() >= static_cast<size_t>(INT32_MAX)) text.resize(INT32_MAX - 1);
    const auto needed = static_cast<ViInt32>(text.size() + 1);
    if (errorInfo == nullptr || bufferSize < needed) return needed;
    std::memcpy(errorInfo, text.c_str(), text.size() + 1);
    return record.code;
  } catch (...) {
    return zuerr::codes::kMemoryFull;
  }
}
