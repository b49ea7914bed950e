#pragma once
// Opening a data file named by a target or a native path.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace zusysq {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The regular file a target path names, open for reading in text mode;
// null when it cannot be opened or is not a regular file (a directory
// opens for reading here, where the target refuses it). size, when given,
// receives the file's size.
FilePtr openRegularFile(std::string_view targetPath, size_t* size = nullptr);
// The same for a native path, taken as it is (a '\' in it is part of a name).
FilePtr openNativeRegularFile(const std::string& nativePath, size_t* size = nullptr);

}  // namespace zusysq
