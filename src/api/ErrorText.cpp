// SPDX-License-Identifier: MIT
#include "api/ErrorText.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/BasicString.h"
#include "zuxlator/RecentAnswers.h"
#include "zuxlator/TranslateStatus.h"

namespace zuvarnok::api {

void describe(const zuerr::Status& status, unsigned flags, std::string& text) {
  try {
    if (zuxlator::RecentAnswers::process().find(flags, status, text)) return;
    auto inputs = std::make_shared<zuxlator::TranslationInputs>();
    zuhtl::BasicString out;
    zuerr::Status failure;
    zuxlator::translateStatus(status, 0, flags, &out, failure);
    text.assign(out.view());
    // A text that tells of a failure of the translation itself is not
    // given again: the next request may well succeed.
    if (inputs->finish() && !failure.isError() && !text.empty()) {
      zuxlator::RecentAnswers::process().keep(flags, status, text, std::move(inputs));
    }
  } catch (...) {
    // Describing a failure must not become one: the text stays empty.
    text.clear();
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
