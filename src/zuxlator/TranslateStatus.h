// SPDX-License-Identifier: MIT
#pragma once
// The entry that turns a status into text: a translator session, the json1
// raw-text layout with narrower retries, and the language's code page.
#include <cstdint>

#include "platform/BasicString.h"
#include "zuerr/Status.h"
#include "zuxlator/Session.h"

namespace zuxlator {

using StatusFormatterFn = void (*)(Session* session, const zuerr::Status& status, unsigned langAde,
                                   unsigned flags, zuhtl::BasicString* out, zuerr::Status& result);

// Appends the description of status to out; failures of the translation
// itself go to result. status is not changed.
void translateStatus(const zuerr::Status& status, unsigned langAde, unsigned flags, zuhtl::BasicString* out,
                     zuerr::Status& result);

// Full request, then without nested errors, then static only, then static
// only for a status stripped to its code; an attempt that still fails
// leaves its JSON context after the text.
void translateWithFallback(const zuerr::Status& status, zuerr::Status& result, Session* session,
                           unsigned langAde, unsigned flags, StatusFormatterFn formatter,
                           zuhtl::BasicString* out);

// Codes reach the translators unchanged.
inline int32_t zumxl_unmapErrorCode(int32_t code) { return code; }

}  // namespace zuxlator
