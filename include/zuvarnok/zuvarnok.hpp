// SPDX-License-Identifier: MIT
// zuvarnok/zuvarnok.hpp: C++17 over the C functions of zuVarnok.h, header only.
//
//   zuvarnok::Session session = zuvarnok::Session::installed("exampleDmm");
//   for (const zuvarnok::Device& device : session.devices())
//     std::cout << device.name() << ' ' << device.resourceName() << '\n';
//
// Failures throw zuvarnok::Error with the status code, its name and the
// library's description of that failure. Texts come back whole (the size
// protocol is handled here); a number the library reports as unknown
// (0xFFFFFFFF) and a driver version that is not set come back empty.
#ifndef ZUVARNOK_ZUVARNOK_HPP
#define ZUVARNOK_ZUVARNOK_HPP

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "zuVarnok.h"

namespace zuvarnok {

inline constexpr const char* kVersion = ZUVARNOK_VERSION;

enum class Attribute : ViInt32 {
  DeviceName = ZUVARNOK_ATTR_DEVICE_NAME,
  ModelName = ZUVARNOK_ATTR_MODEL_NAME,
  SerialNumber = ZUVARNOK_ATTR_SERIAL_NUMBER,
  IviClass = ZUVARNOK_ATTR_IVI_CLASS,
  SpecificDriver = ZUVARNOK_ATTR_SPECIFIC_DRIVER,
  DeviceGuid = ZUVARNOK_ATTR_DEVICE_GUID,
  DriverVersion = ZUVARNOK_ATTR_DRIVER_VERSION,
  Slot = ZUVARNOK_ATTR_SLOT,
  Chassis = ZUVARNOK_ATTR_CHASSIS,
  Bus = ZUVARNOK_ATTR_BUS,
  Socket = ZUVARNOK_ATTR_SOCKET,
  ProductId = ZUVARNOK_ATTR_PRODUCT_ID,
  DeviceNumber = ZUVARNOK_ATTR_DEVICE_NUMBER,
  ServiceValue1 = ZUVARNOK_ATTR_SERVICE_VALUE_1,
  ServiceValue2 = ZUVARNOK_ATTR_SERVICE_VALUE_2,
  Function = ZUVARNOK_ATTR_FUNCTION,
};

// Every status code of the library with its name: the one list the lister's
// explain and bash completion and the Python binding's Status take their
// names from (tests check the C header's codes and Python against it).
struct StatusEntry {
  ViStatus code;
  const char* name;
};
inline constexpr StatusEntry kStatusNames[] = {
    {ZUVARNOK_SUCCESS, "SUCCESS"},
    {ZUVARNOK_ERROR_INVALID_SESSION, "INVALID_SESSION"},
    {ZUVARNOK_ERROR_NULL_HANDLE, "NULL_HANDLE"},
    {ZUVARNOK_ERROR_INDEX_OUT_OF_RANGE, "INDEX_OUT_OF_RANGE"},
    {ZUVARNOK_ERROR_ATTRIBUTE_NOT_FOUND, "ATTRIBUTE_NOT_FOUND"},
    {ZUVARNOK_ERROR_DRIVER_VERSION_NOT_SET, "DRIVER_VERSION_NOT_SET"},
    {ZUVARNOK_ERROR_NULL_OUTPUT, "NULL_OUTPUT"},
    {ZUVARNOK_ERROR_NULL_DRIVER, "NULL_DRIVER"},
    {ZUVARNOK_ERROR_WRONG_ATTRIBUTE_TYPE, "WRONG_ATTRIBUTE_TYPE"},
    {ZUVARNOK_ERROR_DEVICE_NOT_REGISTERED, "DEVICE_NOT_REGISTERED"},
    {ZUVARNOK_ERROR_DEVICE_NOT_FOUND, "DEVICE_NOT_FOUND"},
    {ZUVARNOK_ERROR_NO_REGISTRATION_FILES, "NO_REGISTRATION_FILES"},
    {ZUVARNOK_ERROR_REGISTRATION_FILE_UNREADABLE, "REGISTRATION_FILE_UNREADABLE"},
    {ZUVARNOK_ERROR_MEMORY_FULL, "MEMORY_FULL"},
    {ZUVARNOK_ERROR_SOFTWARE_FAULT, "SOFTWARE_FAULT"},
    {ZUVARNOK_ERROR_INVALID_PARAMETER, "INVALID_PARAMETER"},
    {ZUVARNOK_ERROR_RESOURCE_NOT_FOUND, "RESOURCE_NOT_FOUND"},
    {ZUVARNOK_ERROR_REGISTRATION_SYNTAX, "REGISTRATION_SYNTAX"},
    {ZUVARNOK_ERROR_REGISTRATION_INVALID_CHARACTER, "REGISTRATION_INVALID_CHARACTER"},
    {ZUVARNOK_ERROR_DRIVER_VERSION_FILE_MISSING, "DRIVER_VERSION_FILE_MISSING"},
    {ZUVARNOK_ERROR_TRADITIONAL_DAQ, "TRADITIONAL_DAQ"},
    {ZUVARNOK_WARNING_NUMBERING_FULL, "NUMBERING_FULL"},
};

// The name of a status code ("DEVICE_NOT_FOUND"), "" for a code without one.
inline const char* statusName(ViStatus code) {
  for (const StatusEntry& entry : kStatusNames) {
    if (entry.code == code) return entry.name;
  }
  return "";
}

// A failed call: the status code, its name, the function that failed and
// the library's description of the failure (UTF-8; empty when the library
// could not give the description of this very failure).
class Error : public std::runtime_error {
 public:
  Error(ViStatus code, std::string operation, std::string description)
      : std::runtime_error(message(code, operation, description)),
        code_(code),
        operation_(std::move(operation)),
        description_(std::move(description)) {}

  ViStatus code() const noexcept { return code_; }
  const char* name() const noexcept { return statusName(code_); }
  const std::string& operation() const noexcept { return operation_; }
  const std::string& description() const noexcept { return description_; }

 private:
  static std::string message(ViStatus code, const std::string& operation, const std::string& description) {
    std::string text = operation + " failed with status " + std::to_string(code);
    if (*statusName(code) != '\0') text += std::string(" (") + statusName(code) + ")";
    if (!description.empty()) text += ": " + description;
    return text;
  }

  ViStatus code_;
  std::string operation_;
  std::string description_;
};

namespace detail {

// Descriptions arrive in the code page of English, 1252; this turns them
// into UTF-8. 0x80 to 0x9F are the code page's own; the rest is Latin-1.
inline std::string utf8FromCp1252(const std::string& text) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const char16_t point = byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
    if (point < 0x80) {
      out += static_cast<char>(point);
    } else if (point < 0x800) {
      out += static_cast<char>(0xC0 | (point >> 6));
      out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (point >> 12));
      out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (point & 0x3F));
    }
  }
  return out;
}

// The description without the blank lines it ends in.
inline std::string described(const char* text) {
  std::string out = utf8FromCp1252(text);
  out.erase(out.find_last_not_of(" \r\n") + 1);
  return out;
}

inline constexpr ViInt32 kErrorBufferSize = 8192;

// Calls a _Wirebench function, which describes its own failure at once and
// leaves the process's error store alone. call(size, buffer) returns the status.
// The library writes the buffer only when the call fails, so a successful
// call (every getter's usual case) pays neither a heap block nor filling it.
template <typename Call>
ViStatus checkedWirebench(const char* operation, Call call) {
  ViChar error[kErrorBufferSize];
  error[0] = '\0';
  const ViStatus status = call(kErrorBufferSize, error);
  error[kErrorBufferSize - 1] = '\0';
  if (status < 0) throw Error(status, operation, described(error));
  return status;
}

// A plain function without a _Wirebench twin: the store keeps the first
// failure of the process, so its description is this failure's only when
// the store was empty before the call.
template <typename Call>
ViStatus checkedPlain(const char* operation, Call call) {
  const bool storeEmpty = zuVarnok_GetExtendedErrorInfo(0, nullptr) == 0;
  const ViStatus status = call();
  if (status >= 0) return status;
  std::string description;
  const ViStatus needed = storeEmpty ? zuVarnok_GetExtendedErrorInfo(0, nullptr) : 0;
  if (needed > 0) {
    std::vector<ViChar> text(static_cast<size_t>(needed), '\0');
    if (zuVarnok_GetExtendedErrorInfo(needed, text.data()) == status) description = described(text.data());
  }
  throw Error(status, operation, description);
}

// The size protocol: get(size, buffer) returns 0 or the size needed. Most
// texts fit a small buffer and are read with one call; a longer one is read
// again at the size it needs.
template <typename Get>
std::string sizedText(const char* operation, Get get) {
  ViChar small[256];
  ViStatus needed = get(static_cast<ViInt32>(sizeof small), small);
  if (needed == 0) return std::string(small, std::strlen(small));
  for (int attempt = 0; attempt < 4 && needed > 0; ++attempt) {
    std::vector<ViChar> text(static_cast<size_t>(needed), '\0');
    const ViStatus result = get(needed, text.data());
    if (result == 0) return std::string(text.data(), std::strlen(text.data()));
    needed = result;
  }
  if (needed == 0) return {};
  throw Error(ZUVARNOK_ERROR_SOFTWARE_FAULT, operation, "the text kept changing its size");
}

inline constexpr ViInt32 kUnknownNumber = -1;  // 0xFFFFFFFF

}  // namespace detail

// The VISA resource name ("PXI2::13::INSTR") of the installed device named
// `device` (compared exactly, case included).
inline std::string resourceName(const std::string& driver, const std::string& device) {
  constexpr const char* kOperation = "zuVarnok_GetVISAResourceName";
  return detail::sizedText(kOperation, [&](ViInt32 size, ViChar* buffer) {
    return detail::checkedPlain(kOperation, [&] {
      return zuVarnok_GetVISAResourceName(driver.c_str(), device.c_str(), size, buffer);
    });
  });
}

class Session;

// One device of an open session, read on demand; valid while its session is open.
class Device {
 public:
  ViInt32 index() const noexcept { return index_; }

  // Any text or integer attribute as the C getters give it.
  std::string text(Attribute attribute) const {
    constexpr const char* kOperation = "zuVarnok_GetInstalledDeviceAttributeViString";
    return detail::sizedText(kOperation, [&](ViInt32 size, ViChar* buffer) {
      return detail::checkedWirebench(kOperation, [&](ViInt32 errorSize, ViChar* error) {
        return zuVarnok_GetInstalledDeviceAttributeViString_Wirebench(
            handle_, index_, static_cast<ViInt32>(attribute), size, buffer, errorSize, error);
      });
    });
  }
  ViInt32 integer(Attribute attribute) const {
    ViInt32 value = 0;
    detail::checkedWirebench("zuVarnok_GetInstalledDeviceAttributeViInt32", [&](ViInt32 size, ViChar* error) {
      return zuVarnok_GetInstalledDeviceAttributeViInt32_Wirebench(handle_, index_,
                                                                   static_cast<ViInt32>(attribute), &value,
                                                                   size, error);
    });
    return value;
  }
  // An integer attribute, empty when the library reports it as unknown.
  std::optional<ViInt32> number(Attribute attribute) const {
    const ViInt32 value = integer(attribute);
    if (value == detail::kUnknownNumber) return std::nullopt;
    return value;
  }

  std::string name() const { return text(Attribute::DeviceName); }
  std::string model() const { return text(Attribute::ModelName); }
  std::string serialNumber() const { return text(Attribute::SerialNumber); }
  std::string iviClass() const { return text(Attribute::IviClass); }
  std::string specificDriver() const { return text(Attribute::SpecificDriver); }
  std::string guid() const { return text(Attribute::DeviceGuid); }
  // The version file's text without the line end it usually ends in; empty
  // when the library reports the version as not set. text(DriverVersion)
  // gives the file's bytes as they are.
  std::optional<std::string> driverVersion() const {
    try {
      std::string version = text(Attribute::DriverVersion);
      version.erase(version.find_last_not_of("\r\n") + 1);
      return version;
    } catch (const Error& error) {
      if (error.code() == ZUVARNOK_ERROR_DRIVER_VERSION_NOT_SET) return std::nullopt;
      throw;
    }
  }
  std::optional<ViInt32> slot() const { return number(Attribute::Slot); }
  std::optional<ViInt32> chassis() const { return number(Attribute::Chassis); }
  std::optional<ViInt32> bus() const { return number(Attribute::Bus); }
  std::optional<ViInt32> socket() const { return number(Attribute::Socket); }
  std::optional<ViInt32> deviceNumber() const { return number(Attribute::DeviceNumber); }
  std::optional<ViInt32> function() const { return number(Attribute::Function); }
  std::optional<ViInt32> serviceValue1() const { return number(Attribute::ServiceValue1); }
  std::optional<ViInt32> serviceValue2() const { return number(Attribute::ServiceValue2); }
  // Unsigned, so every product number shows as the registration file writes it.
  uint32_t productId() const { return static_cast<uint32_t>(integer(Attribute::ProductId)); }

  std::string resourceName() const { return zuvarnok::resourceName(driver_, name()); }

 private:
  friend class Session;
  Device(ViSession handle, ViInt32 index, std::string driver)
      : handle_(handle), index_(index), driver_(std::move(driver)) {}

  ViSession handle_;
  ViInt32 index_;
  std::string driver_;
};

// An open device-list session, closed when it goes out of scope.
class Session {
 public:
  enum class Kind { Installed, Supported };

  static Session installed(const std::string& driver) { return Session(Kind::Installed, driver); }
  static Session supported(const std::string& driver) { return Session(Kind::Supported, driver); }

  Session(Kind kind, std::string driver) : kind_(kind), driver_(std::move(driver)) {
    const bool installedKind = kind == Kind::Installed;
    detail::checkedWirebench(installedKind ? "zuVarnok_OpenInstalledDevicesSession"
                                           : "zuVarnok_OpenSupportedDevicesSession",
                             [&](ViInt32 size, ViChar* error) {
                               return installedKind ? zuVarnok_OpenInstalledDevicesSession_Wirebench(
                                                          driver_.c_str(), &handle_, &count_, size, error)
                                                    : zuVarnok_OpenSupportedDevicesSession_Wirebench(
                                                          driver_.c_str(), &handle_, &count_, size, error);
                             });
    // Handle 0: the library refused to register the session; nothing to close.
    open_ = handle_ != 0;
  }
  Session(Session&& other) noexcept
      : kind_(other.kind_),
        driver_(std::move(other.driver_)),
        handle_(other.handle_),
        count_(other.count_),
        open_(std::exchange(other.open_, false)) {}
  Session& operator=(Session&& other) noexcept {
    if (this != &other) {
      closeQuietly();
      kind_ = other.kind_;
      driver_ = std::move(other.driver_);
      handle_ = other.handle_;
      count_ = other.count_;
      open_ = std::exchange(other.open_, false);
    }
    return *this;
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  // Closes quietly; call close() to see a failure.
  ~Session() { closeQuietly(); }

  Kind kind() const noexcept { return kind_; }
  const std::string& driver() const noexcept { return driver_; }
  ViSession handle() const noexcept { return handle_; }
  bool isOpen() const noexcept { return open_; }
  ViInt32 size() const noexcept { return count_; }

  // A device reads through its session's handle, so a temporary session
  // (closed at the end of the full expression, before a loop over its
  // devices runs) may not hand out devices: keep the session in a variable.
  Device device(ViInt32 index) const& { return Device(handle_, index, driver_); }
  Device device(ViInt32 index) const&& = delete;
  std::vector<Device> devices() const& {
    std::vector<Device> all;
    for (ViInt32 index = 0; index < count_; ++index) all.push_back(device(index));
    return all;
  }
  std::vector<Device> devices() const&& = delete;

  // Whether the devices listed are still the ones installed.
  bool configurationCurrent() const {
    ViBoolean current = 0;
    detail::checkedPlain("zuVarnok_IsConfigurationCurrent",
                         [&] { return zuVarnok_IsConfigurationCurrent(handle_, &current); });
    return current != 0;
  }

  void close() {
    if (!std::exchange(open_, false)) return;
    detail::checkedWirebench("zuVarnok_CloseInstalledDevicesSession", [&](ViInt32 size, ViChar* error) {
      return zuVarnok_CloseInstalledDevicesSession_Wirebench(handle_, size, error);
    });
  }

 private:
  void closeQuietly() noexcept {
    // The _Wirebench close keeps a failure out of the process's error store.
    if (std::exchange(open_, false)) zuVarnok_CloseInstalledDevicesSession_Wirebench(handle_, 0, nullptr);
  }

  Kind kind_;
  std::string driver_;
  ViSession handle_ = 0;
  ViInt32 count_ = 0;
  bool open_ = false;
};

}  // namespace zuvarnok

#endif  // ZUVARNOK_ZUVARNOK_HPP
