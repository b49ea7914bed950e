// SPDX-License-Identifier: MIT
// Static descriptions: message table, driver and standard explanation
// files with their language fallbacks, and script failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "XlatorFixture.h"

namespace {

using zutest::LuaXlatorTest;

struct Definition {
  int code;
  const char* text;
};

// Builds one explanation file with an element for each definition. The text goes in unescaped, so
// it must hold no markup, but raw code page bytes pass through unchanged. The line breaks around
// the text are not part of the description that a lookup returns.
std::string explanationFile(std::initializer_list<Definition> definitions) {
  std::string file = "<?xml version=\"1.0\">\n<zudocument>\n";
  for (const Definition& d : definitions) {
    file += "<zuerror code=\"" + std::to_string(d.code) + "\">\n" + d.text + "\n</zuerror>\n";
  }
  return file + "</zudocument>\n";
}

// The codes are spread so that each row shows one step of the search. Code 2 is missing from the
// driver's French file and comes from its English one; code 3 in language 2 has no directory of
// its own and falls back to standard English; code 4 is found in the Errors directory itself. Code
// 6 is in no file, and its fixed text is a normal result with status 0.
TEST_F(LuaXlatorTest, StaticDescriptionsByCodeAndLanguage) {
  const std::string driver = "SYSTEM/shared/MIerrors/zuVarnok/";
  root_.write(driver + "French/a.txt", explanationFile({{1, "pilote"}}));
  root_.write(driver + "English/a.txt", explanationFile({{1, "driver"}, {2, "driver two"}}));
  // The message table also holds this code, and its text must win over the file's.
  root_.write(driver + "English/b.txt", explanationFile({{-250206, "not the table's text"}}));
  root_.write("SYSTEM/Errors/French/a.txt", explanationFile({{3, "standard french"}, {7, "caf\xE9"}}));
  root_.write("SYSTEM/Errors/English/a.txt", explanationFile({{3, "standard english"}}));
  root_.write("SYSTEM/Errors/a.txt", explanationFile({{4, "standard itself"}}));
  root_.write("SYSTEM/Errors/Japanese/a.txt", explanationFile({{5, "\x82\xA0"}}));
  const struct {
    int32_t code;
    uint32_t lang;
    const char* expected;
  } cases[] = {
      {-250200, 0, "The session handle does not refer to a valid session.\n\nProvide a valid session handle."},
      {-250206, 1, "The driver parameter is NULL."},
      {-250275, 5, "No driver registration files were found."},
      {-250211, 0x305, "The requested device was not found in the system.\n\n"
                       "Use ZU-VARNOK or ZU-QUORIX to establish which devices are present."},
      {1, 1, "pilote"},
      {1, 0, "driver"},
      {2, 1, "driver two"},
      {3, 1, "standard french"},
      {3, 0, "standard english"},
      {3, 2, "standard english"},
      {4, 0, "standard itself"},
      {4, 1, "standard itself"},
      // Converted from the language's code page (1252, 932) to UTF-8.
      {7, 1, "caf\xC3\xA9"},
      {5, 3, "\xE3\x81\x82"},
      {6, 0, "Error description not found"},
      {6, 4, "Error description not found"},
  };
  // Each row needs a new status: an error kept from one row would make the next requests return
  // nothing.
  for (const auto& c : cases) {
    zuerr::Status status;
    EXPECT_EQ(staticDesc(c.code, c.lang, status), c.expected) << c.code << " lang " << c.lang;
    EXPECT_EQ(status.code, 0) << status.contextText();
  }
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaXlatorTest, StaticDescriptionWithoutAnyFileTouchesNoDirectory) {
  // The root has no SYSTEM directory at all.
  zuerr::Status status;
  // This code is in the message table, so its answer needs no explanation file.
  EXPECT_EQ(staticDesc(-250202, 0, status),
            "The device index is out of the range of valid device indices for this session.");
  EXPECT_EQ(status.code, 0);
}

// The request takes the script's first result and drops the rest. A number becomes its digits,
// while a table or nil becomes an empty text; none of these counts as a failure, so the status
// stays 0.
TEST_F(LuaXlatorTest, StaticDescriptionResultsOtherThanTextAreConverted) {
  const struct {
    const char* function;
    const char* expected;
  } cases[] = {{"function() return 42 end", "42"}, {"function() return {} end", ""},
               {"function() return nil end", ""}, {"function() return 'text', 'more' end", "text"}};
  for (const auto& c : cases) {
    eval(std::string("zuxlatorlua_xlator.getStaticDesc = ") + c.function);
    zuerr::Status status;
    EXPECT_EQ(staticDesc(1, 0, status), c.expected) << c.function;
    EXPECT_EQ(status.code, 0);
  }
}

// The internal_error "string" of a failed request.
std::string internalErrorString(const zuerr::Status& status) {
  const std::string context = status.contextText();
  const std::string key = "\"string\":\"";
  const size_t start = context.find(key);
  if (start == std::string::npos) return {};
  const size_t end = context.find("\"},\"zuxlatorlua_debug\"", start);
  // The text stays JSON-escaped, so callers must look for \n and \" in escaped form. With start
  // 100 and end 114, the 10 characters of the key leave a length of 4. If the end mark is missing,
  // the length is huge and substr stops at the end of the context.
  return context.substr(start + key.size(), end - start - key.size());
}

// The last setup removes the translator table itself, so a row added after it would fail for that
// reason. The row that raises a table shows that an error value other than text still yields a
// message.
TEST_F(LuaXlatorTest, ScriptFailuresCarryTheMessageAndTheStackTrace) {
  // In order: each setup changes the state for the cases after it.
  const struct {
    const char* setup;
    // Chooses the request, and with it the expected line number and closing text; context is used
    // by dynamic requests alone.
    bool dynamic;
    uint32_t lang;
    const char* context;
    const char* message;
  } cases[] = {
      {"", false, 9, nullptr, R"(\"wberrorsparser\":\"invalid language\")"},
      {"", true, 0, "not json", "Expected value but found invalid token"},
      {"zuxlatorlua_xlator.getStaticDesc = function(code) error('boom ' .. code) end", false, 0, nullptr,
       "]:1: boom 5\\nstack traceback:\\n"},
      {"zuxlatorlua_xlator.getDynamicDesc = function() local t = nil; return t.x end", true, 0, "{}",
       "attempt to index local 't' (a nil value)\\nstack traceback:\\n"},
      {"zuxlatorlua_xlator.getStaticDesc = function() error({}) end", false, 0, nullptr,
       "table: 0x"},
      {"zuxlatorlua_xlator = nil", false, 0, nullptr, "attempt to index a nil value"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(eval(std::string(c.setup) + " return 'ok'"), "ok");
    zuerr::Status status;
    // Static requests ask for code 5, which is where the 5 in "boom 5" comes from.
    const std::string text = c.dynamic ? dynamicDesc(c.context, c.lang, "json1", status)
                                       : staticDesc(5, c.lang, status);
    EXPECT_EQ(text, "");
    EXPECT_EQ(status.code, -52003) << c.setup;
    const std::string context = status.contextText();
    const std::string head =
        R"({"error_constant":"zuapalerr_softwareFaultAPALInternalUseOnly","file":"zuxlatorlua\\zuxlatorlua","line":)" +
        std::to_string(c.dynamic ? 537 : 471) +
        R"(,"component":"zuVarnok","internal_error":{"api":"lua","code":2,"string":")";
    EXPECT_EQ(context.rfind(head, 0), 0u) << context;
    EXPECT_NE(internalErrorString(status).find(c.message), std::string::npos) << context;
    const std::string tail = std::string(R"("},"zuxlatorlua_debug":{"debug":"failed to get )") +
                             (c.dynamic ? "dynamic" : "static") + R"( desc"}})";
    // Compares the end of the context. std::min keeps the start position from wrapping below zero,
    // which would make substr throw when the context is shorter than the tail.
    EXPECT_EQ(context.substr(context.size() - std::min(context.size(), tail.size())), tail) << context;
    EXPECT_EQ(lua_gettop(L()), 0);
  }
}

// Code -250200 has a text in the message table, so the empty result shows that the request was
// skipped, not that nothing was found.
TEST_F(LuaXlatorTest, ARequestWithAnErrorAlreadyRecordedDoesNothing) {
  zuerr::Status status(-7);
  EXPECT_EQ(staticDesc(-250200, 0, status), "");
  EXPECT_EQ(dynamicDesc("{}", 0, "json1", status), "");
  EXPECT_EQ(status.code, -7);
  EXPECT_EQ(status.context, nullptr);
}

}  // namespace
