// SPDX-License-Identifier: MIT
#include "SysfsDevices.h"

#include <dirent.h>

#include <memory>
#include <string_view>

#include "PciAddress.h"
#include "PciClass.h"
#include "TextFile.h"

namespace zusys {

namespace fs = std::filesystem;

namespace {

// An unreadable file gives "", the same as an empty first line. Without a line end, find_first_of
// returns npos and substr keeps the whole text.
std::string firstLine(const fs::path& file) {
  std::string why;
  const auto text = readWholeFile(file, why);
  if (!text) return {};
  return text->substr(0, text->find_first_of("\r\n"));
}

std::optional<uint16_t> hexId(const fs::path& file) { return parseHexId(firstLine(file)); }

DeviceEntry readEntry(bool usb, const fs::path& entry, uint64_t inode) {
  DeviceEntry found;
  found.inode = inode;
  found.usb = usb;
  // A USB interface ("1-2:1.0") has no idVendor, and is left out before.
  const auto vendor = hexId(entry / (usb ? "idVendor" : "vendor"));
  // The entry goes back with readable still false, which makes readBus read it again at the next
  // look instead of reusing it.
  if (!vendor) return found;
  found.vendor = *vendor;
  if (!usb) {
    // A function without a readable subsystem vendor gets 0 and still counts as readable; only the
    // vendor id decides that.
    found.subsystemVendor = hexId(entry / "subsystem_vendor").value_or(0);
    found.bridge = isPciBridgeClass(firstLine(entry / "class"));
  }
  found.readable = true;
  return found;
}

}  // namespace

void forEachEntry(const fs::path& dir, const std::function<void(const std::string& name, uint64_t inode)>& visit) {
  // A directory that cannot be opened leaves listing null: the loop does not run, and unique_ptr
  // does not call closedir on null.
  std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(dir.c_str()), &::closedir);
  while (listing) {
    const dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name != "." && name != "..") visit(name, entry->d_ino);
  }
}

void SysfsDevices::readBus(const char* bus, DeviceSnapshot& snapshot) const {
  const bool usb = std::string_view(bus) == "usb";
  const fs::path dir = fs::path("/sys/bus") / bus / "devices";
  forEachEntry(dir, [&](const std::string& name, uint64_t inode) {
    if (usb && name.find(':') != std::string::npos) return;
    // The bus name in front keeps PCI and USB entries apart in the one snapshot, as in "pci
    // 0000:03:0d.1" and "usb 1-2".
    const std::string key = std::string(bus) + " " + name;
    const auto known = known_.find(key);
    // Another device at the same place has another inode; ids that could
    // not be read yet (a device being added) are tried again.
    if (known != known_.end() && known->second.inode == inode && known->second.readable)
      snapshot.emplace(key, known->second);
    else
      snapshot.emplace(key, readEntry(usb, dir / name, inode));
  });
}

DeviceSnapshot SysfsDevices::read() {
  DeviceSnapshot snapshot;
  readBus("pci", snapshot);
  readBus("usb", snapshot);
  // Replaced only after both buses are read, because readBus compares with the former look.
  // Entries that are gone are forgotten here, so known_ does not grow with devices that come and
  // go. No lock guards known_, so calls to read() must not overlap.
  known_ = snapshot;
  return snapshot;
}

}  // namespace zusys
