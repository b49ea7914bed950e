// Hot-plug: a udev monitor for the pci and usb subsystems, which reports a
// configured vendor's device that is added or removed.
#pragma once

#include <filesystem>

#include "ChangeSource.h"
#include "UdevObjects.h"

namespace zusys {

class HardwareMonitor final : public ChangeSource {
public:
  // Listens to udev's events once the udev daemon runs (its database is
  // then complete when an event arrives), else to the kernel's.
  explicit HardwareMonitor(std::filesystem::path root);
  ~HardwareMonitor() override;

  int descriptor() const override;
  // hardware.ini is read for each event, so a vendor added to it counts at once.
  void drain(const Report& report) override;

private:
  const std::filesystem::path root_;
  UdevContext context_;
  UdevMonitor monitor_;
};

}  // namespace zusys
