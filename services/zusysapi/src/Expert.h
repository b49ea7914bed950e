// SPDX-License-Identifier: MIT
// An expert the service offers, as enumerateExperts hands it out.
#pragma once

#include <optional>
#include <string>

#include "ComObject.h"

namespace zusys {

class Expert final : public ComObject<ImxSysExpert> {
public:
  // failure: what getExpertName returns instead of the name, if anything.
  Expert(std::u16string name, std::optional<ZuSysResult> failure);
  ZuSysResult getExpertName(char16_t** out) override;

private:
  const std::u16string name_;
  const std::optional<ZuSysResult> failure_;
};

}  // namespace zusys
