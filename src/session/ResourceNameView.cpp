// SPDX-License-Identifier: MIT
#include "session/ResourceNameView.h"

#include <string>
#include <unordered_map>

#include "platform/DirectoryListing.h"
#include "platform/StandardPaths.h"
#include "session/Sessions.h"
#include "zuerr/Exception.h"
#include "zuslid/MirProductRegistration.h"
#include "zuxlator/TranslationInputs.h"

namespace zuvarnok {

struct ResourceNameView::Snapshot {
  VarnokSessionRef session;  // asked whether its list is still current
  std::unordered_map<std::string, VisaResourceName> byName;  // the first device of each name
  std::unique_ptr<zuxlator::TranslationInputs> files;       // the registration files it read
  bool reusable = false;
};

namespace {

// The registration directory, the directories above it up to the root, and
// every registration file in it, as they are before the session reads them:
// a file changed after this makes the snapshot stale, never right by chance.
void noteRegistrationFiles() {
  const std::string directory = zusysq::nativePath(zuslid::MirProductRegistration::registrationDirectory());
  zuxlator::TranslationInputs::noteRead(directory);
  for (const auto& entry : zusysq::listDirectory(directory, "*.mir")) {
    zuxlator::TranslationInputs::noteRead(zusysq::entryPath(directory, entry.name));
  }
}

}  // namespace

std::shared_ptr<const ResourceNameView::Snapshot> ResourceNameView::take() {
  auto snapshot = std::make_shared<Snapshot>();
  snapshot->files = std::make_unique<zuxlator::TranslationInputs>();
  noteRegistrationFiles();
  snapshot->session = VarnokSessionRef(new VarnokSession("", SessionKind::kInstalledDevices));
  for (const auto& device : snapshot->session->devices()) {
    snapshot->byName.try_emplace(device->textAttribute(attr::kDeviceName), visaResourceName(*device));
  }
  // Not reusable when another recording was running on this thread, or a
  // file was changed within the file system's clock tick.
  snapshot->reusable = snapshot->files->finish();
  return snapshot;
}

bool ResourceNameView::stillCurrent(const Snapshot& snapshot) {
  if (!snapshot.files->unchanged()) return false;
  try {
    return snapshot.session->isConfigurationCurrent();
  } catch (const zuerr::Exception&) {
    return false;  // a fresh session reports it, if it still holds
  }
}

std::optional<VisaResourceName> ResourceNameView::find(const char* deviceName) {
  std::shared_ptr<const Snapshot> snapshot;
  {
    std::lock_guard guard(mutex_);
    snapshot = kept_;
  }
  if (!snapshot || !stillCurrent(*snapshot)) {
    {
      std::lock_guard guard(mutex_);
      if (kept_ == snapshot) kept_.reset();
    }
    snapshot = take();
    if (snapshot->reusable) {
      std::lock_guard guard(mutex_);
      kept_ = snapshot;
    }
  }
  const auto found = snapshot->byName.find(deviceName);
  if (found == snapshot->byName.end()) return std::nullopt;
  return found->second;
}

}  // namespace zuvarnok
