// SPDX-License-Identifier: MIT
#pragma once
// "Did you mean ...?": the known names closest to a mistyped one, the way
// git and systemctl suggest them.
#include <string>
#include <vector>

namespace zucli {

// The candidates nearest to word by edit distance (ignoring case), nearest
// first, at most three; none when nothing is near enough to be a typo.
std::vector<std::string> closestNames(const std::string& word, const std::vector<std::string>& candidates);

// "; did you mean 'a' or 'b'?" or "" when there is nothing to suggest.
std::string didYouMean(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace zucli
