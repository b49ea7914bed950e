// SPDX-License-Identifier: MIT
#include "DescriptionFiles.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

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
  // In lessNoCase's order, by each name folded once: lessNoCase is the
  // folded names' byte order, ties broken by the names' own.
  std::vector<std::pair<std::string, size_t>> order;
  order.reserve(files.size());
  for (size_t i = 0; i < files.size(); ++i) order.emplace_back(lowerCase(files[i].name), i);
  std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return files[a.second].name < files[b.second].name;
  });
  std::vector<DescriptionFile> sorted;
  sorted.reserve(files.size());
  for (const auto& [folded, at] : order) {
    sorted.push_back(std::move(files[at]));
    sorted.back().path = dir / sorted.back().name;
  }
  files = std::move(sorted);
  return listing;
}

std::vector<DescriptionFile> listDescriptionFiles(const std::filesystem::path& dir) {
  return std::move(listDescriptionDirectory(dir).files);
}

}  // namespace zusys
