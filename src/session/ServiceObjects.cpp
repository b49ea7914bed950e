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
