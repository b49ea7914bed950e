// SPDX-License-Identifier: MIT
// Something the watcher thread waits on: a descriptor that turns readable
// when there may be changes to report. A source that cannot hear some
// changes as they happen looks for them when asked (check).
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
  // Looks now, on the calling thread, for the changes the descriptor does
  // not tell of, and reports each; nothing when it tells of all. May run
  // on any thread, at the same time as drain.
  virtual void check(const Report& /*report*/) {}
  // Called on the watcher thread after another source reported changes
  // (the hardware settings may be among them).
  virtual void othersChanged() {}
};

}  // namespace zusys
