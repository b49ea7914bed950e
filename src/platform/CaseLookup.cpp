// SPDX-License-Identifier: MIT
#include "platform/CaseLookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "platform/DirectoryListing.h"
#include "platform/SafeFile.h"
#include "platform/UnreadablePlace.h"
#include "platform/compareNoCase.h"

namespace zusysq {

namespace {

using Listing = std::unique_ptr<DIR, int (*)(DIR*)>;

// dir opened for listing; null when it is absent.
Listing openListing(const std::string& dir) {
  Listing listing(::opendir(dir.c_str()), &::closedir);
  if (!listing) {
    if (errno == ENOMEM) throw std::bad_alloc();
    if (!zufile::meansAbsent(errno)) throw zufile::UnreadablePlace(dir, errno);
  }
  return listing;
}

// Calls each(entry) for every entry of the open listing but "." and "..".
template <typename Each>
void forEachEntry(const std::string& dir, DIR* listing, Each each) {
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      // A listing cut short is no shorter directory.
      if (errno != 0) throw zufile::UnreadablePlace(dir, errno);
      return;
    }
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) each(*entry);
  }
}

// Calls each(entry) for every entry but "." and "..".
template <typename Each>
void forEachEntry(const std::string& dir, Each each) {
  const Listing listing = openListing(dir);
  if (listing) forEachEntry(dir, listing.get(), each);
}

}  // namespace

std::vector<std::string> entryNames(const std::string& dir) {
  std::vector<std::string> names;
  forEachEntry(dir, [&](const dirent& entry) { names.emplace_back(entry.d_name); });
  return names;
}

OpenDirectory openEntryNames(const std::string& dir) {
  OpenDirectory open;
  // Not opendir: its block of the heap for the entries (forEachEntryOf).
  open.folder = zufile::Descriptor(zufile::openRetrying(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
  if (!open.folder) {
    if (errno == ENOMEM) throw std::bad_alloc();
    if (!zufile::meansAbsent(errno)) throw zufile::UnreadablePlace(dir, errno);
    return open;
  }
  const int broke = forEachEntryOf(open.folder.get(), [&](const struct dirent64& entry) {
    if (std::strcmp(entry.d_name, ".") != 0 && std::strcmp(entry.d_name, "..") != 0)
      open.entries.push_back(ListedEntry{entry.d_name, entry.d_type, entry.d_ino});
  });
  // A listing cut short is no shorter directory.
  if (broke != 0) throw zufile::UnreadablePlace(dir, broke);
  return open;
}

namespace {

// Keeps in best the byte-smallest entry equal to name but for case.
void consider(const char* entry, size_t length, std::string_view name, std::optional<std::string>& best) {
  if (zuhtl::compareNoCase(entry, entry + length, name.data(), name.data() + name.size()) != 0) return;
  if (!best || std::strcmp(entry, best->c_str()) < 0) best = std::string(entry, length);
}

}  // namespace

std::optional<std::string> findEntryNoCase(const std::string& dir, std::string_view name) {
  std::optional<std::string> best;
  forEachEntry(dir, [&](const dirent& found) { consider(found.d_name, std::strlen(found.d_name), name, best); });
  return best;
}

std::optional<std::string> findNameNoCase(const std::vector<std::string>& names, std::string_view name) {
  std::optional<std::string> best;
  for (const std::string& entry : names) consider(entry.c_str(), entry.size(), name, best);
  return best;
}

std::optional<std::string> resolveEntry(const std::string& dir, std::string_view name) {
  std::string exact = dir + "/" + std::string(name);
  struct stat info {};
  if (::lstat(exact.c_str(), &info) == 0) return exact;
  if (const auto match = findEntryNoCase(dir, name)) return dir + "/" + *match;
  return std::nullopt;
}

}  // namespace zusysq
