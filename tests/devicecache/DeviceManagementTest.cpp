// SPDX-License-Identifier: MIT
#include "zuslid/DeviceManagement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Identities.h"
#include "support/ChildProcess.h"
#include "support/ContextText.h"
#include "support/TempRoot.h"
#include "zuslid/DeviceBlock.h"
#include "zuslid/utilities/sharedMem.h"

namespace {

using zuslid::DeviceManagement;
using zutest::guidOf;

// Checks how DeviceManagement numbers devices by key, GUID or location and keeps the result in a
// block file shared by the processes on one root. The tests look up identities in a fresh
// TempRoot, then compare the returned numbers, the status or the raw file bytes. Some of them
// first write a block through sharedMem or damage the file by path, to see whether a lookup joins,
// refuses or restores it. refusedAs recognises a refusal by its code, its location and its full
// context, which must name the block file and the given reason.
bool refusedAs(const zuerr::Status& status, const std::filesystem::path& path, const std::string& why) {
  const std::string context = status.contextText();
  return status.code == -52003 &&
         context.find(R"("file":"zuslid\\DeviceManagement","line":300,)") != std::string::npos &&
         zutest::withoutLocation(context) ==
             R"({"error_constant":"zuapalerr_softwareFaultAPALInternalUseOnly","translator":"mxlator_zuVarnok",)"
             R"("translator_info":{"is_debug":"0","version":1,"ordered_data":[)"
             R"({"type":"elaboration","usage":"kSidlInitialization"},)"
             R"({"type":"usage","usage":"kUsageTypeFilePath","value":")" + path.string() +
                 R"(","value_type":"string"},{"type":"usage","usage":"kSidlUsageTypeReason","value":")" + why +
                 R"(","value_type":"string"}]}})";
}

// Numbers start at 1 and grow by one per new identity, so the six identities here end at 6 and a
// repeated lookup gives back the earlier number.
TEST(DeviceManagement, NumbersInOrderOfFirstSight) {
  zutest::TempRoot root;
  zuerr::Status status;
  EXPECT_EQ(DeviceManagement::getDeviceNumberByGuid(guidOf(10), status), 1u);
  EXPECT_EQ(DeviceManagement::getDeviceNumberByGuid(guidOf(11), status), 2u);
  EXPECT_EQ(DeviceManagement::getDeviceNumberByGuid(guidOf(10), status), 1u);
  // The same value as key and as location: two identities.
  EXPECT_EQ(DeviceManagement::getDeviceNumberByKey(7, status), 3u);
  EXPECT_EQ(DeviceManagement::getDeviceNumberByLocation(7, 0, 0, status), 4u);
  // Key 0 is a key like any other.
  EXPECT_EQ(DeviceManagement::getDeviceNumberByKey(0, status), 5u);
  EXPECT_EQ(DeviceManagement::getDeviceNumberByKey(0, status), 5u);
  EXPECT_EQ(DeviceManagement::getDeviceNumberByLocation(7, 0, 1, status), 6u);
  EXPECT_EQ(DeviceManagement::getDeviceNumberByKey(7, status), 3u);
  EXPECT_EQ(status.code, 0);

  // With an error already held the result is 0, though key 7 has number 3, and the null context
  // shows that nothing was added to the status.
  zuerr::Status held(-1);
  EXPECT_EQ(DeviceManagement::getDeviceNumberByKey(7, held), 0u);
  EXPECT_EQ(held.context, nullptr);
}

// Other processes read the same bytes, so the offsets are fixed: an 8-byte header, then 512 slots
// of 24 bytes, 8 + 512 * 24 = 12296. The slots used here start at 8, 32 and 56, each with the
// number, the kind (0 key, 1 GUID, 2 location) and 16 bytes of identity.
TEST(DeviceManagement, BlockLayoutIsTheSharedOne) {
  zutest::TempRoot root;
  zuerr::Status status;
  ZuSysGuid guid{0x11223344, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x01}};
  ASSERT_EQ(DeviceManagement::getDeviceNumberByKey(0xA1B2C3D4, status), 1u);
  ASSERT_EQ(DeviceManagement::getDeviceNumberByGuid(guid, status), 2u);
  ASSERT_EQ(DeviceManagement::getDeviceNumberByLocation(3, 4, 5, status), 3u);
  std::ifstream in(root / "Shared Memory/slid/zuVarnok_DevMgmtSharedMem", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 12296u);
  const auto word = [&](size_t at) {
    return zuslid::deviceblock::loadWord(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
  };
  EXPECT_EQ(word(0), 4u);  // next number
  EXPECT_EQ(word(4), 1u);  // version
  EXPECT_EQ(word(8), 1u);
  EXPECT_EQ(word(12), 0u);
  EXPECT_EQ(word(16), 0xA1B2C3D4u);
  EXPECT_EQ(word(32), 2u);
  EXPECT_EQ(word(36), 1u);
  // The GUID's first three fields are stored low byte first, its last eight bytes as they stand.
  EXPECT_EQ(bytes.substr(40, 16), std::string("\x44\x33\x22\x11\x66\x55\x88\x77\x99\xAA\xBB\xCC\xDD\xEE\xF0\x01", 16));
  EXPECT_EQ(word(56), 3u);
  EXPECT_EQ(word(60), 2u);
  EXPECT_EQ(word(64), 3u);
  EXPECT_EQ(word(68), 4u);
  EXPECT_EQ(word(72), 5u);
}

// A full block fails nothing: a new identity of any kind has no number,
// and neither gets one later nor takes one from another identity.
TEST(DeviceManagement, FullBlockLeavesNewIdentitiesWithoutNumber) {
  zutest::TempRoot root;
  zuerr::Status status;
  for (uint32_t key = 0; key < 512; ++key) {
    ASSERT_EQ(DeviceManagement::getDeviceNumberByKey(key + 100, status), key + 1);
  }
  // k5000 comes twice to show that its first lookup, which got no number, did not reserve one for
  // later.
  for (const char* identity : {"k5000", "g1", "l1.2.3", "k5000"}) {
    SCOPED_TRACE(identity);
    zuerr::Status full;
    EXPECT_EQ(zutest::numberOf(identity, full), DeviceManagement::kNumberUnknown);
    EXPECT_EQ(full.code, 0) << full.contextText();
  }
  EXPECT_EQ(DeviceManagement::getDeviceNumberByKey(100, status), 1u);
  EXPECT_EQ(DeviceManagement::getDeviceNumberByKey(611, status), 512u);
  EXPECT_EQ(status.code, 0);
}

// An open's devices are numbered together, in the order given: known
// identities keep their numbers, one named twice gets one number, new ones
// take the last free slots in order and the rest find the block full.
TEST(DeviceManagement, NumberAllGivesTheNumbersOfLookupsInTurn) {
  zutest::TempRoot root;
  zuerr::Status status;
  // Keys 100 to 609 take numbers 1 to 510, leaving two slots free for the call below.
  for (uint32_t key = 0; key < 510; ++key) {
    ASSERT_EQ(DeviceManagement::getDeviceNumberByKey(key + 100, status), key + 1);
  }
  // Key 101 already has 2, key 9000 takes 511 and the GUID 512; the second 9000 repeats 511, the
  // location finds no slot and key 100 still has 1.
  const zuslid::DeviceIdentity identities[] = {
      DeviceManagement::keyIdentity(101),          DeviceManagement::keyIdentity(9000),
      DeviceManagement::guidIdentity(guidOf(1)),   DeviceManagement::keyIdentity(9000),
      DeviceManagement::locationIdentity(1, 2, 3), DeviceManagement::keyIdentity(100),
  };
  uint32_t numbers[6] = {};
  DeviceManagement::numberAll(identities, 6, numbers, status);
  ASSERT_EQ(status.code, 0) << status.contextText();
  const uint32_t unknown = DeviceManagement::kNumberUnknown;
  EXPECT_EQ(std::vector<uint32_t>(numbers, numbers + 6), (std::vector<uint32_t>{2, 511, 512, 511, unknown, 1}));
  // What the one write left in the file is what every later lookup sees.
  for (const auto& [identity, number] : std::vector<std::pair<const char*, uint32_t>>{
           {"k9000", 511}, {"g1", 512}, {"l1.2.3", unknown}, {"k609", 510}}) {
    SCOPED_TRACE(identity);
    EXPECT_EQ(zutest::numberOf(identity, status), number);
  }
  std::ifstream in(root / "Shared Memory/slid/zuVarnok_DevMgmtSharedMem", std::ios::binary);
  unsigned char next[4] = {};
  in.read(reinterpret_cast<char*>(next), 4);
  // The next number stands one past the last given, 512; the location that got none did not raise
  // it.
  EXPECT_EQ(zuslid::deviceblock::loadWord(next), 513u);

  zuerr::Status held(-1);
  // Setting 7 first shows that the call itself writes the 0 when the status already holds an
  // error.
  numbers[0] = 7;
  DeviceManagement::numberAll(identities, 1, numbers, held);
  EXPECT_EQ(numbers[0], 0u);
  EXPECT_EQ(held.context, nullptr);
}

// A block that no user of the layout would have written, held by another
// opener (else it would simply be made afresh): every lookup refuses it,
// naming the file and what is wrong.
TEST(DeviceManagement, PlantedBlocksAreRefused) {
  namespace block = zuslid::deviceblock;
  const auto word = [](unsigned char* data, size_t at, uint32_t value) { block::storeWord(data + at, value); };
  // Slot i's word at `field`.
  const auto slotWord = [](unsigned char* data, uint32_t i, size_t field, uint32_t value) {
    block::storeWord(block::slot(data, i) + field, value);
  };
  // Each why is the exact reason text refusedAs expects, and each plant makes one change to the
  // sound block prepared below.
  const struct {
    const char* why;
    void (*plant)(unsigned char* data);
  } cases[] = {
      {"version 2, expected 1", [](unsigned char* d) { block::storeWord(d + block::kVersionOffset, 2); }},
      {"next number 0", [](unsigned char* d) { block::storeWord(d + block::kNextNumberOffset, 0); }},
      {"slot 1 has kind 7",
       [](unsigned char* d) { block::storeWord(block::slot(d, 1) + block::kKindOffset, 7); }},
      {"slot 1 has number 9, not below the next number 3",
       [](unsigned char* d) { block::storeWord(block::slot(d, 1) + block::kNumberOffset, 9); }},
      {"slot 3 is in use after the free slot 2",
       [](unsigned char* d) { block::storeWord(block::slot(d, 3) + block::kNumberOffset, 2); }},
      {"number 1 is given twice",
       [](unsigned char* d) { block::storeWord(block::slot(d, 1) + block::kNumberOffset, 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    zutest::TempRoot root;
    // The child both plants the block and does the lookups. Every case gets a new root and a new
    // process, so nothing a lookup leaves in memory reaches the next case.
    const zutest::ChildEnd end = zutest::runInChild([&](std::string& report) {
      zuerr::Status status;
      zuslid::SharedMemHolder planted;
      zuslid::sharedMem::open(block::kSize, "zuVarnok_DevMgmtSharedMem", planted, status);
      auto* data = static_cast<unsigned char*>(planted.data);
      // A sound block with two numbers, then the one fault.
      word(data, block::kNextNumberOffset, 3);
      word(data, block::kVersionOffset, 1);
      // Slots 0 and 1 hold 1 and 2, below the next number 3, and slot 2 stays free. Slot 0 keeps
      // kind 0, a key. A planted 9 is thus out of range, and a number in slot 3 leaves a gap at
      // slot 2.
      slotWord(data, 0, block::kNumberOffset, 1);
      slotWord(data, 1, block::kNumberOffset, 2);
      slotWord(data, 1, block::kKindOffset, block::kGuid);
      c.plant(data);
      // The edits so far are in planted.data; store writes them out, so it must come before the
      // lookups.
      zuslid::sharedMem::store(planted, 0, block::kSize, status);
      for (const char* identity : {"g1", "k1", "l1.1.1"}) {
        zuerr::Status lookup;
        const uint32_t number = zutest::numberOf(identity, lookup);
        // The report is rewritten for each identity, so after return 1 it shows the lookup that
        // was not refused as expected.
        report = std::string(identity) + " " + std::to_string(number) + " " + lookup.contextText();
        if (number != 0 || !refusedAs(lookup, root / "Shared Memory/slid/zuVarnok_DevMgmtSharedMem", c.why)) {
          return 1;
        }
      }
      return status.code == 0 ? 0 : 2;
    });
    EXPECT_TRUE(end.succeeded()) << end.describe();
  }
}

// Under a holder, a block cut short, garbled or stripped of a number it
// gave is put back from the holder's copy, and numbering goes on from it.
// (Before, every lookup failed with -52008 "Mismatched size" or -52003
// until the last holder ended.)
TEST(DeviceManagement, ABlockDamagedUnderAHolderIsRestoredFromItsCopy) {
  namespace block = zuslid::deviceblock;
  zutest::TempRoot root;
  const std::filesystem::path file = root / "Shared Memory/slid/zuVarnok_DevMgmtSharedMem";
  zuerr::Status status;
  ASSERT_EQ(DeviceManagement::getDeviceNumberByKey(1, status), 1u);
  ASSERT_EQ(DeviceManagement::getDeviceNumberByKey(2, status), 2u);
  const auto contents = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // These bytes, with keys 1 and 2 numbered, are what each repair must reproduce exactly.
  const std::string whole = contents();
  ASSERT_EQ(whole.size(), block::kSize);
  const auto overwrite = [&](size_t offset, const std::string& bytes) {
    // Opening for both reading and writing keeps the file's other bytes; out alone would truncate
    // it.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  // The lost number is slot 1, bytes 32 to 55, which held key 2. Lowering the next number from 3
  // to 2 would let 2 be given again.
  const struct {
    const char* what;
    std::function<void()> damage;
  } cases[] = {
      // By path: no descriptor of this process is closed, so it keeps holding the block.
      {"cut to 4096 bytes", [&] { ASSERT_EQ(::truncate(file.c_str(), 4096), 0); }},
      {"cut to nothing", [&] { ASSERT_EQ(::truncate(file.c_str(), 0), 0); }},
      {"grown", [&] { ASSERT_EQ(::truncate(file.c_str(), 20000), 0); }},
      {"another version", [&] { overwrite(block::kVersionOffset, std::string("\2\0\0\0", 4)); }},
      {"all zeros", [&] { overwrite(0, std::string(block::kSize, '\0')); }},
      {"a number given lost", [&] { overwrite(block::kSlotsOffset + block::kSlotSize, std::string(24, '\0')); }},
      {"next number lowered", [&] { overwrite(block::kNextNumberOffset, std::string("\2\0\0\0", 4)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage();
    zuerr::Status lookup;
    // Key 2 is the one to ask for: if its wiped slot were believed free, it would come back as 3.
    EXPECT_EQ(DeviceManagement::getDeviceNumberByKey(2, lookup), 2u) << lookup.contextText();
    EXPECT_EQ(contents(), whole);
  }
  EXPECT_EQ(DeviceManagement::getDeviceNumberByKey(3, status), 3u) << status.contextText();
}

// The same planting with no fault: a block from a trusted writer is believed.
TEST(DeviceManagement, ASoundBlockHeldByAnotherOpenerIsJoined) {
  namespace block = zuslid::deviceblock;
  zutest::TempRoot root;
  zuerr::Status status;
  zuslid::SharedMemHolder planted;
  ASSERT_TRUE(zuslid::sharedMem::open(block::kSize, "zuVarnok_DevMgmtSharedMem", planted, status));
  auto* data = static_cast<unsigned char*>(planted.data);
  // Numbers may have gaps: slot 0 holds 5 and the next is 8, so key 78 gets 8, not 6. The kind is
  // left at 0, which is a key.
  block::storeWord(data + block::kNextNumberOffset, 8);
  block::storeWord(data + block::kVersionOffset, 1);
  block::storeWord(block::slot(data, 0) + block::kNumberOffset, 5);
  block::storeWord(block::slot(data, 0) + block::kIdentityOffset, 77);
  zuslid::sharedMem::store(planted, 0, block::kSize, status);
  EXPECT_EQ(DeviceManagement::getDeviceNumberByKey(77, status), 5u);
  EXPECT_EQ(DeviceManagement::getDeviceNumberByKey(78, status), 8u);
  EXPECT_EQ(status.code, 0) << status.contextText();
}

TEST(DeviceManagement, MissingSharedMemoryDirectoryIsCreated) {
  zutest::TempRoot root;
  // Not even the root exists here, so the first lookup has to make it and the directories below
  // before it can create its two files.
  const std::filesystem::path fresh = root / "fresh root";
  setenv("ZU_RT_ROOT", fresh.c_str(), 1);
  zuerr::Status status;
  EXPECT_EQ(DeviceManagement::getDeviceNumberByKey(1, status), 1u) << status.contextText();
  EXPECT_TRUE(std::filesystem::is_regular_file(fresh / "Shared Memory/slid/zuVarnok_DevMgmtMutex"));
  EXPECT_TRUE(std::filesystem::is_regular_file(fresh / "Shared Memory/slid/zuVarnok_DevMgmtSharedMem"));
}

// A root where the shared directory cannot be made: this user's own place.
TEST(DeviceManagement, AnUnusableSharedDirectoryFallsBackToThisUsersOwn) {
  zutest::TempRoot root;
  // A regular file as the root makes every mkdir below it fail, whatever rights the user running
  // the test has.
  std::ofstream(root / "blocker") << "x";
  const std::filesystem::path runtime = root.makeDirectory("run");
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("ZU_RT_ROOT", (root / "blocker").c_str(), 1);
  zuerr::Status status;
  EXPECT_EQ(DeviceManagement::getDeviceNumberByKey(1, status), 1u) << status.contextText();
  EXPECT_EQ(DeviceManagement::getDeviceNumberByKey(2, status), 2u);
  std::vector<std::filesystem::path> places;
  // The name of the directory under zuVarnok is not assumed; the test only needs exactly one,
  // holding both files.
  for (const auto& entry : std::filesystem::directory_iterator(runtime / "zuVarnok")) places.push_back(entry.path());
  ASSERT_EQ(places.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_regular_file(places[0] / "zuVarnok_DevMgmtMutex"));
  EXPECT_EQ(std::filesystem::file_size(places[0] / "zuVarnok_DevMgmtSharedMem"), 12296u);
  unsetenv("XDG_RUNTIME_DIR");
}

TEST(DeviceManagement, ThreadsMeetingAtTheFirstLookupAgree) {
  zutest::TempRoot root;
  std::vector<std::string> identities;
  for (int i = 0; i < 12; ++i) identities.push_back("g" + std::to_string(i));
  for (int i = 0; i < 6; ++i) identities.push_back("l1." + std::to_string(i) + ".0");
  for (int i = 0; i < 6; ++i) identities.push_back("k" + std::to_string(i));
  constexpr int kThreads = 8;
  // Each thread writes only its own element of seen and codes, sized beforehand, so they need no
  // lock.
  std::vector<std::map<std::string, uint32_t>> seen(kThreads);
  std::vector<int32_t> codes(kThreads, 0);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<std::string> order = identities;
      // With 24 identities the largest shift is 3 * 7 = 21, still inside the vector. Shifting, and
      // reversing for odd threads, makes the threads meet new identities in different orders.
      std::rotate(order.begin(), order.begin() + 3 * t, order.end());
      if (t % 2 == 1) std::reverse(order.begin(), order.end());
      // The latch lets no thread go until all eight have arrived, so the first lookups fall close
      // together.
      start.arrive_and_wait();
      zuerr::Status status;
      for (const std::string& identity : order) seen[t][identity] = zutest::numberOf(identity, status);
      codes[t] = status.code;
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<uint32_t> numbers;
  for (const auto& [identity, number] : seen[0]) numbers.insert(number);
  // 24 distinct numbers with least 1 and greatest 24 can only be 1 to 24 without gaps.
  EXPECT_EQ(numbers.size(), identities.size());
  EXPECT_EQ(*numbers.begin(), 1u);
  EXPECT_EQ(*numbers.rbegin(), identities.size());
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(codes[t], 0);
    EXPECT_EQ(seen[t], seen[0]) << "thread " << t;
  }
}

}  // namespace
