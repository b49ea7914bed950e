// SPDX-License-Identifier: MIT
// The doctor's checks of the two services, bound by the library's own loader:
// present where the library looks (beside libzuVarnok.so, then in its
// private folder beside it, then by the loader's rules), loadable, with the
// entry points the library takes; then an installed-devices open through them.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "api/ListerInterface.h"
#include "diagnosis/Doctor.h"
#include "diagnosis/RegistrationFiles.h"
#include "platform/zudynlib/ModulePath.h"
#include "zuvarnok/zuvarnok.hpp"

namespace zucli {

namespace {

using zuvarnok::inside::Service;

// Asks the library to bind each of the two services and reports the outcome, then tries a real
// installed-devices session. The registrations of the chosen driver are read first, because they
// decide whether a service that cannot be loaded is an error or just a note. The trial session
// runs while ScratchCache redirects the cache directory through an environment variable, so the
// whole process sees the change until the session is over.
struct ServiceName {
  Service service;
  const char* file;
  const char* what;
};

const ServiceName kSystemConfiguration{Service::kSystemConfiguration, "libzusysapi.so", "system configuration service"};
const ServiceName kConfigurationQuery{Service::kConfigurationQuery, "libzuicfq32.so", "configuration query library"};

// Asks the dynamic linker which file holds one of the library's own functions, which gives the
// copy this process really uses. If dladdr fails, the bare name is returned and directoryOf turns
// it into ".".
std::string libraryFile() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&zuVarnok_OpenInstalledDevicesSession), &info) == 0 ||
      info.dli_fname == nullptr) {
    return "libzuVarnok.so";
  }
  return info.dli_fname;
}

std::string directoryOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? "." : file.substr(0, slash);
}

// needed: false when no registration lists a device this service finds.
void checkService(const ServiceName& service, bool needed, Findings& findings) {
  const std::string library = libraryFile();
  const std::string directory = directoryOf(library);
  const zuvarnok::inside::ServiceState state = zuVarnokInternal_ListerInterface()->bindService(service.service);
  // A path with a slash means the file was found at a known place; a bare name means the loader's
  // own search found it, which the ok message then says.
  const bool isBeside = state.file.find('/') != std::string::npos;
  const std::string& where = state.file;
  if (!state.loaded) {
    const std::string reason = state.loaderReason.empty() ? "no reason given" : state.loaderReason;
    const std::string what = std::string("the ") + service.what + " cannot be loaded: " + reason;
    const std::string todo = std::string("install ") + service.file + " beside " + library + " or in " + directory +
                             "/" + zudynlib::kPrivateModuleDirectory;
    // The same failure is an error or a note depending on need; the text and the remedy do not
    // change.
    if (needed) {
      findings.error(where, what, todo);
    } else {
      findings.note(where, what + " (no registration lists a device it finds)", todo);
    }
    return;
  }
  std::string missing;
  for (const std::string& entry : state.missingEntryPoints) missing += (missing.empty() ? "" : ", ") + entry;
  if (!missing.empty()) {
    findings.error(where, std::string("the ") + service.what + " lacks " + missing,
                   "install the one that comes with " + library);
  } else {
    findings.ok(where, std::string("the ") + service.what + " loads" +
                           (isBeside ? "" : " (found by the loader, not beside " + library + ")"));
  }
}

// The device numbers of the trial open go to a directory of its own,
// removed afterwards, so that the open makes nothing below the root.
class ScratchCache {
 public:
  // If mkdtemp fails, path_ stays empty and the variable is left as it was, so the trial open uses
  // the usual cache directory.
  ScratchCache() {
    const char* before = std::getenv("ZUVARNOK_CACHE_DIR");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    if (before != nullptr) before_ = before;
    const char* temp = std::getenv("TMPDIR");
    // A TMPDIR that is unset, empty or relative is passed over in favour of /tmp. mkdtemp replaces
    // the six X in place, so pattern holds the real name afterwards.
    std::string pattern = std::string(temp != nullptr && *temp == '/' ? temp : "/tmp") + "/zuvarnok-doctor-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
      ::setenv("ZUVARNOK_CACHE_DIR", path_.c_str(), 1);
    }
  }
  // Puts the environment back before the directory goes, so the variable never names a removed
  // directory. The error_code overload keeps a failed removal from throwing out of a destructor.
  ~ScratchCache() {
    if (before_) {
      ::setenv("ZUVARNOK_CACHE_DIR", before_->c_str(), 1);
    } else {
      ::unsetenv("ZUVARNOK_CACHE_DIR");
    }
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  // A copy would restore the variable and remove the directory a second time.
  ScratchCache(const ScratchCache&) = delete;
  ScratchCache& operator=(const ScratchCache&) = delete;

 private:
  // Empty when the variable was not set, which differs from set to an empty value: the first is
  // undone with unsetenv, the second with setenv.
  std::optional<std::string> before_;
  std::string path_;
};

void checkInstalledOpen(const std::string& driver, Findings& findings) {
  const std::string label = driver.empty() ? std::string("every driver") : "driver " + driver;
  try {
    // Must be declared before the session: locals are destroyed in reverse order, so the directory
    // outlives the session, also when the open throws.
    const ScratchCache scratch;
    zuvarnok::Session session = zuvarnok::Session::installed(driver);
    const ViInt32 count = session.size();
    session.close();
    findings.ok(libraryFile(), "an installed-devices session of " + label + " lists " + std::to_string(count) +
                                   (count == 1 ? " device" : " devices"));
  } catch (const zuvarnok::Error& error) {
    std::string reason = error.description();
    // Keeps the first line only, and then drops its full stop: "Not found.\nMore" becomes "Not
    // found". Without a line break, find gives npos and substr keeps everything.
    reason = reason.substr(0, reason.find('\n'));
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    findings.error(libraryFile(),
                   "an installed-devices session of " + label + " fails with status " + std::to_string(error.code()) +
                       (*error.name() ? std::string(" ") + error.name() : std::string()) +
                       (reason.empty() ? std::string() : ": " + reason),
                   "run 'zuvarnok installed " + (driver.empty() ? std::string("\"\"") : driver) +
                       "' for the whole description");
  }
}

}  // namespace

void checkServices(const std::string& driver, Findings& findings) {
  bool systemDevices = false, daqDevices = false;
  for (const RegistrationFile& file : readRegistrationFiles()) {
    for (const RegisteredDriver& block : file.drivers) {
      if (!namesDriver(block, driver)) continue;
      for (const RegisteredProduct& product : block.products) {
        (product.category == "TraditionalDAQ" ? daqDevices : systemDevices) = true;
      }
    }
  }
  // Also needed when no matching product was found at all; only a driver with nothing but
  // TraditionalDAQ products makes this service optional.
  checkService(kSystemConfiguration, systemDevices || !daqDevices, findings);
  checkService(kConfigurationQuery, daqDevices, findings);
  checkInstalledOpen(driver, findings);
}

}  // namespace zucli
