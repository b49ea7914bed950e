// SPDX-License-Identifier: MIT
#pragma once
// What a registration file declares for one product of one block.
#include <cstdint>
#include <memory>
#include <utility>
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

// The names to match of one block, shared by every record of the block
// instead of copied into each; read-only once made.
class NameList {
 public:
  NameList() = default;
  explicit NameList(std::vector<uint32_t> names)
      : names_(std::make_shared<const std::vector<uint32_t>>(std::move(names))) {}

  const uint32_t* begin() const { return names_ ? names_->data() : nullptr; }
  const uint32_t* end() const { return names_ ? names_->data() + names_->size() : nullptr; }
  size_t size() const { return names_ ? names_->size() : 0; }
  bool empty() const { return size() == 0; }
  uint32_t operator[](size_t i) const { return (*names_)[i]; }

 private:
  std::shared_ptr<const std::vector<uint32_t>> names_;
};

struct RegistrationRecord {
  NameList namesToMatch;
  uint32_t specificDriver = kNoName;
  uint32_t iviClass = kNoName;
  uint32_t productName = kNoName;
  uint32_t driverName = kNoName;
  RegistrationCategory category = kSamplexDevices;
};

}  // namespace zuslid
