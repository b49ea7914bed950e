// SPDX-License-Identifier: MIT
#include "zuxlator/TranslationInputs.h"

#include <cerrno>

#include "platform/FileStatus.h"
#include "platform/StandardPaths.h"

namespace zuxlator {

namespace {

thread_local TranslationInputs* recorder = nullptr;

int statusOf(const std::string& path, struct stat& info) {
  info = {};
  return ::stat(path.c_str(), &info) == 0 ? 0 : errno;
}

}  // namespace

TranslationInputs::TranslationInputs() {
  if (recorder != nullptr) return;
  // Both first: when one cannot be had, no destructor runs, and a recorder
  // set already would be left pointing at freed memory.
  root_ = zusysq::rootDirectory();
  temp_ = zusysq::nativePath("c:\\temp");
  recorder = this;
  recording_ = true;
}

TranslationInputs::~TranslationInputs() {
  if (recording_) recorder = nullptr;
}

void TranslationInputs::noteRead(const std::string& nativePath) {
  if (recorder != nullptr) recorder->note(nativePath);
}

void TranslationInputs::noteOpaque() {
  if (recorder != nullptr) recorder->opaque_ = true;
}

void TranslationInputs::note(const std::string& path) {
  // The path, then each directory above it: up to the root when it lies
  // below it, else up to the top.
  std::string at = path;
  while (!at.empty()) {
    bool known = false;
    for (const Input& input : inputs_) known = known || input.path == at;
    if (!known) {
      Input input{at, 0, {}, nullptr};
      input.error = statusOf(at, input.info);
      if (input.error == 0 && S_ISDIR(input.info.st_mode) && !zufile::settled(input.info)) {
        input.young = zusysq::YoungDirectory::list(at, input.info);
      }
      inputs_.push_back(std::move(input));
    }
    if (at == root_) break;
    const size_t slash = at.find_last_of('/');
    if (slash == std::string::npos || slash == 0) break;
    at.resize(slash);
  }
}

bool TranslationInputs::finish() {
  if (!recording_) return false;
  recorder = nullptr;
  recording_ = false;
  if (opaque_) return false;
  for (const Input& input : inputs_) {
    if (input.error == 0 && !input.young && !zufile::settled(input.info)) return false;
  }
  return true;
}

bool TranslationInputs::unchanged() const {
  if (opaque_ || zusysq::rootDirectory() != root_ || zusysq::nativePath("c:\\temp") != temp_) return false;
  for (const Input& input : inputs_) {
    struct stat info {};
    const int error = statusOf(input.path, info);
    if (error != input.error || (error == 0 && !zufile::sameStatus(info, input.info))) return false;
    if (input.young && !input.young->sameNames(input.path)) return false;
  }
  return true;
}

}  // namespace zuxlator
