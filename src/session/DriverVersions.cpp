// SPDX-License-Identifier: MIT
#include "session/DriverVersions.h"

#include "platform/BasicString.h"
#include "session/DeviceRecord.h"
#include "session/DriverVersionFile.h"
#include "zuerr/CheckedStatus.h"
#include "zuerr/Codes.h"
#include "zuslid/MirProductRegistration.h"

namespace zuvarnok {

// Gives the version text for a record's driver, reading the file at the first request and
// answering later ones from byDriverName_. An "N/A" result is kept like any other, so a missing
// file is not looked for again. The returned reference outlasts later insertions, because an
// unordered_map does not move its elements when it grows and nothing here erases one.
const std::string& DriverVersions::of(const zuslid::MirProductRegistration& store,
                                      const zuslid::RegistrationRecord& record) {
  static const std::string notAvailable = kNotAvailableText;
  if (record.driverName == zuslid::kNoName) return notAvailable;
  const auto found = byDriverName_.find(record.driverName);
  if (found != byDriverName_.end()) return found->second;
  const std::string driverName(store.getName(record.driverName, zuerr::CheckedStatus()));
  zuhtl::BasicString version;
  // A separate status, so that a plainly missing file ends as "N/A" and only the two codes below
  // are merged into the checked one.
  zuerr::Status own;
  readDriverVersion(driverName.c_str(), version, own);
  // Out of memory, or a file that is there but cannot be read, is no
  // missing version file.
  if (own.code == zuerr::codes::kMemoryFull || own.code == zuerr::codes::kResourceNotFound) {
    zuerr::merge(zuerr::CheckedStatus(), own);
  }
  const std::string text = own.isError() ? std::string(kNotAvailableText) : std::string(version.view());
  return byDriverName_.emplace(record.driverName, text).first->second;
}

}  // namespace zuvarnok
