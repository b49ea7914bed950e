// SPDX-License-Identifier: MIT
// Where each failure of the translator sessions, the explanation files and
// the json1 formatter says it was raised: code, error constant, file, line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/TempRoot.h"
#include "XlatorTestSupport.h"
#include "zuxlator/ErrorsDirectory.h"
#include "zuxlator/ExplanationFile.h"
#include "zuxlator/Json1Formatter.h"
#include "zuxlator/Session.h"

namespace {

using zuxlator::Session;

// These two lines open the document, so whatever a case appends starts on the third line of the
// file.
constexpr const char* kHead = "<?xml version=\"1.0\">\n<zudocument>\n";
// Must name the same file that parse() writes as SYSTEM/errors/x.txt below the temporary root.
constexpr const char* kFile = "C:\\ZU-RT\\SYSTEM\\errors\\x.txt";

// A local translator with neither kind of description.
zuxlator::Xlator* createBare(const char*, const char*, zuerr::Status*) {
  // The three null members are the destroy function and the two description functions. The object
  // is static, so it outlives the sessions that are handed its address and needs no destroyer.
  static zuxlator::Xlator bare{zuxlator::kXlatorHeadSize, nullptr, nullptr, nullptr};
  return &bare;
}

void registerBare() {
  // Static storage keeps the registration alive after this call, because sessions of later cases
  // can still look the name up.
  static zuxlator::LocalXlatorRegistration bare{"location_bare", "{}", &createBare};
  // A static initializer runs once per process, so the second case that calls registerBare() does
  // not append the entry again. The comma expression gives the call a value to initialize with.
  static const bool done = (zuxlator::appendLocalXlatorRegistration(bare), true);
  (void)done;
}

// Writes the content and then looks up code 3 in it. The description is dropped, since the callers
// look at the status alone.
void parse(const zutest::TempRoot& root, const std::string& content, zuerr::Status& status) {
  root.write("SYSTEM/errors/x.txt", content);
  std::string description;
  zuxlator::parseFile(kFile, 3, description, status);
}

// Runs the body on a session that lives just for the call. A failing ASSERT_NE leaves this helper
// but not the case that called it, so the case's expectations then run on the status that create()
// left.
void withSession(const std::function<void(Session*, zuerr::Status&)>& body, zuerr::Status& status) {
  Session* session = Session::create(&status);
  ASSERT_NE(session, nullptr);
  body(session, status);
  Session::destroy(session);
}

// The style table holds a single entry with a null first member, because the cases fail on the
// shape of the array and need no styles.
void items(const char* array, zuerr::Status& status) {
  const zuxlator::json1::ItemStyleEntry styles[] = {{nullptr, {}}};
  zuhtl::BasicString out;
  zuxlator::json1::formatDynamicReportItems(styles, array, out, status);
}

// Asks for the nested part alone. The contexts can therefore do without a translator member, and
// no static or dynamic description can fail ahead of nested_error.
void nested(const char* context, zuerr::Status& status) {
  withSession(
      [context](Session* session, zuerr::Status& result) {
        const zuerr::Status error = zutest::statusWith(-1, context);
        zuhtl::BasicString out;
        zuxlator::json1::translateErrStatusToRawText(session, error, 0, zuxlator::kFlagNested, &out, result);
      },
      status);
}

struct LocationCase {
  const char* name;
  // Has to leave the failure in the status it is given; the root is fresh for each case.
  std::function<void(const zutest::TempRoot&, zuerr::Status&)> fail;
  int32_t code;
  const char* errorConstant;
  // Pasted into the expected JSON as it stands, so a backslash must already be doubled here.
  const char* file;
  int line;
};

class FailureLocation : public testing::TestWithParam<LocationCase> {};

TEST_P(FailureLocation, CodeConstantFileAndLine) {
  const LocationCase& c = GetParam();
  // Created before the case runs and empty of explanation files, which FileNotOpened and
  // OpenDirFailed depend on.
  zutest::TempRoot root;
  zuerr::Status status;
  c.fail(root, status);
  EXPECT_EQ(status.code, c.code);
  // Builds the start of the context text in its fixed member order. InvalidLanguage, for instance,
  // expects the error constant zuapalerr_invalidParameter, then the file, then "line":42, then the
  // component. Members that follow, such as debug details, are left open.
  const std::string head = std::string("{\"error_constant\":\"") + c.errorConstant + "\",\"file\":\"" + c.file +
                           "\",\"line\":" + std::to_string(c.line) + ",\"component\":\"zuVarnok\",";
  // rfind with position 0 can match at the very start or not at all, so this is a prefix test.
  EXPECT_EQ(std::string(status.contextText()).rfind(head, 0), 0u) << status.contextText();
}

constexpr const char* kNotFound = "zuapalerr_resourceNotFound";
constexpr const char* kInvalid = "zuapalerr_invalidParameter";
// Four backslashes in the literal are two in the string, which is how JSON writes a single one.
constexpr const char* kSessionFile = "zuxlator\\\\zuxlator";
constexpr const char* kParserFile = "zuxlator\\\\wbErrorsParser";
constexpr const char* kJson1File = "zuxlator\\\\json1";

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureLocation,
    testing::Values(
        LocationCase{"NoStaticDesc",
                     [](const zutest::TempRoot&, zuerr::Status& status) {
                       registerBare();
                       withSession(
                           [](Session* session, zuerr::Status& result) {
                             // The name is found, but its translator has a null getStaticDesc, so
                             // the session itself raises the failure.
                             session->getStaticDesc(1, "location_bare", 0, &zuxlator::standardAllocator, nullptr,
                                                    &result);
                           },
                           status);
                     },
                     -52006, kNotFound, kSessionFile, 508},
        LocationCase{"NoTranslatorKey",
                     [](const zutest::TempRoot&, zuerr::Status& status) {
                       withSession(
                           [](Session* session, zuerr::Status& result) {
                             // An empty object has no translator member, so the call fails before
                             // a translator is looked up.
                             session->getDynamicDesc("{}", 0, "json1", &zuxlator::standardAllocator, nullptr,
                                                     &result);
                           },
                           status);
                     },
                     -52006, kNotFound, kSessionFile, 533},
        LocationCase{"NoDynamicDesc",
                     [](const zutest::TempRoot&, zuerr::Status& status) {
                       registerBare();
                       withSession(
                           [](Session* session, zuerr::Status& result) {
                             // Gets one step further than NoTranslatorKey: the name resolves, and
                             // the null getDynamicDesc is what fails.
                             session->getDynamicDesc("{\"translator\":\"location_bare\"}", 0, "json1",
                                                     &zuxlator::standardAllocator, nullptr, &result);
                           },
                           status);
                     },
                     -52006, kNotFound, kSessionFile, 556},
        LocationCase{"DefaultFoundNothing",
                     [](const zutest::TempRoot& root, zuerr::Status& status) {
                       // The directory has to exist but hold no files, so that the search ends
                       // without a match instead of failing to open it.
                       root.makeDirectory("SYSTEM/errors/English");
                       zuxlator::Xlator* xlator = zuxlator::defaultXlator();
                       // Called straight on the default translator, with no session in between, so
                       // the location is the translator's own.
                       xlator->getStaticDesc(xlator, 1, 0, &zuxlator::standardAllocator, nullptr, &status);
                     },
                     -52006, kNotFound, kSessionFile, 95},
        LocationCase{"InvalidLanguage",
                     [](const zutest::TempRoot&, zuerr::Status& status) {
                       zuxlator::languageDirectoryName(6, status);
                     },
                     -52005, kInvalid, kParserFile, 42},
        LocationCase{"OpenDirFailed",
                     [](const zutest::TempRoot&, zuerr::Status& status) {
                       std::string description;
                       zuxlator::directoryLookup("C:\\ZU-RT\\SYSTEM\\none", 3, description, status);
                     },
                     -52006, kNotFound, "zuxlator\\\\zuxlator_internal", 63},
        LocationCase{"FileNotOpened",
                     [](const zutest::TempRoot&, zuerr::Status& status) {
                       std::string description;
                       // Calls parseFile directly, because parse() would create the file first.
                       zuxlator::parseFile(kFile, 3, description, status);
                     },
                     -52006, kNotFound, kParserFile, 147},
        LocationCase{"CodeNotRead",
                     [](const zutest::TempRoot& root, zuerr::Status& status) {
                       // The attribute is present but does not hold a number.
                       parse(root, std::string(kHead) + "<zuerror code=\"x\">\n", status);
                     },
                     -52006, kNotFound, kParserFile, 175},
        LocationCase{"DefinitionNotClosed",
                     [](const zutest::TempRoot& root, zuerr::Status& status) {
                       // The code matches the 3 that parse() looks up and a text line follows, but
                       // the file ends before a closing tag.
                       parse(root, std::string(kHead) + "<zuerror code=\"3\">\nthree\n", status);
                     },
                     -52006, kNotFound, kParserFile, 207},
        LocationCase{"LineStartsWithNul",
                     [](const zutest::TempRoot& root, zuerr::Status& status) {
                       // The length 3 is needed: without it the string would end at the leading
                       // NUL and the case would append nothing.
                       parse(root, std::string(kHead) + std::string("\0x\n", 3), status);
                     },
                     -52006, kNotFound, kParserFile, 228},
        LocationCase{"ValueNotAString",
                     [](const zutest::TempRoot&, zuerr::Status& status) { items("[{\"value\":3}]", status); },
                     -52005, kInvalid, kJson1File, 30},
        LocationCase{"ItemNotAnObject",
                     [](const zutest::TempRoot&, zuerr::Status& status) { items("[7]", status); }, -52005,
                     kInvalid, kJson1File, 67},
        LocationCase{"NestedElementNotAnObject",
                     [](const zutest::TempRoot&, zuerr::Status& status) { nested("{\"nested_error\":[1]}", status); },
                     -52005, kInvalid, kJson1File, 279},
        LocationCase{"NestedNeitherObjectNorArray",
                     [](const zutest::TempRoot&, zuerr::Status& status) { nested("{\"nested_error\":\"x\"}", status); },
                     -52005, kInvalid, kJson1File, 292}),
    [](const testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.name); });

}  // namespace
