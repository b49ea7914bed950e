// SPDX-License-Identifier: MIT
#pragma once
// Names below the root found the way the target's file system finds them,
// for the services and the doctor: a name missing in its exact case is the
// entry of its directory equal to it but for case (compareNoCase; the
// byte-smallest when several are, so the choice does not depend on
// readdir's order). A directory that is there but cannot be listed
// (EACCES, ENOTDIR for a file in its place, ELOOP, EMFILE, EIO, ...) throws
// zufile::UnreadablePlace naming it and the errno: nothing below it can be
// known. Only ENOENT means absent. Out of memory throws std::bad_alloc.
#include <dirent.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SafeFile.h"

namespace zusysq {

// The names of dir's entries, "." and ".." left out; none when dir is absent.
std::vector<std::string> entryNames(const std::string& dir);

// An entry as the listing gives it: its type (DT_REG, DT_LNK, ...;
// DT_UNKNOWN where the file system does not say) and inode number, which
// cost no look at the entry.
struct ListedEntry {
  std::string name;
  unsigned char type = DT_UNKNOWN;
  ino_t inode = 0;
};

// The same, with the directory kept open, so that its entries can be looked
// at and opened by name (fstatat, openat) without walking its path again.
struct OpenDirectory {
  zufile::Descriptor folder;  // none when dir is absent
  std::vector<ListedEntry> entries;
  int descriptor() const { return folder.get(); }
};
OpenDirectory openEntryNames(const std::string& dir);

// The entry of dir equal to name but for case; none when there is none.
std::optional<std::string> findEntryNoCase(const std::string& dir, std::string_view name);
// The same among names listed before.
std::optional<std::string> findNameNoCase(const std::vector<std::string>& names, std::string_view name);

// dir/name when that exists (a dangling link counts), else dir/ the entry
// findEntryNoCase gives; none when neither is there.
std::optional<std::string> resolveEntry(const std::string& dir, std::string_view name);

}  // namespace zusysq
