// SPDX-License-Identifier: MIT
#include "PciNames.h"

#include <dlfcn.h>

extern "C" {
#include <pci/pci.h>
}

#include <csetjmp>
#include <mutex>

namespace zusys {

namespace {

// libpci is loaded at the first name looked up, not with the service: most
// processes never ask (no vendor configured, or udev names the device),
// and loading it and zlib cost every first open of a process.
constexpr const char* kLibpci = "libpci.so.3";
constexpr const char* kLibpciVersion = "LIBPCI_3.0";

struct Libpci {
  decltype(&::pci_alloc) alloc = nullptr;
  decltype(&::pci_lookup_name) lookupName = nullptr;

  bool load() {
    void* library = ::dlopen(kLibpci, RTLD_NOW | RTLD_LOCAL);  // kept for the process
    if (library == nullptr) return false;
    alloc = reinterpret_cast<decltype(alloc)>(::dlvsym(library, "pci_alloc", kLibpciVersion));
    lookupName = reinterpret_cast<decltype(lookupName)>(::dlvsym(library, "pci_lookup_name", kLibpciVersion));
    return alloc != nullptr && lookupName != nullptr;
  }
};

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
    const char* found = libpci_.lookupName(access_, name, sizeof name,
                                        PCI_LOOKUP_DEVICE | PCI_LOOKUP_NO_NUMBERS | PCI_LOOKUP_NO_HWDB, vendor,
                                        device);
    return found == nullptr ? std::string() : std::string(found);
  }

private:
  bool open() {
    if (!libpci_.load()) {
      broken_ = true;
      return false;
    }
    if (setjmp(fatal) == 0) access_ = libpci_.alloc();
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
  Libpci libpci_;
  pci_access* access_ = nullptr;  // kept for the process, like the database it holds
  bool broken_ = false;
};

}  // namespace

std::string pciDeviceName(uint16_t vendor, uint16_t device) {
  static PciIdDatabase database;
  return database.deviceName(vendor, device);
}

}  // namespace zusys
