// SPDX-License-Identifier: MIT
#include "PciNames.h"

extern "C" {
#include <pci/pci.h>
}

#include <csetjmp>
#include <mutex>

namespace zusys {

namespace {

// libpci ends the process on a fatal error (out of memory, say) unless its
// error handler does not return: it jumps back here instead, and the
// database is not used again.
std::jmp_buf fatal;

// The GNU form: libpci's handler type carries it, and clang checks it.
__attribute__((noreturn)) void onFatal(char*, ...) { std::longjmp(fatal, 1); }
void quietly(char*, ...) {}

class PciIdDatabase {
public:
  std::string deviceName(uint16_t vendor, uint16_t device) {
    const std::lock_guard lock(mutex_);
    if (broken_) return {};
    if (access_ == nullptr && !open()) return {};
    char name[256];
    if (setjmp(fatal) != 0) {
      broken_ = true;
      return {};
    }
    // Not the udev hardware database: the expert asked it already.
    const char* found = pci_lookup_name(access_, name, sizeof name,
                                        PCI_LOOKUP_DEVICE | PCI_LOOKUP_NO_NUMBERS | PCI_LOOKUP_NO_HWDB, vendor,
                                        device);
    return found == nullptr ? std::string() : std::string(found);
  }

private:
  bool open() {
    if (setjmp(fatal) == 0) access_ = pci_alloc();
    if (access_ == nullptr) {
      broken_ = true;
      return false;
    }
    access_->error = onFatal;
    access_->warning = quietly;
    access_->debug = quietly;
    return true;
  }

  std::mutex mutex_;
  pci_access* access_ = nullptr;  // kept for the process, like the database it holds
  bool broken_ = false;
};

}  // namespace

std::string pciDeviceName(uint16_t vendor, uint16_t device) {
  static PciIdDatabase database;
  return database.deviceName(vendor, device);
}

}  // namespace zusys
