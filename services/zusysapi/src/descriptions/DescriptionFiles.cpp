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

namespace {

void lookAt(int directory, DescriptionFile& file) {
  file.looked = true;
  file.regular = false;
  if (::fstatat(directory, file.name.c_str(), &file.info, 0) != 0) {
    const int error = errno;
    if (!zufile::meansAbsent(error)) throw zufile::UnreadablePlace(file.path.string(), error);
    file.gone = error;
  } else {
    file.regular = S_ISREG(file.info.st_mode);
  }
}

}  // namespace

DescriptionListing listDescriptionDirectory(const std::filesystem::path& dir, Look look) {
  DescriptionListing listing{zusysq::openEntryNames(dir.string()), {}};
  std::vector<DescriptionFile> files;
  std::vector<zusysq::ListedEntry>& entries = listing.directory.entries;
  files.reserve(entries.size());
  for (zusysq::ListedEntry& entry : entries) {
    if (!endsWithNoCase(entry.name, ".ini")) continue;
    DescriptionFile& file = files.emplace_back();
    file.name = std::move(entry.name);
    file.inode = entry.inode;
    file.regular = entry.type == DT_REG;
  }
  entries.clear();
  // In lessNoCase's order, by each name folded once: lessNoCase is the
  // folded names' byte order, ties broken by the names' own.
  std::vector<std::pair<std::string, size_t>> order;
  order.reserve(files.size());
  for (size_t i = 0; i < files.size(); ++i) order.emplace_back(lowerCase(files[i].name), i);
  std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return files[a.second].name < files[b.second].name;
  });
  listing.files.reserve(files.size());
  const int directory = listing.directory.descriptor();
  for (const auto& [folded, at] : order) {
    DescriptionFile& file = listing.files.emplace_back(std::move(files[at]));
    file.path = dir / file.name;
    if (look == Look::kEveryFile || !file.regular) lookAt(directory, file);
  }
  return listing;
}

std::vector<DescriptionFile> listDescriptionFiles(const std::filesystem::path& dir) {
  return std::move(listDescriptionDirectory(dir).files);
}

void lookAt(const DescriptionListing& listing, DescriptionFile& file) { lookAt(listing.directory.descriptor(), file); }

}  // namespace zusys
