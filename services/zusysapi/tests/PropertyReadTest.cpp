// SPDX-License-Identifier: MIT
// Reading each kind of property, and the absent, fail and type rules.
#include <variant>

#include "SysApiTestSupport.h"

namespace zusys::test {
namespace {

// Writes device descriptions into a temporary root, finds the device through the framework and
// reads its properties back with four typed getters. The tests check two things for a read: the
// result code and what became of the out argument. One table ties a description line to its
// identifier, getter and expected value; most tests build the description from that table and then
// walk it again to check the reads. A single helper turns the getter calls into one comparable
// shape, so those loops need no code per type. The framework exists before the device file is
// written, so a search has to see files that appear later.
enum class Getter { Int32, UInt32, Guid, String };
using Value = std::variant<int32_t, uint32_t, ZuSysGuid, std::string>;

// Keeps the result code apart from the written value, so a test can tell a success that wrote
// nothing from one that wrote zero or empty text.
struct Read {
  ZuSysResult result;
  std::optional<Value> written;  // empty: the out argument kept its sentinel
};

// Presets the out variable with a marker, calls the getter and reports a value only if the marker
// is gone. A getter that really wrote the marker's own bits would look as if it had written
// nothing, so table values must stay clear of the markers.
Read readWith(Getter getter, ImxSysResource& resource, uint32_t id) {
  switch (getter) {
    case Getter::Int32: {
      int32_t v = 0x5A5A5A5A;
      const ZuSysResult r = resource.getInt32Property(id, &v);
      return {r, v == 0x5A5A5A5A ? std::nullopt : std::optional<Value>(v)};
    }
    case Getter::UInt32: {
      uint32_t v = 0xA5A5A5A5;
      const ZuSysResult r = resource.getUInt32Property(id, &v);
      return {r, v == 0xA5A5A5A5 ? std::nullopt : std::optional<Value>(v)};
    }
    case Getter::Guid: {
      const ZuSysGuid sentinel{0xA5A5A5A5, 0xA5A5, 0xA5A5, {0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5}};
      ZuSysGuid v = sentinel;
      const ZuSysResult r = resource.getGuidProperty(id, &v);
      return {r, v == sentinel ? std::nullopt : std::optional<Value>(v)};
    }
    case Getter::String: {
      // The resource's own address serves as a non-null marker that cannot be a text buffer. It is
      // only compared, not read through or freed.
      char16_t* v = reinterpret_cast<char16_t*>(&resource);
      const ZuSysResult r = resource.getStringProperty(id, &v);
      // Text differs from the numbers here: a null pointer counts as nothing written, so a string
      // getter that has no text is expected to clear the pointer.
      if (v == nullptr) return {r, std::nullopt};
      // A pointer left alone becomes a text that equals neither an empty optional nor a table
      // value, so tests that compare the written part fail on it.
      if (v == reinterpret_cast<char16_t*>(&resource)) return {r, Value(std::string("<untouched>"))};
      return {r, Value(takeText(v))};
    }
  }
  // Reached only by a value outside the four enumerators; the cases above all return.
  return {kZuSysFail, std::nullopt};
}

// The line goes into the description file and also labels failures. The alternative held in
// expected must fit the getter, because variants of different alternatives are unequal: int32_t 1
// does not match uint32_t 1.
struct Property {
  const char* line;
  uint32_t id;
  Getter getter;
  Value expected;
};

// Built on first call and shared afterwards, so the returned reference stays valid. The rows cover
// edges of the number and text forms: 0x1F reads as 31, 0xFFFFFFFF reads as -1 through the signed
// getter, and quotes keep the outer spaces of the alias.
const std::vector<Property>& everyProperty() {
  static const std::vector<Property> table = {
      {"is_device = 1", kZuSysPropIsDevice, Getter::UInt32, uint32_t{1}},
      {"product_id = 0x7A11", kZuSysPropProductId, Getter::UInt32, uint32_t{0x7A11}},
      {"product_number = 4294967295", kZuSysPropProductNumber, Getter::UInt32, uint32_t{0xFFFFFFFF}},
      {"present = 1", kZuSysPropIsPresent, Getter::Int32, int32_t{1}},
      {"guid = {0123ABCD-4567-89ef-0123-456789ABCDEF}", kZuSysPropDeviceGuid, Getter::Guid,
       ZuSysGuid{0x0123ABCD, 0x4567, 0x89EF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}}},
      {"alias = \"  two spaces  \"", kZuSysPropAlias, Getter::String, std::string("  two spaces  ")},
      {"name = Gerät 𝄞 #1", kZuSysPropName, Getter::String, std::string("Gerät 𝄞 #1")},
      {"model = PXI-M210", kZuSysPropModel, Getter::String, std::string("PXI-M210")},
      {"serial_number = 01ABCDEF", kZuSysPropSerialNumber, Getter::String, std::string("01ABCDEF")},
      {"bus_type = 1", kZuSysPropBusType, Getter::UInt32, uint32_t{1}},
      {"slot = -3", kZuSysPropSlot, Getter::Int32, int32_t{-3}},
      {"chassis = PXI3", kZuSysPropChassis, Getter::String, std::string("PXI3")},
      {"bus_number = 0x1F", kZuSysPropBusNumber, Getter::UInt32, uint32_t{31}},
      {"socket_number = 14", kZuSysPropSocketNumber, Getter::UInt32, uint32_t{14}},
      {"function_number = 0", kZuSysPropFunctionNumber, Getter::UInt32, uint32_t{0}},
      {"extra_value_1 = 0xFFFFFFFF", kZuSysPropExtraValue1, Getter::Int32, int32_t{-1}},
      {"extra_value_2 = -2147483648", kZuSysPropExtraValue2, Getter::Int32, int32_t{INT32_MIN}},
  };
  return table;
}

class ZuSysApiProperties : public ::testing::Test {
protected:
  // Uses one fixed file name, so a second call replaces the device instead of adding another. A
  // wrong count is recorded without stopping, and an empty search gives an empty reference, which
  // is why callers assert the reference before using it.
  ComRef<ImxSysResource> onlyResource(const std::string& text) {
    root.writeDevice("device.ini", text);
    auto found = findAll(*framework);
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? ComRef<ImxSysResource>() : found[0];
  }

  // Must stay declared before the framework: members are built in order, so ZU_RT_ROOT is set when
  // the framework is created, and the directory outlives the framework on the way down.
  TempRoot root;
  ComRef<ImxSysFramework> framework = instantiate();
};

TEST_F(ZuSysApiProperties, EveryPropertyReadsAsWrittenWithItsGetter) {
  std::string text = "expert = samplex\n";
  for (const auto& p : everyProperty()) text += std::string(p.line) + "\n";
  auto resource = onlyResource(text);
  ASSERT_TRUE(resource);
  for (const auto& p : everyProperty()) {
    const Read read = readWith(p.getter, *resource, p.id);
    EXPECT_EQ(read.result, kZuSysOk) << p.line;
    // An empty optional is unequal to any value, so a getter that reports success without writing
    // fails here.
    EXPECT_EQ(read.written, p.expected) << p.line;
  }
}

TEST_F(ZuSysApiProperties, LeftOutPropertyIsAbsentAndLeavesTheOutValue) {
  auto resource = onlyResource("expert = samplex\n");
  ASSERT_TRUE(resource);
  for (const auto& p : everyProperty()) {
    const Read read = readWith(p.getter, *resource, p.id);
    EXPECT_EQ(read.result, kZuSysPropertyAbsent) << p.line;
    EXPECT_EQ(read.written, std::nullopt) << p.line;
  }
}

// Gives each property a failure code instead of a value and expects that code back unchanged with
// nothing written, whether the code is an error, a positive success or the absent code itself.
TEST_F(ZuSysApiProperties, FailMarkerReturnsItsCodeWithoutWriting) {
  struct Case {
    const char* code;
    ZuSysResult expected;
  };
  // A positive code is a success that writes nothing.
  for (const Case c : {Case{"0x80004005", kZuSysFail}, Case{"-52003", -52003}, Case{"1", 1},
                       Case{"0x80040371", kZuSysPropertyAbsent}}) {
    std::string text = "expert = samplex\n";
    // Keeps the text before the equals sign, including its space, and puts the marker after it:
    // "slot = -3" with code -52003 becomes "slot = !fail -52003".
    for (const auto& p : everyProperty())
      text += std::string(p.line).substr(0, std::string(p.line).find('=')) + "= !fail " + c.code + "\n";
    auto resource = onlyResource(text);
    ASSERT_TRUE(resource);
    for (const auto& p : everyProperty()) {
      const Read read = readWith(p.getter, *resource, p.id);
      EXPECT_EQ(read.result, c.expected) << p.line << " failing with " << c.code;
      EXPECT_EQ(read.written, std::nullopt) << p.line << " failing with " << c.code;
    }
  }
}

// Tries the three unfitting getters on each property, against a device that has them all and one
// that has none. The type check must therefore come before the lookup, or the empty device would
// answer absent.
TEST_F(ZuSysApiProperties, WrongGetterIsATypeMismatchWhetherOrNotTheDeviceHasIt) {
  std::string text = "expert = samplex\n";
  for (const auto& p : everyProperty()) text += std::string(p.line) + "\n";
  auto full = onlyResource(text);
  // Overwrites the same file, so this search also finds one device, while the first reference is
  // still held.
  auto empty = onlyResource("expert = samplex\n");
  ASSERT_TRUE(full && empty);
  for (const auto& p : everyProperty()) {
    for (Getter other : {Getter::Int32, Getter::UInt32, Getter::Guid, Getter::String}) {
      if (other == p.getter) continue;
      for (ImxSysResource* resource : {full.get(), empty.get()}) {
        const Read read = readWith(other, *resource, p.id);
        EXPECT_EQ(read.result, kZuSysPropertyTypeMismatch) << p.line;
        EXPECT_EQ(read.written, std::nullopt) << p.line;
      }
    }
  }
}

TEST_F(ZuSysApiProperties, UnknownIdentifierIsAbsentAndNullOutIsRefused) {
  auto resource = onlyResource(device("samplex", "Dmm1", "slot = 2\n"));
  ASSERT_TRUE(resource);
  for (Getter getter : {Getter::Int32, Getter::UInt32, Getter::Guid, Getter::String})
    EXPECT_EQ(readWith(getter, *resource, 0x1234000).result, kZuSysPropertyAbsent);
  // Each getter gets a property of its own type, so the null pointer is the only thing wrong with
  // the call.
  EXPECT_EQ(resource->getInt32Property(kZuSysPropSlot, nullptr), kZuSysNullPointer);
  EXPECT_EQ(resource->getUInt32Property(kZuSysPropIsDevice, nullptr), kZuSysNullPointer);
  // This device has no guid line, so the expected code also shows that the null check wins over
  // absence.
  EXPECT_EQ(resource->getGuidProperty(kZuSysPropDeviceGuid, nullptr), kZuSysNullPointer);
  EXPECT_EQ(resource->getStringProperty(kZuSysPropName, nullptr), kZuSysNullPointer);
}

// Covers both spellings of empty text, nothing after the equals sign and a pair of quotes. The
// getter must hand out a real, zero-length text, since a null pointer would read back as nothing
// written.
TEST_F(ZuSysApiProperties, EmptyTextIsPresentNotAbsent) {
  auto resource = onlyResource("expert = samplex\nalias =\nmodel = \"\"\n");
  ASSERT_TRUE(resource);
  for (uint32_t id : {kZuSysPropAlias, kZuSysPropModel}) {
    const Read read = readWith(Getter::String, *resource, id);
    EXPECT_EQ(read.result, kZuSysOk);
    EXPECT_EQ(read.written, Value(std::string()));
  }
}

}  // namespace
}  // namespace zusys::test
