// SPDX-License-Identifier: MIT
#include "zuxlator/TranslateStatus.h"

#include <memory>

#include "zuerr/Failure.h"
#include "zuxlator/CodePages.h"
#include "zuxlator/Json1Formatter.h"

namespace zuxlator {

namespace {

// Only the code and where it was described: no translator section, so just
// the default translator is asked.
zuerr::Status strippedStatus(int32_t code) {
  zuerr::Failure stripped(code, "statusin.code", {"zumxl\\mxlate", 213}, nullptr);
  zuerr::Status status;
  zuerr::merge(status, stripped.status());
  return status;
}

}  // namespace

void translateWithFallback(const zuerr::Status& status, zuerr::Status& result, Session* session,
                           unsigned langAde, unsigned flags, StatusFormatterFn formatter,
                           zuhtl::BasicString* out) {
  if (status.code == 0 || result.isError()) return;
  // Attempts write here, so the remains of a failed one can be cleared without touching what out
  // already holds.
  zuhtl::BasicString text;
  formatter(session, status, langAde, flags, &text, result);
  // Each retry asks for less. Flags 11 (static, dynamic, nested) are tried as 11, then 3, then 1,
  // then 1 with the stripped status; flags 10 as 10 and 2 only, since the later retries need
  // kFlagStatic.
  if (result.isError() && (flags & kFlagNested) != 0) {
    flags &= ~kFlagNested;
    zuerr::clear(result);
    text.clear();
    formatter(session, status, langAde, flags, &text, result);
  }
  if (result.isError() && (flags & kFlagStatic) != 0) {
    zuerr::clear(result);
    text.clear();
    formatter(session, status, langAde, kFlagStatic, &text, result);
  }
  if (result.isError() && (flags & kFlagStatic) != 0) {
    zuerr::clear(result);
    text.clear();
    const zuerr::Status stripped = strippedStatus(status.code);
    formatter(session, stripped, langAde, kFlagStatic, &text, result);
  }

  // flags still holds kFlagCodePage here even when the static retries ran without it.
  if ((flags & kFlagCodePage) != 0) {
    const uint32_t selector = codePageSelector(languageOf(langAde), result);
    utf8ToMbs(text.c_str(), selector, out, result);
  } else if (!result.isError()) {
    out->append(text.view(), result);
  }

  if (result.isError()) {
    // result is already in error and must keep that failure for the caller, so these appends
    // report to a status of their own, which is dropped.
    zuerr::Status scratch;
    if (!out->empty()) out->append("\n\n", scratch);
    out->append(result.contextText(), scratch);
  }
}

void translateStatus(const zuerr::Status& status, unsigned langAde, unsigned flags, zuhtl::BasicString* out,
                     zuerr::Status& result) {
  // The one session serves all the attempts, so a retry finds translators already cached and does
  // not repeat a failed plugin load. It is destroyed on return.
  const std::unique_ptr<Session, void (*)(Session*)> session(Session::create(&result), &Session::destroy);
  if (!session) return;
  translateWithFallback(status, result, session.get(), langAde, flags, &json1::translateErrStatusToRawText, out);
}

}  // namespace zuxlator
