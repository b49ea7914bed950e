// SPDX-License-Identifier: MIT
#include "session/GuidText.h"

namespace zuvarnok {

namespace {

// `digits` upper-case hexadecimal digits of value, most significant first.
char* putHex(char* out, uint32_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) *out++ = kDigits[(value >> shift) & 0xF];
  return out;
}

}  // namespace

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", written digit by digit: every
// device of an open has one, and a formatted print costs ten times as much.
std::string guidText(const ZuSysGuid& guid) {
  char text[38];
  char* out = text;
  *out++ = '{';
  out = putHex(out, guid.data1, 8);
  *out++ = '-';
  out = putHex(out, guid.data2, 4);
  *out++ = '-';
  out = putHex(out, guid.data3, 4);
  *out++ = '-';
  for (int i = 0; i < 8; ++i) {
    if (i == 2) *out++ = '-';
    out = putHex(out, guid.data4[i], 2);
  }
  *out++ = '}';
  return std::string(text, static_cast<size_t>(out - text));
}

bool isNullGuid(const ZuSysGuid& guid) { return guid == ZuSysGuid{}; }

}  // namespace zuvarnok
