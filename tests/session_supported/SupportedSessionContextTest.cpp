// SPDX-License-Identifier: MIT
// The whole contexts that registration failures give an open.
#include <gtest/gtest.h>

#include <string>

#include "../zuslid/ContextItems.h"
#include "session/VarnokSession.h"
#include "support/ContextText.h"
#include "support/TempRoot.h"
#include "zuerr/Codes.h"
#include "zuerr/Exception.h"

namespace {

using zutest::at;
using zutest::badValue;
using zutest::pair;

// Checks that a registration failure reaches the caller of the session constructor as an exception
// with the right code and the complete context text. Each case is opened once per session kind,
// and both kinds must give the same result.
struct FailureCase {
  const char* fixture;
  int32_t code;
  std::string context;
};

const FailureCase kCases[] = {
    {"registration/syntax", zuerr::codes::kRegistrationSyntax,
     zutest::syntaxContext(at(3, 4) + "," + pair("namesTo", "namesToMatch") + "," + pair("namesTo", ")") + "," +
                           pair("namesTo", "("))},
    {"registration/loneslash", zuerr::codes::kRegistrationSyntax,
     zutest::syntaxContext(at(1, 63) + "," + pair(" ", "/") + "," + pair("no", ")") + "," + pair("no", "("))},
    {"registration/invalidchar", zuerr::codes::kRegistrationInvalidCharacter,
     zutest::invalidCharacterContext(at(1, 49) + "," + badValue("_") + "," + badValue("example") + "," +
                                     pair("example", ")") + "," + pair("example", "("))},
    {"", zuerr::codes::kNoRegistrationFiles, zutest::mirContext("-250275", "")},
};

TEST(SupportedSessionFailures, CarryTheWholeContext) {
  for (const FailureCase& c : kCases) {
    for (const auto kind : {zuvarnok::SessionKind::kSupportedDevices, zuvarnok::SessionKind::kInstalledDevices}) {
      zutest::TempRoot root;
      // An empty fixture name copies nothing, which leaves the root without registration files for
      // the last case.
      if (*c.fixture != '\0') root.copyFixture(c.fixture);
      try {
        zuvarnok::VarnokSession session("exampleDmm", kind);
        // Reached only if the constructor did not throw; the remaining cases still run.
        ADD_FAILURE() << c.fixture << " opened";
      } catch (const zuerr::Exception& e) {
        EXPECT_EQ(e.code(), c.code) << c.fixture;
        // Only the actual text loses its file, component and line members, so an expected text
        // holding one could never match.
        EXPECT_EQ(zutest::withoutLocation(e.contextText()), c.context) << c.fixture;
      }
    }
  }
}

}  // namespace
