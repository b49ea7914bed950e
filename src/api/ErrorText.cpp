#include "api/ErrorText.h"

#include <algorithm>
#include <cstring>

#include "platform/BasicString.h"
#include "zuxlator/TranslateStatus.h"

namespace zuvarnok::api {

void describe(const zuerr::Status& status, unsigned flags, std::string& text) {
  try {
    zuhtl::BasicString out;
    zuerr::Status ignored;
    zuxlator::translateStatus(status, 0, flags, &out, ignored);
    text.assign(out.view());
  } catch (...) {
    // Describing a failure must not become one: the text stays empty.
  }
}

void describeInto(const zuerr::Status& status, ViInt32 size, ViChar* buffer) {
  if (buffer == nullptr || size <= 0) return;
  std::string text;
  describe(status, kWirebenchFlags, text);
  const size_t capacity = static_cast<size_t>(size);
  const size_t copied = std::min(text.size(), capacity - 1);
  std::memcpy(buffer, text.data(), copied);
  std::memset(buffer + copied, 0, capacity - copied);
}

}  // namespace zuvarnok::api
