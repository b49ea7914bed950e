// SPDX-License-Identifier: MIT
// zusysapi.h: interface of the system configuration service libzusysapi.so.
//
// The service hands out reference-counted objects with IUnknown semantics:
// every object received through an out pointer carries one reference that the
// receiver gives back with Release. Wide texts are 0-terminated UTF-16,
// allocated with malloc and freed by the receiver with free.
//
// Load the library at run time and look up zusysInstantiateFramework3; the
// header declares nothing that needs linking.
#ifndef ZUSYSAPI_H
#define ZUSYSAPI_H

#include <cstdint>

// Result codes: 0 success, 1 success with nothing more, negative failure.
using ZuSysResult = int32_t;

inline constexpr ZuSysResult kZuSysOk = 0;
inline constexpr ZuSysResult kZuSysNothingMore = 1;
inline constexpr ZuSysResult kZuSysNoInterface = static_cast<int32_t>(0x80004002u);
inline constexpr ZuSysResult kZuSysNullPointer = static_cast<int32_t>(0x80004003u);
inline constexpr ZuSysResult kZuSysFail = static_cast<int32_t>(0x80004005u);
inline constexpr ZuSysResult kZuSysOutOfMemory = static_cast<int32_t>(0x8007000Eu);
inline constexpr ZuSysResult kZuSysInvalidArgument = static_cast<int32_t>(0x80070057u);
// The object does not have the requested property.
inline constexpr ZuSysResult kZuSysPropertyAbsent = static_cast<int32_t>(0x80040371u);
// The property exists but holds another kind of value than the getter reads.
inline constexpr ZuSysResult kZuSysPropertyTypeMismatch = static_cast<int32_t>(0x80040372u);
// A directory or file the service reads exists but cannot be listed or read
// (permissions, a file where a directory should be, a link loop, no
// descriptor left, an I/O error): the answer would be incomplete, so none
// is given. ImxSysFramework::getLastFailure tells which place and why.
inline constexpr ZuSysResult kZuSysPlaceUnreadable = static_cast<int32_t>(0x80040373u);
// An operating-system call of the service failed (a thread that cannot
// start, no descriptor left for its watches): 0x80041000 with the errno in
// the low 12 bits.
inline constexpr ZuSysResult kZuSysSystemErrorBase = static_cast<int32_t>(0x80041000u);
constexpr ZuSysResult zuSysSystemError(int error) {
  return static_cast<int32_t>(0x80041000u | (static_cast<uint32_t>(error) & 0xFFFu));
}
// The errno of a zuSysSystemError result, 0 for any other result.
constexpr int zuSysErrnoOf(ZuSysResult result) {
  return (static_cast<uint32_t>(result) & 0xFFFFF000u) == 0x80041000u ? static_cast<int>(result & 0xFFF) : 0;
}

// Interface identifiers and device identifiers: 16 bytes in the usual
// three-fields-and-eight-bytes layout.
struct ZuSysGuid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];

  friend constexpr bool operator==(const ZuSysGuid& a, const ZuSysGuid& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.data4[i] != b.data4[i]) return false;
    return true;
  }
};
static_assert(sizeof(ZuSysGuid) == 16);

// Property identifiers, with the key a description file gives each and the
// getter that reads it. Int32 and UInt32 properties can be filter conditions.
inline constexpr uint32_t kZuSysPropIsDevice = 0x1001000;        // is_device, UInt32
inline constexpr uint32_t kZuSysPropBusType = 0x1002000;         // bus_type, UInt32
inline constexpr uint32_t kZuSysPropProductNumber = 0x1005000;   // product_number, UInt32
inline constexpr uint32_t kZuSysPropModel = 0x1006000;           // model, String
inline constexpr uint32_t kZuSysPropSerialNumber = 0x1007000;    // serial_number, String
inline constexpr uint32_t kZuSysPropChassis = 0x100A000;         // chassis, String
inline constexpr uint32_t kZuSysPropSlot = 0x100B000;            // slot, Int32
inline constexpr uint32_t kZuSysPropBusNumber = 0x1018000;       // bus_number, UInt32
inline constexpr uint32_t kZuSysPropSocketNumber = 0x1019000;    // socket_number, UInt32
inline constexpr uint32_t kZuSysPropFunctionNumber = 0x101A000;  // function_number, UInt32
inline constexpr uint32_t kZuSysPropName = 0x101D000;            // name, String
inline constexpr uint32_t kZuSysPropAlias = 0x101F000;           // alias, String
inline constexpr uint32_t kZuSysPropDeviceGuid = 0x1022000;      // guid, Guid
inline constexpr uint32_t kZuSysPropIsPresent = 0x1024000;       // present, Int32
inline constexpr uint32_t kZuSysPropExtraValue1 = 0x1030000;     // extra_value_1, Int32
inline constexpr uint32_t kZuSysPropExtraValue2 = 0x1031000;     // extra_value_2, Int32
inline constexpr uint32_t kZuSysPropProductId = 0x103E000;       // product_id, UInt32
// Of USB devices: the ids the device reports, and 1 when one of its
// interfaces is of the USB Test and Measurement Class (USBTMC), else 0.
inline constexpr uint32_t kZuSysPropUsbVendorId = 0x1040000;     // usb_vendor_id, UInt32
inline constexpr uint32_t kZuSysPropUsbProductId = 0x1041000;    // usb_product_id, UInt32
inline constexpr uint32_t kZuSysPropUsbTmc = 0x1042000;          // usb_tmc, UInt32

// Bus type (kZuSysPropBusType) of PXI devices, which have a slot, a chassis
// and bus, socket and function numbers; bus types 8 and 10 have a slot only.
// Every PCI and PCI Express device the hardware expert finds is of type 1.
inline constexpr uint32_t kZuSysBusPxi = 1;
// Bus type of USB devices: no slot, chassis or PCI location.
inline constexpr uint32_t kZuSysBusUsb = 2;

// Arguments of zusysInstantiateFramework3 and findResources.
inline constexpr uint32_t kZuSysVersionMajor = 1;
inline constexpr uint32_t kZuSysVersionMinor = 0;
inline constexpr uint32_t kZuSysLocalFramework = 2;
// A local framework that starts watching for changes only when first asked
// (ImxSysChangeCheck::checkForChanges): until then it sets up no watch and
// no thread, and remembers what its first searches saw, so that the first
// check reports every change made since. Its handlers hear nothing before.
inline constexpr uint32_t kZuSysLocalFrameworkWatchedOnDemand = 3;
inline constexpr uint32_t kZuSysFindAll = 2;

// First argument of onConfigurationChanged.
inline constexpr uint32_t kZuSysChangeAdded = 1;     // a description file or a device appeared
inline constexpr uint32_t kZuSysChangeModified = 2;  // a description file or hardware setting was written
inline constexpr uint32_t kZuSysChangeRemoved = 3;   // a description file or a device went away
// The description directory itself changed, or the hardware monitor lost
// events (its socket overran) and read the devices again.
inline constexpr uint32_t kZuSysChangeRescanned = 4;

class ImxSysUnknown {
public:
  // The standard IUnknown identifier.
  static constexpr ZuSysGuid kIid{0x00000000, 0x0000, 0x0000,
                                  {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

  // On success *out holds the object with one added reference; otherwise
  // *out is null and the result is kZuSysNoInterface (kZuSysNullPointer for
  // a null out).
  virtual ZuSysResult QueryInterface(const ZuSysGuid& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

protected:
  ~ImxSysUnknown() = default;  // objects go away through Release only
};

class ImxSysFilter : public ImxSysUnknown {
public:
  static constexpr ZuSysGuid kIid{0x6A1D0B55, 0x3E0C, 0x4B7E,
                                  {0x9F, 0x21, 0x50, 0x8C, 0x1D, 0x77, 0x02, 0xA1}};

  // Only resources whose numeric property equals value pass; a resource
  // without the property does not. Setting a property again replaces it.
  virtual ZuSysResult setFilterProperty(uint32_t property, uint32_t value) = 0;

protected:
  ~ImxSysFilter() = default;
};

class ImxSysEnumerator : public ImxSysUnknown {
public:
  static constexpr ZuSysGuid kIid{0x2F8E4C10, 0x7B51, 0x4D3A,
                                  {0x8E, 0x06, 0xC4, 0x12, 0x5B, 0x9A, 0x3D, 0xE2}};

  // Hands out up to count objects into objects[0..count) and their number in
  // *fetched (which may be null when count is 1). Returns kZuSysOk when count
  // objects were handed out, kZuSysNothingMore when fewer. The objects are
  // ImxSysResource (from findResources) or ImxSysExpert (from
  // enumerateExperts); each is a single-inheritance object, so static_cast
  // to that interface is valid, and so is QueryInterface.
  virtual ZuSysResult next(uint32_t count, ImxSysUnknown** objects, uint32_t* fetched) = 0;

protected:
  ~ImxSysEnumerator() = default;
};

class ImxSysResource : public ImxSysUnknown {
public:
  static constexpr ZuSysGuid kIid{0x91C4E0A7, 0x5D2B, 0x4F68,
                                  {0xB3, 0x4A, 0x0E, 0x6F, 0x21, 0xC8, 0x95, 0x3B}};

  // Each getter writes *out only when it returns kZuSysOk (a string out is
  // set to null otherwise). kZuSysPropertyAbsent: the resource does not have
  // the property; kZuSysPropertyTypeMismatch: it is read with another getter.
  virtual ZuSysResult getInt32Property(uint32_t property, int32_t* out) = 0;
  virtual ZuSysResult getUInt32Property(uint32_t property, uint32_t* out) = 0;
  virtual ZuSysResult getGuidProperty(uint32_t property, ZuSysGuid* out) = 0;
  // *out: malloc'd UTF-16 text, freed by the caller with free.
  virtual ZuSysResult getStringProperty(uint32_t property, char16_t** out) = 0;

protected:
  ~ImxSysResource() = default;
};

class ImxSysExpert : public ImxSysUnknown {
public:
  static constexpr ZuSysGuid kIid{0x4B07D3E9, 0x1C86, 0x4A25,
                                  {0xA7, 0x5E, 0x93, 0x0D, 0x48, 0xB2, 0x6C, 0x1F}};

  // *out: malloc'd UTF-16 text, freed by the caller with free.
  virtual ZuSysResult getExpertName(char16_t** out) = 0;

protected:
  ~ImxSysExpert() = default;
};

class ImxSysNotificationHandler : public ImxSysUnknown {
public:
  static constexpr ZuSysGuid kIid{0x3C565452, 0xF242, 0x4F35,
                                  {0xA4, 0xAD, 0x22, 0xAC, 0x69, 0xBD, 0x82, 0x1B}};

  // Called on the service's watcher thread, or on the thread of an
  // ImxSysChangeCheck::checkForChanges call, with no lock of the service
  // held. change: one of kZuSysChange*; sequence counts the framework's
  // notifications from 1; reserved is 0.
  virtual ZuSysResult onConfigurationChanged(uint32_t change, uint32_t sequence,
                                             uint32_t reserved) = 0;

protected:
  ~ImxSysNotificationHandler() = default;
};

class ImxSysFramework : public ImxSysUnknown {
public:
  static constexpr ZuSysGuid kIid{0xD5E2A8F3, 0x6B19, 0x4C07,
                                  {0x82, 0xF4, 0x3A, 0x5C, 0x0B, 0x91, 0xE7, 0x64}};

  // scope: "//localhost/" followed by comma-separated expert names (any
  // case); no names means every expert. mode: kZuSysFindAll. filter may be
  // null. *out lists the matching resources: the description files' in file
  // order, then the hardware's (PCI by address, then USB by port). Right
  // after an enumerateExperts of the same thread (within a second), the
  // description files are as that call listed them, so that the experts
  // and the resources of one search agree.
  virtual ZuSysResult findResources(const char16_t* scope, uint32_t mode, ImxSysFilter* filter,
                                    ImxSysEnumerator** out) = 0;
  // filter: "" (or null) for every expert, else comma-separated names.
  virtual ZuSysResult enumerateExperts(const char16_t* filter, ImxSysEnumerator** out) = 0;
  virtual ZuSysResult createFilter(ImxSysFilter** out) = 0;
  // The framework keeps a reference to handler until it is destroyed and
  // calls it after every change of the description files, of the hardware
  // settings and of the configured vendors' devices. filter: "" (or
  // null); flags: 0. The last Release of the framework waits for a running
  // call of a handler, so it must not hold a lock that the handler takes.
  virtual ZuSysResult registerNotificationHandler(const char16_t* filter,
                                                  ImxSysNotificationHandler* handler,
                                                  uint32_t flags) = 0;
  // After an operation returned kZuSysPlaceUnreadable: the place (*path,
  // malloc'd UTF-16 freed by the caller with free) and the errno of the
  // last such failure of the service. kZuSysPropertyAbsent when it met none.
  virtual ZuSysResult getLastFailure(char16_t** path, int32_t* error) = 0;

protected:
  ~ImxSysFramework() = default;
};

// Asked of the framework with QueryInterface. Where the service cannot hear
// a kind of change as it happens (no udev events for the hardware, no
// inotify for the description files), it looks for such changes when this
// is called, and calls the registered handlers for each one found on the
// calling thread before it returns; where it hears everything, the call
// does nothing. Looks are shared by every caller: one made less than
// kZuSysCheckGapMs after the last one is skipped, so a call costs a look
// at most once per gap however many threads or sessions ask. A framework
// watched on demand starts watching at its first call, and that call
// reports (on the calling thread) every change since its first search.
inline constexpr int kZuSysCheckGapMs = 2;

class ImxSysChangeCheck : public ImxSysUnknown {
public:
  static constexpr ZuSysGuid kIid{0x7E3B9C41, 0x2A6D, 0x4F18,
                                  {0x9C, 0x55, 0x1B, 0x7A, 0xE0, 0x34, 0xD2, 0x86}};

  // kZuSysOk, also when nothing needed a look; a failure (kZuSysOutOfMemory,
  // kZuSysPlaceUnreadable, ...) means that changes may have gone unseen.
  virtual ZuSysResult checkForChanges() = 0;
  // As checkForChanges, but a framework watched on demand that does not
  // watch yet only looks, now, for what changed since its searches, and
  // still does not watch: for a caller about to search again, whose search
  // tells no more than such a look.
  virtual ZuSysResult lookForChanges() = 0;
  // As lookForChanges, for a caller that will not search next: a framework
  // watched on demand that does not watch yet compares the statuses of the
  // settings and description files with those its last listing saw, and
  // lists the files again (as lookForChanges) only when they differ, or
  // when that listing could not trust a status (a file written lately).
  virtual ZuSysResult glanceForChanges() = 0;

protected:
  ~ImxSysChangeCheck() = default;
};

// Called as (kZuSysVersionMajor, kZuSysVersionMinor, kZuSysLocalFramework
// or kZuSysLocalFrameworkWatchedOnDemand, experts, &framework); experts:
// expert names joined by commas (may be null).
// On success *out holds a framework with one reference; on failure *out is null.
#if defined(ZUSYSAPI_BUILDING)
#define ZUSYSAPI_EXPORT __attribute__((visibility("default")))
#else
#define ZUSYSAPI_EXPORT
#endif
extern "C" ZUSYSAPI_EXPORT ZuSysResult zusysInstantiateFramework3(uint32_t versionMajor,
                                                                  uint32_t versionMinor,
                                                                  uint32_t kind,
                                                                  const char16_t* experts,
                                                                  ImxSysFramework** out);
using ZuSysInstantiateFramework3Fn = ZuSysResult (*)(uint32_t, uint32_t, uint32_t,
                                                     const char16_t*, ImxSysFramework**);

#endif
