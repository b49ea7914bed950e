// SPDX-License-Identifier: MIT
// The list of translators built into the library. Both entries and the
// list are constant-initialised, so the list is complete before any
// dynamic initialisation runs and the scripted host may install itself
// from its own static objects.
#include "zuerr/Codes.h"
#include "zuxlator/Xlator.h"
#include "zuxlator/XlatorFailure.h"

namespace zuxlator {

namespace {

Xlator* createUnavailableScripted(const char* name, const char*, zuerr::Status* status) {
  XlatorFailure(zuerr::codes::kResourceNotFound, kResourceNotFoundConstant, "zuxlator\\zuxlator", 480)
      .text("debug", "xlator not available")
      .text("xlatorName", name)
      .recordInto(*status);
  return nullptr;
}

Xlator* createDefault(const char*, const char*, zuerr::Status* status) {
  return status->isError() ? nullptr : defaultXlator();
}

extern LocalXlatorRegistration gDefault;
constinit LocalXlatorRegistration gScripted{kScriptedXlatorName, "{}", &createUnavailableScripted, nullptr,
                                            &gDefault};
constinit LocalXlatorRegistration gDefault{kDefaultXlatorName, "{}", &createDefault, &gScripted, nullptr};
constinit LocalXlatorRegistration* gTail = &gDefault;

}  // namespace

LocalXlatorRegistration* firstLocalXlatorRegistration() { return &gScripted; }

void appendLocalXlatorRegistration(LocalXlatorRegistration& registration) {
  registration.previous = gTail;
  registration.next = nullptr;
  gTail->next = &registration;
  gTail = &registration;
}

void installScriptedXlator(CreateXlatorFn create, const char* registrationInfo) {
  gScripted.create = create != nullptr ? create : &createUnavailableScripted;
  gScripted.registrationInfo = registrationInfo != nullptr ? registrationInfo : "{}";
}

}  // namespace zuxlator
