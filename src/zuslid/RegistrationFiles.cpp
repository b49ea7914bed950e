// SPDX-License-Identifier: MIT
#include "zuslid/RegistrationFiles.h"

#include "platform/FileStatus.h"

namespace zuslid {

void RegistrationFiles::mix(const void* bytes, size_t size) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  // The product wraps modulo 2^64, and each step depends on the last, so the same files in another
  // order generally give another digest.
  for (size_t i = 0; i < size; ++i) digest_ = (digest_ ^ at[i]) * 0x100000001b3;
}

void RegistrationFiles::add(std::string_view name, const struct stat& info) {
  const zufile::FileVersion version = zufile::FileVersion::of(info);
  mix(name.data(), name.size());
  // Widening each field to 64 bits leaves no padding in the array, whose stray bytes could make
  // equal statuses digest differently.
  const uint64_t fields[] = {version.device, version.inode, static_cast<uint64_t>(version.size),
                             static_cast<uint64_t>(version.modified), static_cast<uint64_t>(version.changed),
                             version.mode, name.size()};
  mix(fields, sizeof fields);
  ++count_;
  // One unsettled file makes this false for good.
  settled_ = settled_ && zufile::settled(info);
}

RegistrationFiles RegistrationFiles::look(const std::string& directory,
                                          const std::vector<zusysq::DirectoryEntry>& listing) {
  RegistrationFiles now(directory);
  for (const zusysq::DirectoryEntry& entry : listing) {
    struct stat info {};
    // Followed as the store's read follows it.
    if (::stat(zusysq::entryPath(directory, entry.name).c_str(), &info) != 0) {
      // sameAs is false whenever either side is invalid, so the partial digest returned here
      // matches nothing.
      now.valid_ = false;
      return now;
    }
    now.add(entry.name, info);
  }
  return now;
}

}  // namespace zuslid
