// SPDX-License-Identifier: MIT
// Model names from the PCI ID database (pci.ids) through pciutils' libpci,
// for the devices the udev hardware database does not name: the names
// lspci prints.
#pragma once

#include <cstdint>
#include <string>

namespace zusys {

// The device name of vendor:device in pci.ids, "" when the database has
// none or cannot be read. The database is read once per process, at the
// first call; later calls only look up.
std::string pciDeviceName(uint16_t vendor, uint16_t device);

}  // namespace zusys
