// SPDX-License-Identifier: MIT
#include "DescriptionFiles.h"

#include <algorithm>
#include <cerrno>

#include "NoCase.h"
#include "ServicePaths.h"
#include "platform/SafeFile.h"
#include "platform/UnreadablePlace.h"

namespace zusys {

std::vector<DescriptionFile> listDescriptionFiles(const std::filesystem::path& dir) {
  std::vector<DescriptionFile> files;
  for (const std::string& name : entryNames(dir)) {
    if (!endsWithNoCase(name, ".ini")) continue;
    DescriptionFile file{dir / name};
    if (::stat(file.path.c_str(), &file.info) != 0) {
      const int error = errno;
      if (!zufile::meansAbsent(error)) throw zufile::UnreadablePlace(file.path.string(), error);
      file.gone = error;
    } else {
      file.regular = S_ISREG(file.info.st_mode);
    }
    files.push_back(std::move(file));
  }
  std::sort(files.begin(), files.end(), [](const DescriptionFile& a, const DescriptionFile& b) {
    return lessNoCase(a.path.filename().string(), b.path.filename().string());
  });
  return files;
}

}  // namespace zusys
