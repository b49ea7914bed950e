// SPDX-License-Identifier: MIT
// Dynamic descriptions: the json1 document made from an error context.
#include <gtest/gtest.h>

#include <string>

#include "XlatorFixture.h"

namespace {

using zutest::LuaXlatorTest;

// An error context with the given ordered_data entries.
std::string contextWith(const std::string& orderedData) {
  // The entries are inserted as they are, separated by the caller's own commas; an empty string
  // gives an empty array. The doubled backslash is JSON's escape for one, so the file is atat\f.
  return R"({"error_constant":"-250202","file":"atat\\f","line":12,"component":"zuVarnok",)"
         R"("translator":"mxlator_zuVarnok","translator_info":{"is_debug":"0","version":1,"ordered_data":[)" +
         orderedData + "]}}";
}

// The debug part expected from any context made by contextWith. Component, file and line become
// items of their own and translator_info is used up, so rest_of_input_json keeps just the other
// two members. There is no newline at the end, as this is the tail of the flattened document.
const char* const kDebugLines =
    "debug usage [Component] zuVarnok\n"
    "debug usage [File] atat\\f\n"
    "debug usage [Line] 12\n"
    R"(debug usage [rest_of_input_json] {"error_constant":"-250202","translator":"mxlator_zuVarnok"})";

struct Case {
  const char* orderedData;
  // Each line ends with a newline, because kDebugLines is appended directly.
  const char* dynamicLines;
};

TEST_F(LuaXlatorTest, DynamicItemsFromTheOrderedData) {
  // Identifiers of attributes are shown as eight hex digits, so 19 becomes 0x00000013, while other
  // numbers stay decimal: 4294967295 as uint32_t keeps its unsigned value. Array elements are
  // joined with "|". A usage without a readable name, such as "Max Index", serves as the key
  // itself. For an elaboration or header the usage becomes the value and the key stays nil.
  // Comments and entries that are not objects are dropped, and a struct type or an empty array
  // gives a nil value. One literal uses the delimiter j because its text contains the sequence
  // that would end a plain raw string.
  const Case cases[] = {
      {R"({"type":"usage","usage":"kUsageTypeAttributeIdentifier","value":19,"value_type":"uint32_t"},)"
       R"({"type":"usage","usage":"Max Index","value":3,"value_type":"uint32_t"})",
       "dynamic usage [Property] 0x00000013\ndynamic usage [Max Index] 3\n"},
      {R"({"type":"usage","usage":"kUsageTypeBadValue","value":"handle","value_type":"string"},)"
       R"({"type":"usage","usage":"kUsageTypeLineNumber","value":4294967295,"value_type":"uint32_t"},)"
       R"({"type":"usage","usage":"kSidlUsageTypeErrno","value":-2,"value_type":"int32_t"})",
       "dynamic usage [Bad Value] handle\ndynamic usage [Line Number] 4294967295\n"
       "dynamic usage [Value of errno from system call.] -2\n"},
      {R"j({"type":"usage","usage":"kUsageTypePossibleKeywords","value":["(",")"],"value_type":"string"},)j"
       R"({"type":"usage","usage":"kUsageTypeConflictingAttr","value":[19,1],"value_type":"uint32_t"},)"
       R"({"type":"usage","usage":"kUsageTypeAffectedAttribute","value":4294967295,"value_type":"uint32_t"})",
       "dynamic usage [Possible Keywords] (|)\ndynamic usage [Conflicting Properties] 0x00000013|0x00000001\n"
       "dynamic usage [Affected attribute] 0xFFFFFFFF\n"},
      {R"({"type":"elaboration","usage":"kUsageTypeBadValue"},{"type":"header","usage":"A header"},)"
       R"({"type":"empty"},{"type":"comment","comment":"not shown"},{"type":"usage","usage":"Driver Version Not Set"})",
       "dynamic elaboration [nil] Bad Value\ndynamic header [nil] A header\ndynamic empty [nil] nil\n"
       "dynamic usage [Driver Version Not Set] nil\n"},
      {R"(3,"text",{"type":"usage","usage":"kUsageTypeValue","value":1,"value_type":{"type":"struct"}},)"
       R"({"type":"usage","usage":"kUsageTypeValue","value":[],"value_type":"string"})",
       "dynamic usage [Value] nil\ndynamic usage [Value] nil\n"},
  };
  for (const Case& c : cases) {
    // The language makes no difference to these texts. Even 9, which translateStatus refuses,
    // gives the same document when the translator is called directly.
    for (uint32_t lang : {0u, 7u, 9u}) {
      zuerr::Status status;
      const std::string document = dynamicDesc(contextWith(c.orderedData), lang, "json1", status);
      EXPECT_EQ(status.code, 0) << status.contextText();
      EXPECT_EQ(flatten(document), c.dynamicLines + std::string(kDebugLines)) << c.orderedData << " lang " << lang;
    }
  }
}

TEST_F(LuaXlatorTest, AContextWithoutTranslatorInfoHasOnlyDebugItems) {
  zuerr::Status status;
  const std::string document = dynamicDesc(
      R"({"error_constant":"zuapalerr_memoryFull","file":"x","line":3,"component":"zuVarnok",)"
      R"("internal_error":{"api":"lua","code":4}})",
      0, "json1", status);
  EXPECT_EQ(status.code, 0);
  // Unknown members such as internal_error stay in the rest with their nested object intact.
  EXPECT_EQ(flatten(document),
            "debug usage [Component] zuVarnok\ndebug usage [File] x\ndebug usage [Line] 3\n"
            R"(debug usage [rest_of_input_json] {"error_constant":"zuapalerr_memoryFull","internal_error":{"api":"lua","code":4}})");
  // An empty Lua table is encoded as an object, so a reader of the document must accept {} where a
  // list of items is otherwise found.
  EXPECT_NE(document.find(R"("dynamic":{})"), std::string::npos) << document;
}

TEST_F(LuaXlatorTest, AttributeTablesGiveNamesAndEnumerations) {
  // A driver table as an installed module would bring it.
  eval(R"(package.preload.zuVarnok_attributes_eng = function()
            return { getAttribute = function(id)
              if id == "00000013" then return { shortName = "Device Count", enums = { ["3"] = "three" } } end
            end }
          end)");
  // The table is asked with the id as eight hex digits, "00000013" for 19, and its enums are keyed
  // by the decimal value as a string. Attribute 20 is not in it, so its identifier stays in hex
  // and its enum value 3 stays a number. In the array [4,3] just 3 has a name, which gives
  // 4|three.
  const std::string orderedData =
      R"({"type":"usage","usage":"kUsageTypeAttributeId","value":19,"value_type":"uint32_t"},)"
      R"({"type":"usage","usage":"kUsageTypeAttributeId","value":20,"value_type":"uint32_t"},)"
      R"({"type":"usage","usage":"kUsageTypeValue","value":3,"value_type":{"type":"enum","id":19}},)"
      R"({"type":"usage","usage":"kUsageTypeValue","value":[4,3],"value_type":{"type":"enum","id":19}},)"
      R"({"type":"usage","usage":"kUsageTypeValue","value":3,"value_type":{"type":"enum","id":20}})";
  // French falls back to the English tables.
  for (uint32_t lang : {0u, 1u}) {
    zuerr::Status status;
    const std::string document = dynamicDesc(contextWith(orderedData), lang, "json1", status);
    EXPECT_EQ(status.code, 0) << status.contextText();
    EXPECT_EQ(flatten(document),
              "dynamic usage [Attribute Id] Device Count\ndynamic usage [Attribute Id] 0x00000014\n"
              "dynamic usage [Value] three\ndynamic usage [Value] 4|three\ndynamic usage [Value] 3\n" +
                  std::string(kDebugLines))
        << "lang " << lang;
  }
}

TEST_F(LuaXlatorTest, AnAttributeTableOnTheSearchPathIsFound) {
  // Not preloaded: only the file loader of require finds it.
  root_.write("lua/zuVarnok_attributes_eng.lua",
              "return { getAttribute = function(id)\n"
              "  if id == '00000013' then return { shortName = 'From File', enums = {} } end\n"
              "end }\n");
  // The path is replaced, not extended, so Lua files are searched for in this directory alone. The
  // returned comparison gives eval something to confirm that the script ran.
  ASSERT_EQ(eval("package.path = '" + (root_ / "lua").string() + "/?.lua' return package.path ~= ''"), "true");
  zuerr::Status status;
  const std::string document = dynamicDesc(
      contextWith(R"({"type":"usage","usage":"kUsageTypeAttributeIdentifier","value":19,"value_type":"uint32_t"})"),
      0, "json1", status);
  EXPECT_EQ(status.code, 0) << status.contextText();
  EXPECT_EQ(flatten(document), "dynamic usage [Property] From File\n" + std::string(kDebugLines));
}

TEST_F(LuaXlatorTest, AnAttributeTableThatCannotBeLoadedIsNamedInDebug) {
  // A module in package.loaded is returned by require without calling a loader, so it has to be
  // removed before the failing one can take effect.
  eval("package.loaded.zumxl_defaultAttrTable = nil "
       "package.preload.zumxl_defaultAttrTable = function() error('gone') end");
  zuerr::Status status;
  const std::string document = dynamicDesc(
      contextWith(R"({"type":"usage","usage":"kUsageTypeAttributeIdentifier","value":19,"value_type":"uint32_t"})"),
      0, "json1", status);
  // A table that cannot be loaded is no failure of the translation: the property falls back to its
  // hex form and the reason goes to the debug items.
  EXPECT_EQ(status.code, 0);
  const std::string lines = flatten(document);
  EXPECT_NE(lines.find("dynamic usage [Property] 0x00000013\n"), std::string::npos) << lines;
  // Two newlines, because the message ends with one of its own before the line does.
  EXPECT_NE(lines.find("debug usage [internal_error_string] Cannot load zumxl_defaultAttrTable\n\n"
                       "debug usage [rest_of_input_json]"),
            std::string::npos)
      << lines;
}

TEST_F(LuaXlatorTest, AFormatOtherThanJson1IsUnsupported) {
  // The name must match exactly: a different case or a trailing space is refused as well.
  for (const char* format : {"json2", "JSON1", "", "json1 "}) {
    zuerr::Status status;
    const std::string context = contextWith("");
    // Called directly, so that the null block itself can be checked.
    EXPECT_EQ(xlator_->getDynamicDesc(xlator_, context.c_str(), 0, format, zutest::testAllocator, nullptr, &status),
              nullptr);
    EXPECT_EQ(status.code, -52029) << format;
    EXPECT_EQ(std::string(status.contextText()),
              R"j({"error_constant":"(int32_t)lua_tointeger(L, -1)","file":"zuxlatorlua\\zuxlatorlua","line":514,)j"
              R"("component":"zuVarnok","zuxlatorlua_debug":{"debug":"failed to get dynamic desc"}})");
  }
  // The failed calls must leave nothing on the Lua stack, or it would grow with each error.
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaXlatorTest, ANumberReplyIsAStatusCodeAndZeroIsNone) {
  const struct {
    const char* reply;
    int32_t code;
  } cases[] = {{"-250200", -250200}, {"'-52029'", -52029}, {"0", 0}, {"17", 17}};
  for (const auto& c : cases) {
    // Replaces the script's own function, so that its reply is fully controlled. The new function
    // stays until the next case replaces it.
    eval(std::string("zuxlatorlua_xlator.getDynamicDesc = function() return ") + c.reply + " end");
    zuerr::Status status;
    EXPECT_EQ(dynamicDesc("{}", 0, "json1", status), "");
    // A string that reads as a number counts as a code too, and a positive code such as 17 is
    // passed on like a negative one.
    EXPECT_EQ(status.code, c.code) << c.reply;
    // A context is attached exactly when the code is not 0.
    EXPECT_EQ(status.context == nullptr, c.code == 0) << c.reply;
  }
}

}  // namespace
