#include "platform/RegularFile.h"

#include <sys/stat.h>

#include <string>

#include "platform/StandardPaths.h"

namespace zusysq {

FilePtr openRegularFile(std::string_view targetPath, size_t* size) {
  return openNativeRegularFile(nativePath(targetPath), size);
}

FilePtr openNativeRegularFile(const std::string& native, size_t* size) {
  FilePtr file(std::fopen(native.c_str(), "r"));
  struct stat info {};
  if (!file || ::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  if (size != nullptr) *size = static_cast<size_t>(info.st_size);
  return file;
}

}  // namespace zusysq
