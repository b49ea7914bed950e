// SPDX-License-Identifier: MIT
// A snapshot of found objects, handed out in order by next.
// Threads: next may run at once on any threads (one mutex).
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "ComObject.h"
#include "ComRef.h"

namespace zusys {

class Enumerator final : public ComObject<ImxSysEnumerator> {
public:
  // failure: from the (failAfter + 1)-th call on, next returns it and hands
  // out nothing.
  explicit Enumerator(std::vector<ComRef<ImxSysUnknown>> items,
                      std::optional<ZuSysResult> failure = std::nullopt, uint32_t failAfter = 0);

  ZuSysResult next(uint32_t count, ImxSysUnknown** objects, uint32_t* fetched) override;

private:
  std::mutex mutex_;
  const std::vector<ComRef<ImxSysUnknown>> items_;
  size_t position_ = 0;
  const std::optional<ZuSysResult> failure_;
  const uint32_t failAfter_;
  uint32_t calls_ = 0;
};

}  // namespace zusys
