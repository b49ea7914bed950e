// SPDX-License-Identifier: MIT
#include "platform/zuapal/StatusBridge.h"

#include <string>

#include "platform/zuapal/ContextLocation.h"
#include "zuerr/ContextWriter.h"

namespace nZUVARNOK100::nZUAPAL000 {

namespace {

// Copies a failure from one status record to the other, in either direction. The target's own
// precedence rule decides whether the code is taken, and the location follows only with it.
// Success carries nothing over.
std::string lastCharacters(const std::string& text, size_t count) {
  return text.size() > count ? text.substr(text.size() - count) : text;
}

}  // namespace

void bridgeIntoStatus(const tStatus& platform, zuerr::Status& status) {
  if (platform.code == 0) return;
  // A refused code must not leave its location beside another failure, and a short record has no
  // location to read.
  if (!zuerr::setCode(status, platform.code) || !platform.isFull()) return;
  zuerr::ContextWriter top = zuerr::ContextWriter::open(status);
  if (platform.file[0] != '\0') {
    top.addText("file", platform.file);
    top.addUnsigned("line", platform.line);
  }
  if (platform.component[0] != '\0') top.addText("component", platform.component);
}

void bridgeFromStatus(const zuerr::Status& status, tStatus& platform) {
  if (status.code == 0 || platform.isError()) return;
  const detail::ContextLocation location = detail::readLocation(status.contextText());
  // setCode keeps the first 9 characters, so the text is cut to its last 9 beforehand. Likewise, a
  // file cut to 100 never reaches setCode's ".." shortening.
  const std::string component = lastCharacters(location.component, kComponentCapacity);
  const std::string file = lastCharacters(location.file, kFileCapacity);
  setCode(platform, status.code, component.c_str(), file.c_str(), location.line);
}

}  // namespace nZUVARNOK100::nZUAPAL000
