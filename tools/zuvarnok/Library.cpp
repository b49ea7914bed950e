/*
 * Wraps the library's C calls so that a negative status becomes a LibraryFailure and texts come
 * back as std::string. check does the conversion and asks extendedText for a description, while
 * sizedText runs the size query and the read for the text getters. Session holds the handle from
 * its constructor until close or the destructor, and its readers pass that handle on with an index
 * and an attribute. Two exports are looked up at run time through optionalExport, and their
 * callers manage without them when they are absent.
 */
#include "Library.h"

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <utility>

namespace zucli {

namespace {

// Exports that older builds of the library lack: looked up at run time so
// the lister works with and without them.
template <typename Function>
Function optionalExport(const char* name) {
  // Searches what the process has already loaded. A missing name gives null, so callers test the
  // pointer before using it.
  return reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
}

// Descriptions end in blank lines; the lister prints its own line break.
std::string trimmedEnd(std::string text) {
  // For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole text
  // is erased.
  text.erase(text.find_last_not_of(" \t\r\n") + 1);
  return text;
}

using ExtendedErrorInfo = decltype(&zuVarnok_GetExtendedErrorInfo);
using WirebenchText = decltype(&zuVarnok_GetInstalledDeviceAttributeViString_Wirebench);

// The stored description, but only when it is the one of this failure: the
// store keeps the first failure of the process.
std::string extendedText(ViStatus code) {
  static const auto describe = optionalExport<ExtendedErrorInfo>("zuVarnok_GetExtendedErrorInfo");
  if (describe == nullptr) return {};
  // A result of zero or below skips the loop and leaves the failure without a description.
  ViStatus needed = describe(0, nullptr);
  // A positive result is a size, so a description that outgrew the buffer is tried again with the
  // new one, three times at most.
  for (int attempt = 0; attempt < 3 && needed > 0; ++attempt) {
    std::string text(static_cast<size_t>(needed), '\0');
    const ViStatus result = describe(needed, text.data());
    if (result <= 0) {
      // A finished read returns the status of the stored failure, which tells whether the text
      // belongs to this one.
      if (result != code) return {};
      return trimmedEnd(text.c_str());
    }
    needed = result;
  }
  return {};
}

void check(ViStatus status, const char* operation) {
  // Positive values pass, because the text getters return the needed size that way.
  if (status < 0) throw LibraryFailure(operation, status, extendedText(status));
}

// The size protocol: ask with no buffer for the size, then read. Get(size,
// buffer) returns 0 or the size needed and throws on failure.
template <typename Get>
std::string sizedText(Get get) {
  // get throws on a negative status, so the value cast to size_t below is not negative.
  ViStatus needed = get(0, nullptr);
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string text(static_cast<size_t>(needed), '\0');
    const ViStatus result = get(needed, text.data());
    if (result == 0) {
      // Cuts the string at its first NUL, dropping the terminator and unused space.
      text.resize(std::strlen(text.c_str()));
      return text;
    }
    needed = result;
  }
  // This is not a LibraryFailure, so handlers for that type do not catch it.
  throw std::runtime_error("a text output kept changing its size");
}

}  // namespace

// The base class is built first, so operation is still intact for the message when it is moved
// into the member afterwards.
LibraryFailure::LibraryFailure(std::string operation, ViStatus code, std::string text)
    : std::runtime_error(operation + " failed with status " + std::to_string(code)),
      operation_(std::move(operation)),
      code_(code),
      text_(std::move(text)) {}

const char* statusName(ViStatus code) {
  struct Entry {
    ViStatus code;
    const char* name;
  };
  static constexpr std::array<Entry, 21> kNames{{
      {ZUVARNOK_ERROR_INVALID_SESSION, "invalid session"},
      {ZUVARNOK_ERROR_NULL_HANDLE, "null handle"},
      {ZUVARNOK_ERROR_INDEX_OUT_OF_RANGE, "index out of range"},
      {ZUVARNOK_ERROR_ATTRIBUTE_NOT_FOUND, "attribute not found"},
      {ZUVARNOK_ERROR_DRIVER_VERSION_NOT_SET, "driver version not set"},
      {ZUVARNOK_ERROR_NULL_OUTPUT, "null output"},
      {ZUVARNOK_ERROR_NULL_DRIVER, "null driver"},
      {ZUVARNOK_ERROR_WRONG_ATTRIBUTE_TYPE, "wrong attribute type"},
      {ZUVARNOK_ERROR_DEVICE_NOT_REGISTERED, "device not registered"},
      {ZUVARNOK_ERROR_DEVICE_NOT_FOUND, "device not found"},
      {ZUVARNOK_ERROR_NO_REGISTRATION_FILES, "no registration files"},
      {ZUVARNOK_ERROR_REGISTRATION_FILE_UNREADABLE, "registration file unreadable"},
      {ZUVARNOK_ERROR_MEMORY_FULL, "memory full"},
      {ZUVARNOK_ERROR_SOFTWARE_FAULT, "software fault"},
      {ZUVARNOK_ERROR_INVALID_PARAMETER, "invalid parameter"},
      {ZUVARNOK_ERROR_RESOURCE_NOT_FOUND, "resource not found"},
      {ZUVARNOK_ERROR_REGISTRATION_SYNTAX, "registration file syntax error"},
      {ZUVARNOK_ERROR_REGISTRATION_INVALID_CHARACTER, "invalid character in registration file"},
      {ZUVARNOK_ERROR_DRIVER_VERSION_FILE_MISSING, "driver version file missing"},
      {ZUVARNOK_ERROR_TRADITIONAL_DAQ, "traditional DAQ failure"},
      {ZUVARNOK_SUCCESS, "success"},
  }};
  // An unknown code gives an empty string and not null, so callers can print the result directly.
  for (const Entry& entry : kNames) {
    if (entry.code == code) return entry.name;
  }
  return "";
}

Session::Session(SessionKind kind, const std::string& driver) {
  if (kind == SessionKind::kInstalled) {
    check(zuVarnok_OpenInstalledDevicesSession(driver.c_str(), &handle_, &count_),
          "zuVarnok_OpenInstalledDevicesSession");
  } else {
    check(zuVarnok_OpenSupportedDevicesSession(driver.c_str(), &handle_, &count_),
          "zuVarnok_OpenSupportedDevicesSession");
  }
  // Set only after a successful open. If check throws, the constructor has not finished and the
  // destructor does not run.
  open_ = true;
}

Session::~Session() {
  // The status is not passed to check, because an exception leaving a destructor would end the
  // program.
  if (open_) zuVarnok_CloseInstalledDevicesSession(handle_);
}

void Session::close() {
  if (!open_) return;
  // Cleared before the call, so that the destructor does not close the same handle again when
  // check throws.
  open_ = false;
  check(zuVarnok_CloseInstalledDevicesSession(handle_), "zuVarnok_CloseInstalledDevicesSession");
}

ViInt32 Session::readInt(ViInt32 index, ViInt32 attribute) const {
  ViInt32 value = 0;
  check(zuVarnok_GetInstalledDeviceAttributeViInt32(handle_, index, attribute, &value),
        "zuVarnok_GetInstalledDeviceAttributeViInt32");
  return value;
}

std::string Session::readText(ViInt32 index, ViInt32 attribute) const {
  return sizedText([&](ViInt32 size, ViChar* buffer) {
    const ViStatus status =
        zuVarnok_GetInstalledDeviceAttributeViString(handle_, index, attribute, size, buffer);
    check(status, "zuVarnok_GetInstalledDeviceAttributeViString");
    return status;
  });
}

std::optional<std::string> Session::readDriverVersion(ViInt32 index) const {
  // The _Wirebench getter describes its failure at once and leaves the
  // process's error store alone, so an expected "not set" does not hide the
  // description of a later failure.
  static const auto wirebench =
      optionalExport<WirebenchText>("zuVarnok_GetInstalledDeviceAttributeViString_Wirebench");
  try {
    // Without the export the ordinary getter serves, and its failure is described through
    // extendedText.
    if (wirebench == nullptr) return readText(index, ZUVARNOK_ATTR_DRIVER_VERSION);
    return sizedText([&](ViInt32 size, ViChar* buffer) {
      std::array<ViChar, 4096> error{};
      const ViStatus status =
          wirebench(handle_, index, ZUVARNOK_ATTR_DRIVER_VERSION, size, buffer,
                    static_cast<ViInt32>(error.size()), error.data());
      // Guarantees a terminator, so that reading the description stops within the array.
      error.back() = '\0';
      if (status < 0) {
        // Leaves through sizedText and reaches the catch below, as a failure from readText does.
        throw LibraryFailure("zuVarnok_GetInstalledDeviceAttributeViString_Wirebench", status,
                             trimmedEnd(error.data()));
      }
      return status;
    });
  } catch (const LibraryFailure& failure) {
    // Only this status means an absent version; other failures go on to the caller.
    if (failure.code() == ZUVARNOK_ERROR_DRIVER_VERSION_NOT_SET) return std::nullopt;
    throw;
  }
}

bool Session::isConfigurationCurrent() const {
  ViBoolean current = 0;
  check(zuVarnok_IsConfigurationCurrent(handle_, &current), "zuVarnok_IsConfigurationCurrent");
  return current != 0;
}

std::string visaResourceName(const std::string& driver, const std::string& device) {
  return sizedText([&](ViInt32 size, ViChar* buffer) {
    const ViStatus status = zuVarnok_GetVISAResourceName(driver.c_str(), device.c_str(), size, buffer);
    check(status, "zuVarnok_GetVISAResourceName");
    return status;
  });
}

}  // namespace zucli
