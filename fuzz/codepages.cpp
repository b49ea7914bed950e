// SPDX-License-Identifier: MIT
// Arbitrary bytes through both code-page conversions: towards a code page
// every text converts (what is not UTF-8 becomes '?'); towards UTF-8 a
// failure is -52027 with its context, what comes out is strict UTF-8, and
// code page 1252 converts every text and gives it back byte for byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/BasicString.h"
#include "zuxlator/CodePages.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t selector = 1 + data[0] % 6;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const char* input = text.c_str();
  const size_t length = std::strlen(input);

  zuerr::Status toCodePage;
  zuhtl::BasicString mbs;
  zuxlator::utf8ToMbs(input, selector, &mbs, toCodePage);
  check(toCodePage.code == 0);
  check((length == 0) == mbs.empty());

  zuerr::Status toUtf8;
  zuhtl::BasicString utf8;
  zuxlator::mbsToUtf8(input, selector, &utf8, toUtf8);
  if (toUtf8.code == 0) {
    check(zuxlator::isStrictUtf8(utf8.c_str(), utf8.size()));
  } else {
    check(toUtf8.code == zuxlator::kConversionFailed && utf8.empty());
    check(toUtf8.context != nullptr && std::strstr(toUtf8.context, "\"line\":33") != nullptr);
  }

  if (zuxlator::codePageOf(selector) == 1252) {
    check(toUtf8.code == 0);
    zuerr::Status back;
    zuhtl::BasicString again;
    zuxlator::utf8ToMbs(utf8.c_str(), selector, &again, back);
    check(back.code == 0 && again.view() == std::string_view(input, length));
  }
  return 0;
}
