// SPDX-License-Identifier: MIT
#include "Suggest.h"

#include <algorithm>
#include <utility>

#include "platform/AsciiCase.h"

namespace zucli {

namespace {

// Picks the known names nearest to a mistyped word and words them as a question. closestNames
// filters the candidates by editDistance and sorts them, and didYouMean joins the result. The
// distance is computed with two rows of the usual table: after row i, previous[j] is the cost of
// turning the first i letters of a into the first j of b. Swapped letters cost two, so "lsit" is 2
// away from "list".
size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> previous(b.size() + 1), current(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const bool same = zuhtl::asciiLower(a[i - 1]) == zuhtl::asciiLower(b[j - 1]);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
    }
    std::swap(previous, current);
  }
  return previous[b.size()];
}

}  // namespace

std::vector<std::string> closestNames(const std::string& word, const std::vector<std::string>& candidates) {
  // A third of the word may be wrong, and at least two letters.
  const size_t allowed = std::max<size_t>(2, word.size() / 3);
  std::vector<std::pair<size_t, std::string>> near;
  for (const std::string& candidate : candidates) {
    const size_t distance = editDistance(word, candidate);
    // The second test drops names sharing nothing with the word: "ab" and "cd" are 2 apart, within
    // the limit, but that replaces every letter.
    if (distance <= allowed && distance < std::max(word.size(), candidate.size())) near.emplace_back(distance, candidate);
  }
  // Stable, so equally near names keep the candidates' order.
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (const auto& [distance, name] : near) {
    if (names.size() == 3) break;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

std::string didYouMean(const std::string& word, const std::vector<std::string>& candidates) {
  const std::vector<std::string> names = closestNames(word, candidates);
  if (names.empty()) return "";
  std::string text = "; did you mean ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += "'" + names[i] + "'";
  }
  return text + "?";
}

}  // namespace zucli
