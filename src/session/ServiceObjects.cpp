// SPDX-License-Identifier: MIT
#include "session/ServiceObjects.h"

#include "platform/dsc/EmbeddedOsFunctions.h"
#include "platform/dsc/NarrowText.h"

namespace zuvarnok {

void ServiceTextFree::operator()(char16_t* text) const {
  zu::dsc::osdep::embeddedOsFunctions().release(text);
}

std::string narrowed(const char16_t* text) {
  if (text == nullptr) return {};
  // ASCII, as most texts of a service are, is itself in every conversion:
  // copied without the two passes and the buffer of one.
  size_t length = 0;
  while (text[length] != 0 && text[length] < 0x80) ++length;
  if (text[length] == 0) {
    std::string ascii(length, '\0');
    for (size_t i = 0; i < length; ++i) ascii[i] = static_cast<char>(text[i]);
    return ascii;
  }
  const zu::dsc::NarrowText narrow(text);
  return std::string(narrow.view());
}

std::u16string widenedByByte(const std::string& text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (const char ch : text) wide.push_back(static_cast<unsigned char>(ch));
  return wide;
}

}  // namespace zuvarnok
