#pragma once
// What a registration file declares for one product of one block.
#include <cstdint>
#include <map>
#include <vector>

namespace zuslid {

enum RegistrationCategory : uint32_t {
  kSamplexDevices = 0,
  kSystemAPIDevices = 1,
  kTraditionalDAQDevices = 2,
  kAnyCategory = 3,  // a query wildcard, never stored
};

// NameTable index meaning "no name".
inline constexpr uint32_t kNoName = 0xFFFFFFFFu;

struct RegistrationRecord {
  std::vector<uint32_t> namesToMatch;
  uint32_t specificDriver = kNoName;
  uint32_t iviClass = kNoName;
  uint32_t productName = kNoName;
  uint32_t driverName = kNoName;
  RegistrationCategory category = kSamplexDevices;
};

// Product number to its records, in the order they were parsed.
using Registrations = std::map<uint32_t, std::vector<RegistrationRecord>>;

}  // namespace zuslid
