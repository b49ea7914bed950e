// SPDX-License-Identifier: MIT
// Something the watcher thread waits on: a descriptor that turns readable
// when there may be changes to report.
#pragma once

#include <cstdint>
#include <functional>

namespace zusys {

class ChangeSource {
public:
  // change: one of kZuSysChange*.
  using Report = std::function<void(uint32_t change)>;

  virtual ~ChangeSource() = default;
  // -1 when the source could not be set up; the watcher then leaves it out.
  virtual int descriptor() const = 0;
  // Reads what is pending on the descriptor without blocking and reports
  // each change found.
  virtual void drain(const Report& report) = 0;
};

}  // namespace zusys
