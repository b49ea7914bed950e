// SPDX-License-Identifier: MIT
#pragma once
// Internal: the lister's one way into the services' own code. Its doctor
// and its hardware command read, parse and scan what the services do with
// the services' readers, parsers and scan, handed over as plain data, so
// that they judge a file or a device exactly as the service does and
// include no header of a service. Not installed, and with no promise of
// compatibility: the lister is built together with the services. The
// library's own facts come through its lister interface
// (api/ListerInterface.h) instead.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zuvarnok::diagnosis {

// Why a file cannot be used: it cannot be read (line 0, unread set) or the
// parser refused a line of it, with the message the service traces.
struct FileFault {
  int line = 0;
  std::string message;
  bool unread = false;
  int error = 0;  // the errno of a file that is there but could not be opened or read
};

// --- The system configuration service's description files

struct DescriptionFileCheck {
  std::string path;
  bool regular = false;  // false: not a regular file (or gone), so the service skips it
  int gone = 0;          // the errno of a file gone since the listing (or a dangling link)
  std::optional<FileFault> fault;   // regular, but the service skips it
  std::optional<uint32_t> product;  // usable and listed: the product it is listed with
  std::string name;                 // listed: its name (UTF-8), "" without one
};

struct DescriptionDirectory {
  std::string path;
  std::vector<DescriptionFileCheck> files;  // in the service's order
};

// The description directory below root and each of its files as the
// service lists, reads and parses them; nullopt without the directory. A
// directory on the way that is there but cannot be listed throws
// zufile::UnreadablePlace, as in the service.
std::optional<DescriptionDirectory> checkDescriptionFiles(const std::string& root);

// --- The hardware expert's settings files and its survey of this machine

enum class SettingsFile { kHardware, kChassis, kAliases };

struct SettingsFileCheck {
  SettingsFile file = SettingsFile::kHardware;
  std::string path;  // where it is, or where it would be
  bool present = false;
  std::optional<FileFault> fault;  // set: present but not usable
  std::string consequence;         // of a missing or faulty one, "no hardware devices are listed"
};

// hardware.ini, chassis.ini and aliases.ini below root, in that order,
// each as the expert finds and parses it.
std::vector<SettingsFileCheck> checkHardwareSettings(const std::string& root);

// How the hardware monitor learns that devices came or went.
struct HardwareListening {
  bool hearsEvents = false;
  std::string where;  // the file or facility that decided it
  std::string why;    // why events are not heard; "" when they are
  int checkGapMs = 0;             // the shortest time between two looks at the devices
  int fingerprintIntervalMs = 0;  // how often waiting handlers' look is taken without events
};

HardwareListening hardwareListening();

struct SurveyedDevice {
  std::string label;  // "PCI function 0000:04:00.0 (1c2d:7357)"
  bool usb = false;
  std::string vendor;          // "1c2d": the vendor or, when it counts, the subsystem vendor
  uint32_t productNumber = 0;  // as listed, or as listed once `vendor` is configured
  std::string name;            // listed: its default name, made unique
  std::string alias;           // listed: its alias, "" without one
};

// A chassis.ini slot whose bridge or bus this machine does not have.
struct AbsentChassisSlot {
  int32_t chassis = 0, slot = 0;
  int line = 0;
  std::optional<uint32_t> bus;  // the bus it names; nullopt: it names a bridge
};

// An alias that no device of this machine carries.
struct UnmatchedAlias {
  std::string alias;
  int line = 0;
  std::string device;                          // the device as aliases.ini names it
  std::optional<std::string> presentUnlisted;  // the label of the matching device of a vendor not configured
};

// An alias equal to the default name of another listed device.
struct AliasCollision {
  std::string alias;
  int line = 0;
  std::string aliased;    // the device it names, as aliases.ini writes it
  std::string renamed;    // the label of the renamed device
  std::string renamedTo;  // the name it is listed with
};

struct HardwareSurvey {
  bool usable = false;  // false: hardware.ini is faulty, nothing is listed
  std::map<std::string, int> aliasLines;  // each alias's line in aliases.ini
  std::vector<SurveyedDevice> listed;     // by the configured vendors, as the expert lists them
  std::vector<SurveyedDevice> unlisted;   // every other vendor's, once for each vendor that would list it
  std::vector<AbsentChassisSlot> absentChassisSlots;
  std::vector<UnmatchedAlias> unmatchedAliases;
  std::vector<AliasCollision> aliasCollisions;
};

// What the hardware expert makes of this machine under root's settings.
HardwareSurvey surveyHardware(const std::string& root);

// --- The machine's devices as the service reads them

struct HardwareDevice {
  bool usb = false;
  std::string address;  // PCI "0000:03:00.0", USB port "1-1.2"
  uint16_t vendor = 0, device = 0;  // USB: idVendor, idProduct
  std::optional<uint16_t> subsystemVendor, subsystemDevice;  // PCI only
  uint32_t classCode = 0;  // PCI: class and subclass (0x0604); USB: bDeviceClass
  std::optional<std::string> model;
  bool listed = false;  // the hardware expert offers it: a configured vendor's, not a bridge
  std::optional<uint32_t> productId;  // nothing for a bridge, which is never a device
};

struct HardwareDevices {
  std::vector<HardwareDevice> devices;  // PCI by address, then USB by port in natural order
  bool vendorsConfigured = false;       // hardware.ini names a vendor
};

// The configured vendors' devices (hardware.ini below root; none without
// it), or every vendor's.
HardwareDevices scanHardware(const std::string& root, bool everyVendor);

// For each GUID text ("{...}"), the address of the configured vendor's PCI
// function or USB device the service gave that GUID; nullopt for none, for
// a text that is no GUID or the zero GUID. Reads the hardware only when
// one is a GUID and hardware.ini is usable.
std::vector<std::optional<std::string>> hardwareAddresses(const std::string& root,
                                                          const std::vector<std::string>& guids);

// --- The configuration query library's description of traditional DAQ devices

// A key of a device section: present with its value, left out, or one the
// file makes fail (failCode).
struct DaqSetting {
  bool present = false;
  int32_t failCode = 0;
  uint32_t value = 0;  // number keys only
};

struct DaqDevice {
  int line = 0;  // of its section header
  DaqSetting deviceNumber, productType, model, selected;
};

struct DaqDescription {
  std::string path;
  bool exists = false;
  int error = 0;            // the errno of a file that is there but cannot be read
  bool placeFault = false;  // it could not be opened or read for `error` (not for what it is)
  std::string problem;      // why a file that exists could not be read
  std::optional<FileFault> fault;  // read, but the library's parser refused a line
  std::vector<DaqDevice> devices;  // parsed
};

// system/zuicfq32/devices.ini of the root, read and parsed as the library does.
DaqDescription readDaqDescription();

}  // namespace zuvarnok::diagnosis
