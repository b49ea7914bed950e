#include "FileImage.h"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "platform/SafeFile.h"

namespace zuicfq {

namespace {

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
  // The identity comes from the descriptor that is read, so both describe one version.
  const zufile::Descriptor file = zufile::openRegularForReading(path.c_str(), problem, &info);
  if (!file && !problem.notRegular) {
    id.exists = problem.error != ENOENT && problem.error != ENOTDIR;
    id.error = id.exists ? problem.error : 0;
    if (id.exists) image.problem = problem.describe();
    return image;
  }
  id.exists = true;
  if (file) zufile::readBounded(file.get(), zufile::kConfigurationFileLimit, image.content, problem);
  if (problem.failed()) {
    id.error = problem.error;
    image.problem = problem.describe();
    image.content.clear();
    return image;
  }
  id.device = info.st_dev;
  id.inode = info.st_ino;
  id.size = info.st_size;
  id.modifiedSeconds = info.st_mtim.tv_sec;
  id.modifiedNanoseconds = info.st_mtim.tv_nsec;
  id.contentHash = fnv1a(image.content);
  return image;
}

}  // namespace zuicfq
