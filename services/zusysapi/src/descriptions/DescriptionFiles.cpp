// SPDX-License-Identifier: MIT
#include "DescriptionFiles.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "NoCase.h"
#include "platform/SafeFile.h"
#include "platform/UnreadablePlace.h"

namespace zusys {

DescriptionListing listDescriptionDirectory(const std::filesystem::path& dir) {
  DescriptionListing listing{zusysq::openEntryNames(dir.string()), {}};
  const int directory = listing.directory.descriptor();
  std::vector<DescriptionFile>& files = listing.files;
  for (std::string& name : listing.directory.names) {
    if (!endsWithNoCase(name, ".ini")) continue;
    DescriptionFile file{{}, std::move(name)};
    if (::fstatat(directory, file.name.c_str(), &file.info, 0) != 0) {
      const int error = errno;
      if (!zufile::meansAbsent(error)) throw zufile::UnreadablePlace((dir / file.name).string(), error);
      file.gone = error;
    } else {
      file.regular = S_ISREG(file.info.st_mode);
    }
    files.push_back(std::move(file));
  }
  listing.directory.names.clear();
  std::sort(files.begin(), files.end(),
            [](const DescriptionFile& a, const DescriptionFile& b) { return lessNoCase(a.name, b.name); });
  for (DescriptionFile& file : files) file.path = dir / file.name;
  return listing;
}

std::vector<DescriptionFile> listDescriptionFiles(const std::filesystem::path& dir) {
  return std::move(listDescriptionDirectory(dir).files);
}

}  // namespace zusys
