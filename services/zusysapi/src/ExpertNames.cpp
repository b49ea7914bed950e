// SPDX-License-Identifier: MIT
#include "ExpertNames.h"

#include <algorithm>

#include "NoCase.h"

namespace zusys {

std::vector<std::string> splitExpertList(std::string_view text) {
  std::vector<std::string> names;
  while (true) {
    const auto comma = text.find(',');
    // Without a comma left, substr gets npos and takes the whole rest, so the last item is still
    // added before the loop ends.
    std::string_view item = text.substr(0, comma);
    const auto first = item.find_first_not_of(" \t");
    if (first != std::string_view::npos)
      names.emplace_back(item.substr(first, item.find_last_not_of(" \t") - first + 1));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return names;
}

std::optional<std::vector<std::string>> parseScope(std::string_view scope) {
  constexpr std::string_view kPrefix = "//localhost/";
  if (scope.size() < kPrefix.size() || !equalsNoCase(scope.substr(0, kPrefix.size()), kPrefix))
    return std::nullopt;
  // "//LocalHost/samplex, zu-orvo" gives two names. Nothing but blanks and commas after the prefix
  // gives an empty list, which admits takes as no restriction, unlike the nullopt for a malformed
  // scope.
  return splitExpertList(scope.substr(kPrefix.size()));
}

bool admits(const std::vector<std::string>& experts, std::string_view expert) {
  return experts.empty() || std::any_of(experts.begin(), experts.end(), [&](const std::string& e) {
           return equalsNoCase(e, expert);
         });
}

}  // namespace zusys
