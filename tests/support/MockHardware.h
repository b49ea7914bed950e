// SPDX-License-Identifier: MIT
#pragma once
// Mocked hardware for a test: umockdev's test bed, which fakes sysfs, the
// device properties and uevents for this process. The process must run with
// umockdev's preload library (ctest sets it for the tests that need it).
// The uevents queue up in a datagram socket that holds ten, so a test sends
// at most nine before the receiver has read them.
#include <gtest/gtest.h>
#include <umockdev.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

namespace zutest {

// Whether umockdev's preload library is in this process.
inline bool umockdevPreloaded() {
  const char* preload = std::getenv("LD_PRELOAD");
  return preload != nullptr && std::string_view(preload).find("libumockdev-preload") != std::string_view::npos;
}

// For a fixture's SetUp: without the preload library the test bed fakes
// nothing. ctest always sets it (and ZU_TEST_UMOCKDEV), so there a missing
// preload fails; a program started by hand without it skips.
#define ZU_REQUIRE_UMOCKDEV()                                                           \
  do {                                                                                  \
    if (!::zutest::umockdevPreloaded()) {                                               \
      if (std::getenv("ZU_TEST_UMOCKDEV") != nullptr)                                   \
        FAIL() << "umockdev's preload library is not in LD_PRELOAD";                    \
      GTEST_SKIP() << "needs umockdev: run through ctest or under umockdev-wrapper";    \
    }                                                                                   \
  } while (false)

inline std::string hex4(uint16_t id) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", id);
  return text;
}

struct MockPci {
  MockPci(std::string path, uint16_t vendor, uint16_t device, uint16_t subsystemVendor = 0,
          uint16_t subsystemDevice = 0, std::string model = "", uint32_t pciClass = 0)
      : path(std::move(path)), vendor(vendor), device(device), subsystemVendor(subsystemVendor),
        subsystemDevice(subsystemDevice), model(std::move(model)), pciClass(pciClass) {}

  std::string path;  // below /sys/devices: "pci0000:00/0000:00:1c.0/0000:03:00.0"
  uint16_t vendor;
  uint16_t device;
  uint16_t subsystemVendor;
  uint16_t subsystemDevice;
  std::string model;  // ID_MODEL_FROM_DATABASE, left out when empty
  uint32_t pciClass;  // class, 0x060400 for a bridge; left out when 0
};

struct MockUsb {
  MockUsb(std::string path, uint16_t vendor, uint16_t product, std::string serial = "",
          std::string productText = "", std::string model = "", uint16_t release = 0x0100)
      : path(std::move(path)), vendor(vendor), product(product), serial(std::move(serial)),
        productText(std::move(productText)), model(std::move(model)), release(release) {}

  std::string path;  // below /sys/devices; the last component is the port: ".../usb1/1-2"
  uint16_t vendor;
  uint16_t product;
  std::string serial;       // left out when empty
  std::string productText;  // left out when empty
  std::string model;        // ID_MODEL_FROM_DATABASE, left out when empty
  uint16_t release;
};

class MockHardware {
 public:
  MockHardware() : testbed_(umockdev_testbed_new()) {}
  ~MockHardware() { g_object_unref(testbed_); }
  MockHardware(const MockHardware&) = delete;
  MockHardware& operator=(const MockHardware&) = delete;

  // Each returns the device's syspath ("/sys/devices/...").
  std::string add(const MockPci& pci) {
    const std::string address = pci.path.substr(pci.path.rfind('/') + 1);
    std::string record = "P: /devices/" + pci.path + "\nE: SUBSYSTEM=pci\n";
    record += "E: PCI_ID=" + upper(hex4(pci.vendor) + ":" + hex4(pci.device)) + "\n";
    record += "E: PCI_SUBSYS_ID=" + upper(hex4(pci.subsystemVendor) + ":" + hex4(pci.subsystemDevice)) + "\n";
    record += "E: PCI_SLOT_NAME=" + address + "\n";
    if (!pci.model.empty()) record += "E: ID_MODEL_FROM_DATABASE=" + pci.model + "\n";
    record += "A: vendor=0x" + hex4(pci.vendor) + "\\n\nA: device=0x" + hex4(pci.device) + "\\n\n";
    record += "A: subsystem_vendor=0x" + hex4(pci.subsystemVendor) + "\\n\n";
    record += "A: subsystem_device=0x" + hex4(pci.subsystemDevice) + "\\n\n";
    if (pci.pciClass != 0) {
      char code[32], property[16];
      std::snprintf(code, sizeof code, "%06x", pci.pciClass);
      std::snprintf(property, sizeof property, "%X", pci.pciClass);  // as udev writes PCI_CLASS
      record += "A: class=0x" + std::string(code) + "\\n\nE: PCI_CLASS=" + property + "\n";
    }
    return addRecord(record, pci.path);
  }

  std::string add(const MockUsb& usb) {
    std::string record = "P: /devices/" + usb.path + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n";
    record += "E: PRODUCT=" + trimmedHex(usb.vendor) + "/" + trimmedHex(usb.product) + "/" +
              trimmedHex(usb.release) + "\n";
    if (!usb.model.empty()) record += "E: ID_MODEL_FROM_DATABASE=" + usb.model + "\n";
    record += "A: idVendor=" + hex4(usb.vendor) + "\\n\nA: idProduct=" + hex4(usb.product) + "\\n\n";
    record += "A: bcdDevice=" + hex4(usb.release) + "\\n\n";
    if (!usb.serial.empty()) record += attribute("serial", usb.serial);
    if (!usb.productText.empty()) record += attribute("product", usb.productText);
    return addRecord(record, usb.path);
  }

  // One USB interface below a device ("1-2:1.0" below MockUsb::path): of
  // subsystem usb, but no device. Vendor-specific unless told otherwise;
  // class fe subclass 03 is USBTMC.
  std::string addUsbInterface(const std::string& devicePath, const std::string& name,
                              uint8_t interfaceClass = 0xff, uint8_t subclass = 0) {
    const std::string path = devicePath + "/" + name;
    char classes[96];
    std::snprintf(classes, sizeof classes, "A: bInterfaceClass=%02x\\n\nA: bInterfaceSubClass=%02x\\n\n",
                  interfaceClass, subclass);
    return addRecord("P: /devices/" + path + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n" + classes,
                     path);
  }

  // /sys/bus/pci/slots/<name>/address, as the kernel's hot-plug drivers make it.
  void addPhysicalSlot(const std::string& name, const std::string& address) const {
    const std::filesystem::path dir = sysDir() / "bus" / "pci" / "slots" / name;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "address") << address << "\n";
  }

  // Removes a sysfs attribute file, as if the device were going away.
  void removeAttribute(const std::string& syspath, const std::string& attribute) const {
    std::filesystem::remove(rootDir() / syspath.substr(1) / attribute);
  }

  // Adding a device sends its "add" event; removing one sends nothing, so
  // unplug sends "remove" while the device is still there, as the kernel
  // tells of a device it is taking away.
  void uevent(const std::string& syspath, const char* action) {
    umockdev_testbed_uevent(testbed_, syspath.c_str(), action);
  }
  void remove(const std::string& syspath) { umockdev_testbed_remove_device(testbed_, syspath.c_str()); }
  void unplug(const std::string& syspath) {
    uevent(syspath, "remove");
    remove(syspath);
  }

  // A PCI function that appears in sysfs without an event, as in a
  // container where the monitor hears nothing; its syspath.
  std::string addWithoutEvent(const MockPci& pci) const {
    namespace fs = std::filesystem;
    const fs::path dir = sysDir() / "devices" / pci.path;
    fs::create_directories(dir);
    const auto file = [&](const char* name, uint32_t value, const char* format) {
      char text[32];
      std::snprintf(text, sizeof text, format, value);
      std::ofstream(dir / name) << text << "\n";
    };
    file("vendor", pci.vendor, "0x%04x");
    file("device", pci.device, "0x%04x");
    file("subsystem_vendor", pci.subsystemVendor, "0x%04x");
    file("subsystem_device", pci.subsystemDevice, "0x%04x");
    if (pci.pciClass != 0) file("class", pci.pciClass, "0x%06x");
    return linkIntoBus("pci", pci.path);
  }
  // A USB device likewise.
  std::string addWithoutEvent(const MockUsb& usb) const {
    const std::filesystem::path dir = sysDir() / "devices" / usb.path;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "idVendor") << hex4(usb.vendor) << "\n";
    std::ofstream(dir / "idProduct") << hex4(usb.product) << "\n";
    return linkIntoBus("usb", usb.path);
  }
  // Takes a PCI function or USB device away without an event.
  void removeWithoutEvent(const std::string& syspath) const {
    namespace fs = std::filesystem;
    const std::string name = syspath.substr(syspath.rfind('/') + 1);
    fs::remove(sysDir() / "bus/pci/devices" / name);
    fs::remove(sysDir() / "bus/usb/devices" / name);
    fs::remove_all(rootDir() / syspath.substr(1));
  }

  // The device's entry in /sys/bus/<bus>/devices and its subsystem link;
  // its syspath.
  std::string linkIntoBus(const char* bus, const std::string& path) const {
    namespace fs = std::filesystem;
    const fs::path dir = sysDir() / "devices" / path;
    const fs::path busDir = sysDir() / "bus" / bus;
    fs::create_directories(busDir / "devices");
    fs::create_symlink(fs::relative(busDir, dir), dir / "subsystem");
    fs::create_symlink(fs::relative(dir, busDir / "devices"), busDir / "devices" / path.substr(path.rfind('/') + 1));
    return "/sys/devices/" + path;
  }

  std::filesystem::path rootDir() const {
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    std::filesystem::path path(root);
    g_free(root);
    return path;
  }
  std::filesystem::path sysDir() const { return rootDir() / "sys"; }

 private:
  static std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }
  // A text attribute with its line end; bytes beyond ASCII, which may not
  // be UTF-8, as umockdev's binary form.
  static std::string attribute(const std::string& name, const std::string& value) {
    bool ascii = true;
    for (unsigned char c : value) ascii = ascii && c < 0x80;
    if (ascii) return "A: " + name + "=" + value + "\\n\n";
    std::string hex;
    char digits[4];
    for (unsigned char c : value + "\n") {
      std::snprintf(digits, sizeof digits, "%02x", c);
      hex += digits;
    }
    return "H: " + name + "=" + hex + "\n";
  }
  static std::string trimmedHex(uint16_t id) {
    char text[8];
    std::snprintf(text, sizeof text, "%x", id);
    return text;
  }
  std::string addRecord(const std::string& record, const std::string& path) {
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed_, record.c_str(), &error)) {
      ADD_FAILURE() << "umockdev refused " << path << ": " << (error ? error->message : "?");
      if (error) g_error_free(error);
    }
    return "/sys/devices/" + path;
  }

  UMockdevTestbed* testbed_;
};

}  // namespace zutest
