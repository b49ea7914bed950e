// SPDX-License-Identifier: MIT
#include "DescriptionCache.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

namespace zusys {

namespace {

// Device and inode name the file; the rest of the version tells its
// contents apart. By inode first, which a listing tells without a look.
template <class Entry>
bool before(const Entry& entry, const zufile::FileVersion& version) {
  // find, knows and the sort in keep all depend on this order; changing it in one place breaks the
  // binary searches.
  return std::tie(entry.version.inode, entry.version.device) < std::tie(version.inode, version.device);
}

}  // namespace

// The search lands on the first entry of this inode and device, and the loop walks those sharing
// both until the whole version matches. The view points into bytes_, so the caller must hold the
// Contents while using it.
std::optional<std::string_view> DescriptionCache::Contents::find(const struct stat& info) const {
  const zufile::FileVersion version = zufile::FileVersion::of(info);
  for (auto at = std::lower_bound(entries_.begin(), entries_.end(), version, before<Entry>);
       at != entries_.end() && at->version.device == version.device && at->version.inode == version.inode; ++at) {
    if (at->version == version) return std::string_view(bytes_).substr(at->offset, at->length);
  }
  return std::nullopt;
}

// Can search by inode alone because it is the first sort key.
bool DescriptionCache::Contents::knows(ino_t inode) const {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), static_cast<uint64_t>(inode),
                                   [](const Entry& entry, uint64_t wanted) { return entry.version.inode < wanted; });
  return at != entries_.end() && at->version.inode == inode;
}

// Null until the first keep. The caller's copy keeps its block alive when keep puts another in
// place.
std::shared_ptr<const DescriptionCache::Contents> DescriptionCache::contents() const {
  std::lock_guard guard(mutex_);
  return contents_;
}

void DescriptionCache::Reading::add(const struct stat& info, std::string_view bytes) {
  // Offsets have 32 bits, so bytes that would take the block past UINT32_MAX are left out, and
  // find then misses that file.
  if (!zufile::settled(info) || bytes.size() > UINT32_MAX - bytes_.size()) return;
  entries_.push_back(Entry{zufile::FileVersion::of(info), static_cast<uint32_t>(bytes_.size()),
                           static_cast<uint32_t>(bytes.size())});
  bytes_.append(bytes);
}

void DescriptionCache::keep(Reading reading) {
  auto kept = std::make_shared<Contents>();
  // Moves only the entries; their offsets still fit the bytes, which stay in the order added.
  std::sort(reading.entries_.begin(), reading.entries_.end(),
            [](const Entry& a, const Entry& b) { return before(a, b.version); });
  // Exactly the size needed: this stays until the next reading.
  kept->entries_.assign(reading.entries_.begin(), reading.entries_.end());
  kept->bytes_.assign(reading.bytes_);
  // Locked only for the swap, as no other thread sees kept before it.
  std::lock_guard guard(mutex_);
  contents_ = std::move(kept);
}

}  // namespace zusys
