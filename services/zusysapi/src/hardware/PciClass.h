// SPDX-License-Identifier: MIT
// PCI class codes, as sysfs ("0x060400") and udev's PCI_CLASS ("60400")
// write them.
#pragma once

#include <string_view>

namespace zusys {

// Whether the class is 0604: a PCI-to-PCI bridge or a port of a PCI
// Express switch. Such a function only leads to devices, whoever made it
// (a card's own switch carries the card maker's subsystem ids), so it is
// never a device of the expert.
bool isPciBridgeClass(std::string_view classCode);

}  // namespace zusys
