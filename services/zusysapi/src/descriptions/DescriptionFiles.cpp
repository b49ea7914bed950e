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

// Lists the .ini files of a folder in an order that ignores case and takes their status where
// needed. listDescriptionDirectory opens the folder, filters and sorts its entries and fills one
// DescriptionFile for each. Looks name a file relative to the descriptor held by the listing, so
// the listing must still be there for a later lookAt. An absent file is noted in gone, while other
// errors throw.
void lookAt(const std::filesystem::path& dir, int directory, DescriptionFile& file) {
  file.looked = true;
  file.regular = false;
  if (::fstatat(directory, file.name.c_str(), &file.info, 0) != 0) {
    const int error = errno;
    if (!zufile::meansAbsent(error)) throw zufile::UnreadablePlace((dir / file.name).string(), error);
    file.gone = error;
  } else {
    file.regular = S_ISREG(file.info.st_mode);
  }
}

}  // namespace

DescriptionListing listDescriptionDirectory(const std::filesystem::path& dir, Look look) {
  DescriptionListing listing{dir, zusysq::openEntryNames(dir.string()), {}};
  std::vector<zusysq::ListedEntry> entries = std::move(listing.directory.entries);
  std::erase_if(entries, [](const zusysq::ListedEntry& entry) { return !endsWithNoCase(entry.name, ".ini"); });
  // In lessNoCase's order, by each name folded once: lessNoCase is the
  // folded names' byte order, ties broken by the names' own.
  std::vector<std::pair<std::string, size_t>> order;
  order.reserve(entries.size());
  // Pairs each folded name with its index, so the sort leaves entries in place.
  for (size_t i = 0; i < entries.size(); ++i) order.emplace_back(lowerCase(entries[i].name), i);
  std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return entries[a.second].name < entries[b.second].name;
  });
  listing.files.reserve(entries.size());
  const int directory = listing.directory.descriptor();
  for (const auto& [folded, at] : order) {
    zusysq::ListedEntry& entry = entries[at];
    DescriptionFile& file = listing.files.emplace_back();
    // Moved only now, since the sort's tie-break reads the names in entries.
    file.name = std::move(entry.name);
    file.inode = entry.inode;
    file.regular = entry.type == DT_REG;
    if (look == Look::kEveryFile || !file.regular) lookAt(dir, directory, file);
  }
  return listing;
}

void lookAt(const DescriptionListing& listing, DescriptionFile& file) {
  lookAt(listing.dir, listing.directory.descriptor(), file);
}

}  // namespace zusys
