// SPDX-License-Identifier: MIT
// Target paths onto the native file system; see StandardPaths.h.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "platform/CaseLookup.h"
#include "platform/ListedFolders.h"
#include "platform/StandardPaths.h"
#include "platform/UnreadablePlace.h"
#include "platform/compareNoCase.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace zusysq {

namespace {

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string systemTempDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  return withoutTrailingSlashes(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
}

// Length of `prefix` when `path` (already using '/') starts with it in any
// case and a separator or the end follows; else 0.
size_t prefixLength(const std::string& path, std::string_view prefix) {
  if (path.size() < prefix.size()) return 0;
  if (path.size() > prefix.size() && path[prefix.size()] != '/') return 0;
  const char* begin = path.data();
  if (zuhtl::compareNoCase(begin, begin + prefix.size(), prefix.data(),
                           prefix.data() + prefix.size()) != 0) {
    return 0;
  }
  return prefix.size();
}

// A directory the case of a path is looked up in cannot be listed, for
// another reason than its absence: going on would name another file.
[[noreturn]] void raiseUnlistable(const std::string& directory, int error) {
  if (error == ENOMEM) throw std::bad_alloc();
  zuerr::Failure failure(zuerr::codes::kResourceNotFound, "zuapalerr_resourceNotFound", {__FILE__, 48});
  failure.usage("kUsageTypeFilePath", directory).errnoError(error);
  zuerr::ContextWriter debug = failure.top();
  debug.beginObject("zusysq_debug");
  debug.addText("desc", error == ENOTDIR ? "not a directory, where the path needs one"
                                         : "cannot list the directory to find a name's case");
  debug.addText("path", directory);
  debug.end();
  failure.raise();
}

// What a file standing where a directory of the path should be means.
enum class FileInTheWay {
  kUnreadable,  // to a reader: that place is unreadable, named as such
  kForTheMaker  // to a maker of the path: its mkdir or open meets it and says so
};

// The entry of `directory` equal to `name` but for case (CaseLookup.h),
// from its names kept while it stands unchanged (ListedFolders.h).
bool findNoCase(const std::string& directory, const std::string& name, FileInTheWay inTheWay,
                std::string& found) {
  try {
    struct stat folder {};
    std::optional<std::string> match = ::stat(directory.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)
                                           ? findNoCaseListing(directory, folder, name)
                                           : findEntryNoCase(directory, name);
    if (!match) return false;
    found = std::move(*match);
    return true;
  } catch (const zufile::UnreadablePlace& place) {
    if (place.error() == ENOTDIR && inTheWay == FileInTheWay::kForTheMaker) return false;
    raiseUnlistable(place.path(), place.error());
  }
}

// The components of `rest` from `at` on, each after a '/', when none is
// "." or "..": what the walk below makes of them when each is there in its
// exact case. Empty when one is a dot or none is left.
std::string exactRest(std::string_view rest, size_t at) {
  std::string joined;
  while (at < rest.size()) {
    size_t end = rest.find('/', at);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view component = rest.substr(at, end - at);
    at = end + 1;
    if (component.empty()) continue;
    if (component == "." || component == "..") return {};
    joined.push_back('/');
    joined.append(component);
  }
  return joined;
}

std::string resolveBelow(std::string base, std::string_view rest, FileInTheWay inTheWay) {
  bool parentExists = true;
  // Whether the rest of the path has been looked at whole since the last
  // name found in another case: when it is there as it is written, every
  // component is, and so it is what the walk would make of it, for one look
  // instead of one a component.
  bool restLooked = false;
  size_t at = 0;
  while (at < rest.size()) {
    const size_t from = at;
    size_t end = rest.find('/', at);
    if (end == std::string_view::npos) end = rest.size();
    const std::string component(rest.substr(at, end - at));
    at = end + 1;
    if (component.empty()) continue;
    std::string candidate = base + "/" + component;
    if (parentExists && component != "." && component != "..") {
      struct stat info {};
      struct stat folder {};
      std::optional<std::vector<std::string>> listed;
      // A folder whose names are kept and which stands as it was listed
      // tells at one look whether the name is there, and in which case.
      if (namesKept(base) && ::stat(base.c_str(), &folder) == 0) listed = namesAsListed(base, folder);
      if (listed) {
        if (std::optional<std::string> entry = entryAmong(*listed, component)) {
          if (*entry != component) restLooked = false;
          candidate = base + "/" + *entry;
        } else {
          parentExists = false;
        }
        base = std::move(candidate);
        continue;
      }
      if (!restLooked) {
        restLooked = true;
        const std::string whole = exactRest(rest, from);
        if (!whole.empty() && ::lstat((base + whole).c_str(), &info) == 0) {
          base += whole;
          break;
        }
      }
      if (::lstat(candidate.c_str(), &info) != 0) {
        // Whatever keeps the exact name from being looked at, the listing
        // tells whether another case of it is there.
        std::string match;
        if (findNoCase(base, component, inTheWay, match)) {
          candidate = base + "/" + match;
          restLooked = false;
        } else {
          parentExists = false;
        }
      }
    }
    base = std::move(candidate);
  }
  if (!rest.empty() && rest.back() == '/') base.push_back('/');
  return base;
}

}  // namespace

std::string rootDirectory() {
  const char* root = std::getenv("ZU_RT_ROOT");
  return withoutTrailingSlashes(root != nullptr && *root != '\0' ? root : ZU_RT_DEFAULT_ROOT);
}

namespace {

std::string mapped(std::string_view targetPath, FileInTheWay inTheWay) {
  std::string path(targetPath);
  for (char& ch : path) {
    if (ch == '\\') ch = '/';
  }
  if (const size_t length = prefixLength(path, "c:/zu-rt")) {
    return resolveBelow(rootDirectory(), std::string_view(path).substr(length), inTheWay);
  }
  if (const size_t length = prefixLength(path, "c:/temp")) {
    return resolveBelow(systemTempDirectory(), std::string_view(path).substr(length), inTheWay);
  }
  return path;
}

}  // namespace

std::string nativePath(std::string_view targetPath) { return mapped(targetPath, FileInTheWay::kUnreadable); }

std::string nativePathToMake(std::string_view targetPath) {
  return mapped(targetPath, FileInTheWay::kForTheMaker);
}

}  // namespace zusysq
