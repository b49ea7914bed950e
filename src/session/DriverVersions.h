// SPDX-License-Identifier: MIT
#pragma once
// The driver version texts of one open: each driver's version file is read
// once, however many of its devices the open lists.
#include <cstdint>
#include <string>
#include <unordered_map>

namespace zuslid {
class MirProductRegistration;
struct RegistrationRecord;
}  // namespace zuslid

namespace zuvarnok {

class DriverVersions {
 public:
  // The text of the record's driver's version file; "N/A" for a record
  // without a driver name or a file that cannot be read.
  const std::string& of(const zuslid::MirProductRegistration& store, const zuslid::RegistrationRecord& record);

 private:
  // By the driver name's index: names equal but for case share one.
  std::unordered_map<uint32_t, std::string> byDriverName_;
};

}  // namespace zuvarnok
