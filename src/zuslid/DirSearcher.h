#pragma once
// Directory listing with the target's habits: the pattern ignores case,
// directories are listed like files, and the order is the same on every
// machine (compareNoCase, byte order breaking ties).
#include <string>
#include <vector>

#include "zuslid/DirSearcherInterface.h"

namespace zuslid {

class DirSearcher : public DirSearcherInterface {
 public:
  struct Entry {
    std::string name;
    bool isDirectory = false;
    bool isRegular = false;
  };

  // Entries of a native directory matching an fnmatch pattern ("*.mir"),
  // "." and ".." left out; empty when the directory is missing. error, when
  // given, receives the errno of a directory that is there but cannot be
  // listed, or of a listing that broke off (0 otherwise).
  static std::vector<Entry> list(const std::string& nativeDir, const char* pattern, int* error = nullptr);
  // The native path of an entry listed in nativeDir, joined as it is: a
  // name holding '\' names that one entry, never a path elsewhere.
  static std::string entryPath(const std::string& nativeDir, const std::string& name);
  static bool isRegularFile(const std::string& nativePath);
  static bool isDirectory(const std::string& nativePath);

  void search(const std::string& directory, const char* pattern, std::vector<std::string>& names,
              zuerr::Status& status) override;
};

}  // namespace zuslid
