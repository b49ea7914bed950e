// SPDX-License-Identifier: MIT
#include "zuerr/ContextWriter.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ContextText.h"
#include "zuerr/Exception.h"
#include "zuerr/Failure.h"
#include "zuerr/TranslateException.h"

using zuerr::ContextWriter;
using zuerr::Failure;
using zuerr::Status;

// Checks the JSON error context from the raw writer up to thrown exceptions. ContextWriter adds
// members to the buffer of a Status and keeps the outer object closed after each addition, so the
// tests read s.context without a finishing step. Failure uses the same format to record an error
// constant, a location and a list of items, either into a status or into an Exception through
// raise. translatorSection reopens that list for later items, and translateException turns a
// caught exception back into a status.
TEST(ContextWriter, EscapesAsJsonRequires) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"q\"b\\t\t\x01", R"("q\"b\\t\t\u0001")"},
      {"\b\n\f\r", R"("\b\n\f\r")"},
      {std::string("\x7f\x1f", 2), R"("\u007f\u001f")"},
      {"\xc3\xa9", "\"\xc3\xa9\""},  // bytes above 127 unchanged
  };
  for (const auto& c : cases) EXPECT_EQ(ContextWriter::quote(c.in), c.out);
}

TEST(ContextWriter, NestedContainersAndMembers) {
  Status s(-1);
  ContextWriter w = ContextWriter::open(s);
  w.addSigned("i", -7);
  w.addUnsigned("u", 4294967295u);
  w.beginObject("o");
  w.beginArray("a");
  // In an array the key is left empty and only the value is written.
  w.addText("", "x");
  w.beginObject();
  // The three ends close the unnamed object, then "a", then "o", so "last" lands in the outer
  // object.
  w.end();
  w.end();
  w.end();
  w.addText("last", "y");
  EXPECT_STREQ(s.context, R"({"i":-7,"u":4294967295,"o":{"a":["x",{}]},"last":"y"})");
}

TEST(ContextWriter, GrowsPast512KeepingText) {
  Status s(-1);
  ContextWriter w = ContextWriter::open(s);
  // One member takes 6 + 300 + 2 = 308 bytes and fits in 512. The second adds 307, and 615 bytes
  // with a terminator need the step to 1024.
  const std::string value(300, 'v');
  w.addText("a", value);
  EXPECT_EQ(s.capacity, 512u);
  w.addText("b", value);
  EXPECT_EQ(s.capacity, 1024u);
  EXPECT_EQ(std::string(s.context), "{\"a\":\"" + value + "\",\"b\":\"" + value + "\"}");
  // The last byte of the grown buffer holds 0x4A, so it is not available for text.
  EXPECT_EQ(static_cast<unsigned char>(s.context[1023]), 0x4A);
}

TEST(ContextWriter, FailedGrowthCutsTheContextButKeepsTheCode) {
  Status s(-1);
  // Refuses more than 512 bytes and passes the rest on, including the size 0 that frees the buffer
  // at the end of the test.
  s.reallocate = [](Status& st, uint32_t n) {
    if (n > 512) return false;
    return zuerr::standardReallocate(st, n);
  };
  ContextWriter w = ContextWriter::open(s);
  w.addText("a", std::string(400, 'x'));
  // The first member leaves 408 bytes in use; this one would need 815 and a terminator, so growth
  // is refused. The writer turns null and no part of "b" may remain in the text.
  w.addText("b", std::string(400, 'y'));
  EXPECT_TRUE(w.isNull());
  w.addText("c", "z");  // ignored
  EXPECT_EQ(s.code, -1);
  EXPECT_EQ(std::string(s.context).find("\"b\""), std::string::npos);
  s.reallocate(s, 0);
}

TEST(Failure, NullHandleExampleContext) {
  Failure f(-250205, "-250205", {"api/zuVarnokImpl", 12});
  f.usage("kUsageTypeBadValue", "handle");
  // The location is taken out before comparing, so the expected text holds only the error constant
  // and the translator part.
  EXPECT_EQ(zutest::withoutLocation(f.status().context),
            R"({"error_constant":"-250205","translator":"mxlator_zuVarnok","translator_info":{"is_debug":"0","version":1,"ordered_data":[{"type":"usage","usage":"kUsageTypeBadValue","value":"handle","value_type":"string"}]}})");
}

TEST(Failure, EveryItemForm) {
  // A null component leaves that member out of the context.
  Failure f(-1, "c", {"f", 1, nullptr});
  // attributeKey adds two items, the identifier and the channel name, but with an empty name only
  // the identifier: 9 with "3" gives two, 8 with "" gives one.
  f.usage("k1", 5u).signedUsage("k2", -5).attributeKey(9, "3").attributeKey(8, "").elaboration("e").comment("n");
  EXPECT_EQ(std::string(f.status().context),
            R"({"error_constant":"c","file":"f","line":1,"translator":"mxlator_zuVarnok","translator_info":{"is_debug":"0","version":1,"ordered_data":[)"
            R"({"type":"usage","usage":"k1","value":5,"value_type":"uint32_t"},)"
            R"({"type":"usage","usage":"k2","value":-5,"value_type":"int32_t"},)"
            R"({"type":"usage","usage":"kUsageTypeAttributeIdentifier","value":9,"value_type":"uint32_t"},)"
            R"({"type":"usage","usage":"kUsageTypeChannelName","value":"3","value_type":"string"},)"
            R"({"type":"usage","usage":"kUsageTypeAttributeIdentifier","value":8,"value_type":"uint32_t"},)"
            R"({"type":"elaboration","usage":"e"},{"type":"comment","comment":"n"}]}})");
}

TEST(TranslatorSection, AppendsToSameTranslatorAndDropsForAnother) {
  Status s;
  Failure(-1, "c", {"f", 1, nullptr}).usage("first", "1").recordInto(s);
  // A later site whose code is not taken still appends to the same translator's items.
  zuerr::ContextWriter same = zuerr::translatorSection(s, "mxlator_zuVarnok");
  zuerr::addUsage(same, "second", "2");
  // The list belongs to "mxlator_zuVarnok", so another translator gets a null writer, and addUsage
  // on it changes nothing.
  zuerr::ContextWriter other = zuerr::translatorSection(s, "someone_else");
  EXPECT_TRUE(other.isNull());
  zuerr::addUsage(other, "third", "3");
  const std::string text = s.context;
  EXPECT_NE(text.find(R"("usage":"first","value":"1","value_type":"string"},{"type":"usage","usage":"second")"), std::string::npos) << text;
  EXPECT_EQ(text.find("third"), std::string::npos);
}

TEST(TranslatorSection, RepairsMissingInfoAndData) {
  Status s(-1);
  ContextWriter top = ContextWriter::open(s);
  top.addText("translator", "mxlator_zuVarnok");
  // The translator's name matches but its info is missing, so opening the section has to create
  // translator_info and ordered_data before an item can be added.
  ContextWriter items = zuerr::translatorSection(s, "mxlator_zuVarnok");
  zuerr::addComment(items, "x");
  EXPECT_STREQ(s.context, R"({"translator":"mxlator_zuVarnok","translator_info":{"is_debug":"0","version":1,"ordered_data":[{"type":"comment","comment":"x"}]}})");
}

TEST(Failure, SiteWhoseRecordHoldsAnErrorKeepsTheFirst) {
  Status s;
  Failure(-1, "first", {"f", 1}).recordInto(s);
  // Copied as text, because comparing the pointer alone would not notice a change within the
  // buffer.
  const std::string before = s.context;
  Failure(-2, "second", {"g", 2}).usage("k", "v").recordInto(s);
  EXPECT_EQ(s.code, -1);
  EXPECT_EQ(before, s.context);
}

TEST(TranslateException, MapsEachKind) {
  auto translate = [](auto thrower) {
    Status fresh;
    try {
      thrower();
    } catch (...) {
      // Receives only the status, so it has to be called inside the handler, while the exception
      // is still the current one. If thrower did not throw, fresh would keep code 0 and the checks
      // below would fail.
      zuerr::translateException(fresh);
    }
    return fresh;
  };
  Status fromStatus = translate([] { Failure(-250200, "x", {"f", 1}).raise(); });
  EXPECT_EQ(fromStatus.code, -250200);
  EXPECT_NE(std::string(fromStatus.context).find("\"error_constant\":\"x\""), std::string::npos);

  Status oom = translate([] { throw std::bad_alloc(); });
  EXPECT_EQ(oom.code, -52000);

  Status other = translate([] { throw std::runtime_error("boom \"quoted\""); });
  EXPECT_EQ(other.code, -52003);
  const std::string text = other.context;
  EXPECT_NE(text.find(R"("std_exception_what":"boom \"quoted\"")"), std::string::npos) << text;
  // The location appears twice; the second is what a last-key reader sees.
  EXPECT_NE(text.find("\"component\":\"zuVarnok\""), text.rfind("\"component\":\"zuVarnok\""));
}

TEST(Exception, WhatIsTheContextAndCopiesMoveTheRecord) {
  try {
    Failure(-9, "nine", {"f", 1}).raise();
  } catch (const zuerr::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("\"nine\""), std::string::npos);
    // From here on only the copy is read; the test does not promise that e still has its text.
    zuerr::Exception copy(e);
    EXPECT_EQ(copy.code(), -9);
    EXPECT_NE(std::string(copy.what()).find("\"nine\""), std::string::npos);
  }
}
