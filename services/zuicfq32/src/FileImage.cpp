// SPDX-License-Identifier: MIT
#include "FileImage.h"

#include <sys/stat.h>

#include <string_view>

#include "platform/SafeFile.h"

namespace zuicfq {

namespace {

// Reads a file and records what tells this version of it from another. readFileImage takes content
// and stat data from one read and adds a 64-bit FNV-1a hash of the content, whose product wraps
// modulo 2^64.
uint64_t fnv1a(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3u;
  return hash;
}

}  // namespace

FileImage readFileImage(const std::string& path) {
  FileImage image;
  FileIdentity& id = image.identity;
  zufile::Problem problem;
  struct stat info {};
  // The identity comes from the version that is read, so both describe one.
  if (!zufile::readRegularFile(path.c_str(), zufile::kConfigurationFileLimit, image.content, problem, &info)) {
    // For an absent file the identity keeps its defaults, so two reads of a missing file compare
    // equal.
    id.exists = !zufile::meansAbsent(problem.error);
    id.error = id.exists ? problem.error : 0;
    if (id.exists) image.problem = problem.describe();
    image.placeFault = problem.placeFault();
    // A failed read may have left some bytes behind; callers get none.
    image.content.clear();
    return image;
  }
  id.exists = true;
  id.device = info.st_dev;
  id.inode = info.st_ino;
  id.size = info.st_size;
  id.modifiedSeconds = info.st_mtim.tv_sec;
  id.modifiedNanoseconds = info.st_mtim.tv_nsec;
  id.contentHash = fnv1a(image.content);
  return image;
}

}  // namespace zuicfq
