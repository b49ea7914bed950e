// SPDX-License-Identifier: MIT
#include "zuxlator/ErrorsDirectory.h"

#include <fcntl.h>

#include <cerrno>
#include <iterator>
#include <new>
#include <string_view>
#include <vector>

#include "platform/DirectoryListing.h"
#include "platform/SafeFile.h"
#include "platform/StandardPaths.h"
#include "zuerr/Codes.h"
#include "zuxlator/ExplanationFile.h"
#include "zuxlator/TranslationInputs.h"
#include "zuxlator/XlatorFailure.h"

namespace zuxlator {

namespace {

// Finds the text for a code by listing a directory and parsing its explanation files one after
// another until one yields a description or an error. errorsDirectoryLookup picks the directories,
// directoryLookup opens one and turns allocation failure into a status, and searchEntries walks
// the entries through that open descriptor. An empty description with a clean status means the
// code was not found, which callers must tell apart from an error.
constexpr size_t kMaxPath = 4096;
constexpr size_t kMaxName = 256;

bool isExplanationFile(const std::string& name) {
  // The last dot decides and case counts: "a.b.err" is accepted, "notes.TXT" and a name without a
  // dot are not.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  return extension == "txt" || extension == "err";
}

// Failures name the native directory, which a user of this machine can find.
void openDirFailed(const std::string& nativeDir, int error, zuerr::Status& status) {
  XlatorFailure failure(zuerr::codes::kResourceNotFound, kResourceNotFoundConstant,
                        "zuxlator\\zuxlator_internal", 63);
  failure.errnoError(error).text("debug", "open dir failed").text("path", nativeDir).recordInto(status);
}

// The directory opened for its listing, or -1 and the errno of a
// directory that cannot be listed.
int openListing(const std::string& dir, const std::string& nativeDir, int& error) {
  error = 0;
  if (dir.empty()) error = EINVAL;
  else if (dir.size() + 2 >= kMaxPath) error = ENAMETOOLONG;
  if (error != 0) return -1;
  // O_DIRECTORY makes anything but a directory fail here, and O_NONBLOCK keeps the open from
  // waiting on a FIFO at that path.
  const int folder = zufile::openRetrying(nativeDir.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) error = errno;
  return folder;
}

// Each entry is read by its real name in the listed directory, so a '\\'
// in a name neither misses the file nor reaches outside the directory.
void searchEntries(int folder, const std::string& nativeDir, int32_t code, std::string& description,
                   zuerr::Status& status) {
  int error = 0;
  const std::vector<zusysq::DirectoryEntry> entries = zusysq::listOpenDirectory(folder, "*", &error);
  if (error != 0) {
    XlatorFailure failure(zuerr::codes::kResourceNotFound, kResourceNotFoundConstant, "zuxlator\\wbErrorsParser", 95);
    failure.errnoError(error).text("zuxlator", "get file info failed").text("path", nativeDir);
    failure.recordInto(status);
    return;
  }
  for (const zusysq::DirectoryEntry& entry : entries) {
    const std::string full = zusysq::entryPath(nativeDir, entry.name);
    // Comes before the type and extension tests, so an overlong entry of any kind ends the search
    // with an error, though descriptions in earlier entries have already been returned. The
    // longest name that passes has 255 bytes.
    if (full.size() >= kMaxPath || entry.name.size() >= kMaxName) {
      XlatorFailure failure(zuerr::codes::kResourceNotFound, kResourceNotFoundConstant,
                            "zuxlator\\wbErrorsParser", 95);
      failure.errnoError(ENAMETOOLONG).text("zuxlator", "get file info failed").text("path", nativeDir);
      failure.recordInto(status);
      return;
    }
    if (!entry.isRegular || !isExplanationFile(entry.name)) continue;
    parseNativeFile(full, code, description, status);
    // The first file that has the code wins, and a file that fails to parse stops the search
    // before later files are read.
    if (status.isError() || !description.empty()) return;
  }
}

}  // namespace

std::string languageDirectoryName(uint32_t lang, zuerr::Status& status) {
  static const char* const kNames[] = {"English", "French", "German", "Japanese", "Korean", "ChineseS"};
  if (lang < std::size(kNames)) return kNames[lang];
  XlatorFailure(zuerr::codes::kInvalidParameter, kInvalidParameterConstant, "zuxlator\\wbErrorsParser", 42)
      .text("wberrorsparser", "invalid language")
      .number("lang", static_cast<int32_t>(lang))
      .recordInto(status);
  return {};
}

void directoryLookup(const std::string& dir, int32_t code, std::string& description,
                     zuerr::Status& status) {
  description.clear();
  if (status.isError()) return;
  const std::string nativeDir = zusysq::nativePath(dir);
  // Noted before the open, so a directory that turns out to be missing is recorded as an input
  // too.
  TranslationInputs::noteRead(nativeDir);
  // One open serves the check and the listing.
  int error = 0;
  const zufile::Descriptor folder(openListing(dir, nativeDir, error));
  if (!folder) {
    openDirFailed(nativeDir, error, status);
    return;
  }
  // Listing and parsing build strings and vectors that may throw; catching here reports memory
  // exhaustion through status like the other failures.
  try {
    searchEntries(folder.get(), nativeDir, code, description, status);
  } catch (const std::bad_alloc&) {
    XlatorFailure(zuerr::codes::kMemoryFull, kMemoryFullConstant, "zuxlator\\zuxlator_internal", 35)
        .text("zuxlator", "failed to allocate memory")
        .recordInto(status);
  }
}

void errorsDirectoryLookup(const std::string& errorsDir, int32_t code, uint32_t lang,
                           std::string& description, zuerr::Status& status) {
  description.clear();
  // For language 3 this is errorsDir followed by "\Japanese". An invalid language yields an empty
  // name, and the check below returns before that path is used.
  const std::string languageDir = errorsDir + "\\" + languageDirectoryName(lang, status);
  if (status.isError()) return;
  directoryLookup(languageDir, code, description, status);
  // Falls back only when the language directory was searched without error and lacked the code. If
  // that directory cannot be opened, the error goes to the caller and errorsDir is not tried.
  if (!status.isError() && description.empty()) directoryLookup(errorsDir, code, description, status);
}

}  // namespace zuxlator
