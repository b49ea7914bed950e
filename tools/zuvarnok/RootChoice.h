// SPDX-License-Identifier: MIT
#pragma once
// Which installation root the library uses, where that choice came from,
// and what is wrong with it, so that a failure names the root and its
// source instead of only "No driver registration files were found."
#include <optional>
#include <string>

namespace zucli {

// "--root", "ZU_RT_ROOT" or "the built-in default".
void rootChosenOnCommandLine(bool chosen);
std::string rootSource();

// What keeps the root from being used, with what to do: it does not exist,
// is not a directory, cannot be listed, or has no registration folder
// (naming a nearby directory that has one). Nothing when it looks usable.
// A directory on the way to the registration folder that is there but
// cannot be listed raises zufile::UnreadablePlace.
std::optional<std::string> rootProblem();

// "the installation root ROOT (from SOURCE)".
std::string rootPhrase();

}  // namespace zucli
