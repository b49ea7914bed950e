// SPDX-License-Identifier: MIT
#pragma once
// The names of folders listed to find a name missing in its exact case,
// kept with the folder's status when listed: while that status stands, and
// had settled then (zufile::settled, so that a change within one tick of
// the file clock would show), a name is looked for among those names
// instead of listing the folder again, and any entry made, renamed or
// removed since changes the status and so is seen at the next look. A few
// small folders are kept (the root, the service's folder), each shared
// library holding its own copy.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zusysq {

// Whether names of dir are kept at all (no look at the file system).
bool namesKept(const std::string& dir);

// The names of dir listed before, when `status` (dir's status now) is the
// one they were listed with; nullopt else.
std::optional<std::vector<std::string>> namesAsListed(const std::string& dir, const struct stat& status);

// Keeps the names of dir listed with `status`, when that had settled.
void keepListed(const std::string& dir, const struct stat& status, const std::vector<std::string>& names);

// What a kept listing says of `name`: the entry of that exact name when it
// is there, else the byte-smallest equal to it but for case, else none.
std::optional<std::string> entryAmong(const std::vector<std::string>& names, std::string_view name);

// dir listed again (or its kept names, while its status stands) to find
// name in another case; `status` is dir's status, taken before. Throws as
// entryNames does.
std::optional<std::string> findNoCaseListing(const std::string& dir, const struct stat& status, std::string_view name);

}  // namespace zusysq
