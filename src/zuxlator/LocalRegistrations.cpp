// SPDX-License-Identifier: MIT
#include "zuxlator/LocalRegistrations.h"

#include "zuerr/Codes.h"
#include "zuxlator/XlatorFailure.h"

namespace zuxlator {

namespace {

// Keeps the built-in translators in an intrusive doubly linked list. Two entries are members,
// linked to each other by the constructor; later ones belong to their callers and are only pointed
// at. The free functions at the end forward to the process's list. This create function stands in
// while no scripted host is installed: it records a not-found failure and returns null.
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

}  // namespace

// scripted_ stores the address of default_ before that member is built; nothing reads through it
// during construction.
LocalRegistrations::LocalRegistrations()
    : scripted_{kScriptedXlatorName, "{}", &createUnavailableScripted, nullptr, &default_},
      default_{kDefaultXlatorName, "{}", &createDefault, &scripted_, nullptr},
      tail_(&default_) {}

// Append an entry only once: linking the tail again would point it at itself, and a search for an
// unknown name would never end.
void LocalRegistrations::append(LocalXlatorRegistration& registration) {
  registration.previous = tail_;
  registration.next = nullptr;
  tail_->next = &registration;
  tail_ = &registration;
}

void LocalRegistrations::installScripted(CreateXlatorFn create, const char* registrationInfo) {
  scripted_.create = create != nullptr ? create : &createUnavailableScripted;
  scripted_.registrationInfo = registrationInfo != nullptr ? registrationInfo : "{}";
}

LocalXlatorRegistration* firstLocalXlatorRegistration() { return LocalRegistrations::process().first(); }

void appendLocalXlatorRegistration(LocalXlatorRegistration& registration) {
  LocalRegistrations::process().append(registration);
}

void installScriptedXlator(CreateXlatorFn create, const char* registrationInfo) {
  LocalRegistrations::process().installScripted(create, registrationInfo);
}

}  // namespace zuxlator
