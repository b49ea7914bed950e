// SPDX-License-Identifier: MIT
#include "platform/StandardPaths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace zusysq {

namespace {

// Hands out fixed directory texts as either string type and makes single directories. The
// accessors go through give, which writes nothing once the status holds an error, so several calls
// can share one status and be checked at the end. Making a directory maps the target path to a
// native one, then tries mkdir; a failed mkdir becomes a report recorded in the caller's status.
void give(const char* value, std::string& out, zuerr::Status& status) {
  if (status.isError()) return;
  out = value;
}

void give(const char* value, zuhtl::BasicString& out, zuerr::Status& status) {
  if (status.isError()) return;
  out.assign(value, status);
}

// What differs between the ways mkdir can fail. The texts are bare pointers, not copies, so they
// must outlive the report; the callers pass literals.
struct MkdirFailure {
  int32_t code;
  const char* constant;
  const char* desc;
};

// path: the native path, which a user of this machine can look up.
void reportMkdirFailure(const MkdirFailure& failure, int error, const char* path, int line,
                        zuerr::Status& status) {
  zuerr::Failure report(failure.code, failure.constant, {__FILE__, line}, nullptr);
  zuerr::ContextWriter top = report.top();
  top.beginObject("internal_error");
  top.addText("api", "errno");
  top.addSigned("code", error);
  top.addText("string", std::strerror(error));
  top.end();
  top.beginObject("zusysq_debug");
  top.addText("desc", failure.desc);
  // Only a collision names the path; the other failures carry just the errno and the description.
  if (failure.code == zuerr::codes::kObjectNameCollision) top.addText("path", path);
  top.end();
  report.recordInto(status);
}

}  // namespace

void zuShared32Dir(std::string& out, zuerr::Status& status) { give(kZuShared32Dir, out, status); }
void zuSharedDir(std::string& out, zuerr::Status& status) { give(kZuSharedDir, out, status); }
void commonAppDataDir(std::string& out, zuerr::Status& status) { give(kCommonAppDataDir, out, status); }
void tempDir(std::string& out, zuerr::Status& status) { give(kTempDir, out, status); }
void zuShared32Dir(zuhtl::BasicString& out, zuerr::Status& status) { give(kZuShared32Dir, out, status); }
void zuSharedDir(zuhtl::BasicString& out, zuerr::Status& status) { give(kZuSharedDir, out, status); }
void commonAppDataDir(zuhtl::BasicString& out, zuerr::Status& status) { give(kCommonAppDataDir, out, status); }
void tempDir(zuhtl::BasicString& out, zuerr::Status& status) { give(kTempDir, out, status); }

// The match is exact, case included: "_tempDir" gives c:\temp, "_tempdir" gives null.
const char* standardPath(std::string_view name) {
  if (name == "_zuShared32Dir") return kZuShared32Dir;
  if (name == "_zuSharedDir") return kZuSharedDir;
  if (name == "_commonAppDataDir") return kCommonAppDataDir;
  if (name == "_tempDir") return kTempDir;
  return nullptr;
}

void createDirectory(const char* path, zuerr::Status& status, bool* existed) {
  // Checked here as well as in the callee, because the argument nativePathToMake would otherwise
  // look at the file system, and might raise, before the callee's check.
  if (status.isError()) return;
  createNativeDirectory(nativePathToMake(path), path, status, existed);
}

void createNativeDirectory(const std::string& native, const char* /*path*/, zuerr::Status& status,
                           bool* existed) {
  if (status.isError()) return;
  // Tried first rather than after a look, so a directory that another process makes meanwhile
  // still ends as success below. The process's umask narrows 0777.
  if (::mkdir(native.c_str(), 0777) == 0) {
    if (existed != nullptr) *existed = false;
    return;
  }
  // Kept at once, since the stat below may overwrite errno and the report must show mkdir's.
  const int error = errno;
  if (error == EEXIST) {
    struct stat info {};
    // stat follows links, so a link to a directory counts as an existing one, while a dangling
    // link or a plain file falls through to the collision.
    if (::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      if (existed != nullptr) *existed = true;
      return;
    }
    reportMkdirFailure({zuerr::codes::kObjectNameCollision, "zuapalerr_objectNameCollision",
                        "path exist but not a dir"},
                       error, native.c_str(), 89, status);
  } else if (error == ENOENT) {
    reportMkdirFailure({zuerr::codes::kResourceNotFound, "zuapalerr_resourceNotFound",
                        "parent not found"},
                       error, native.c_str(), 93, status);
  } else {
    // Any other errno, such as EACCES or ENOTDIR, shares this code; the errno in the report tells
    // them apart.
    reportMkdirFailure({zuerr::codes::kOsFault, "zuapalerr_osFault", "mkdir failed"}, error,
                       native.c_str(), 96, status);
  }
}

}  // namespace zusysq
