// SPDX-License-Identifier: MIT
#pragma once
// The failure the process-wide error store kept, for tests that compile
// the export frames in.
#include <regex>
#include <string>

#include "atat/ErrorStore.h"

namespace zutest {

struct StoredFailure {
  int32_t code = 0;
  std::string context;

  static StoredFailure read() {
    zuerr::Status out;
    atat::ErrorStore::instance().retrieve(out);
    return {out.code, out.contextText()};
  }
  // The text of a member holding a string, or "" when there is none.
  std::string text(const std::string& key) const {
    std::smatch match;
    const std::regex member("\"" + key + "\":\"([^\"]*)\"");
    return std::regex_search(context, match, member) ? match[1].str() : std::string();
  }
  int line() const {
    std::smatch match;
    static const std::regex member("\"line\":(-?[0-9]+)");
    return std::regex_search(context, match, member) ? std::stoi(match[1].str()) : -1;
  }
};

}  // namespace zutest
