// SPDX-License-Identifier: MIT
#include "zuslid/utilities/sharedMem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/ChildProcess.h"
#include "support/ContextText.h"
#include "support/TempRoot.h"

namespace {

using zuslid::SharedMemHolder;
namespace sharedMem = zuslid::sharedMem;

// Opens named blocks below a temporary root and checks what the memory, the backing file and a
// second process see of them. TempRoot stands first in each test, so the block files land in a
// directory of the test's own. open gives true for a block it made and false both for one it
// joined and for a failure, so the status has to tell the last two apart. Holders of one name in
// one process share an address and a reference count. Between processes bytes travel by store and
// load, since writing through data changes a private copy.
bool allZero(const SharedMemHolder& holder) {
  const auto* bytes = static_cast<const unsigned char*>(holder.data);
  for (uint32_t i = 0; i < holder.size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

TEST(SharedMem, SameNameTwiceIsOneCountedBlock) {
  zutest::TempRoot root;
  zuerr::Status status;
  SharedMemHolder first;
  SharedMemHolder second;
  EXPECT_TRUE(sharedMem::open(4096, "block", first, status));
  ASSERT_NE(first.data, nullptr);
  EXPECT_TRUE(allZero(first));
  // No store follows, so these bytes exist in the process's own copy alone. Finding them later
  // through third means the block itself survived the close of first.
  std::memcpy(first.data, "kept", 4);
  // False with a status of 0 means joined: the count is now two, and second gets the address first
  // already has.
  EXPECT_FALSE(sharedMem::open(4096, "block", second, status));
  EXPECT_EQ(second.data, first.data);
  EXPECT_EQ(second.size, 4096u);
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(root / "Shared Memory/slid/block"));

  // One of two references dropped: the block and its contents stay.
  sharedMem::close(first, status);
  SharedMemHolder third;
  EXPECT_FALSE(sharedMem::open(4096, "block", third, status));
  EXPECT_EQ(std::memcmp(third.data, "kept", 4), 0);

  // The last reference gone: the next open makes it afresh.
  sharedMem::close(second, status);
  // The count went 2, 1 with the close of first, back to 2 with third, and reaches 0 here.
  sharedMem::close(third, status);
  SharedMemHolder fresh;
  EXPECT_TRUE(sharedMem::open(4096, "block", fresh, status));
  EXPECT_TRUE(allZero(fresh));
  sharedMem::close(fresh, status);
}

// A block made afresh over the file of one no process holds any more is
// zeros in the file too, whether the file had its size already or not.
TEST(SharedMem, AFreshBlockIsZerosInItsFile) {
  zutest::TempRoot root;
  const std::filesystem::path file = root / "Shared Memory/slid/block";
  // The first round finds no file, the second finds one of the right size full of old bytes, and
  // the third has to cut 12296 bytes down to 64.
  for (const uint32_t size : {12296u, 12296u, 64u}) {
    zuerr::Status status;
    SharedMemHolder holder;
    ASSERT_TRUE(sharedMem::open(size, "block", holder, status)) << size;
    // The file is read before the test stores anything, so the zeros in it must come from open
    // itself.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string(size, '\0')) << size;
    // Leaves nonzero bytes in the file for the next round. Without the store the file would still
    // be zeros, and the next round would pass even if open cleared nothing.
    std::memset(holder.data, 0x5A, size);
    sharedMem::store(holder, 0, size, status);
    ASSERT_EQ(status.code, 0) << status.contextText();
    sharedMem::close(holder, status);
  }
}

TEST(SharedMem, NamesCompareExactly) {
  zutest::TempRoot root;
  zuerr::Status status;
  SharedMemHolder a;
  SharedMemHolder b;
  EXPECT_TRUE(sharedMem::open(64, "name", a, status));
  // The first name is a prefix of the second, so a comparison that stopped at the shorter length
  // would join the two blocks.
  EXPECT_TRUE(sharedMem::open(64, "name2", b, status));
  EXPECT_NE(a.data, b.data);
  sharedMem::close(a, status);
  sharedMem::close(b, status);
}

TEST(SharedMem, OtherSizeIsMismatched) {
  zutest::TempRoot root;
  zuerr::Status status;
  SharedMemHolder first;
  ASSERT_TRUE(sharedMem::open(128, "block", first, status));
  SharedMemHolder other;
  // A non-null start makes the later null check mean something: the failing open must clear the
  // holder, not just leave it alone.
  other.data = &other;
  EXPECT_FALSE(sharedMem::open(256, "block", other, status));
  EXPECT_EQ(status.code, -52008);
  EXPECT_EQ(other.data, nullptr);
  EXPECT_EQ(zutest::withoutLocation(status.contextText()),
            R"({"error_constant":"zuapalerr_osFault","translator":"mxlator_zuVarnok",)"
            R"("translator_info":{"is_debug":"0","version":1,"ordered_data":[)"
            R"({"type":"comment","comment":"Mismatched size"},)"
            R"({"type":"usage","usage":"kUsageTypeFilePath","value":")" +
                (root / "Shared Memory/slid/block").string() + R"(","value_type":"string"}]}})");
  // The file and line of the error are checked apart from the rest of the text, which is compared
  // above without them.
  EXPECT_NE(std::string(status.contextText()).find(R"("file":"zuslid\\utilities\\sharedMem","line":68)"),
            std::string::npos);

  // The existing block kept its single reference.
  zuerr::Status fresh;
  // Counts the references left by the failed open. Had it kept one, the two closes below would
  // leave the count at 1, and the open of remade would join and return false.
  SharedMemHolder again;
  EXPECT_FALSE(sharedMem::open(128, "block", again, fresh));
  EXPECT_EQ(again.data, first.data);
  // Two closes drop both references: the next open makes the block anew.
  sharedMem::close(first, fresh);
  sharedMem::close(again, fresh);
  SharedMemHolder remade;
  EXPECT_TRUE(sharedMem::open(128, "block", remade, fresh));
  EXPECT_EQ(fresh.code, 0);

  // A status that already holds an error makes open do nothing. remade still holds a block of this
  // name and size, so with a good status this call would have joined it and set data.
  zuerr::Status failed(-1);
  SharedMemHolder untouched;
  EXPECT_FALSE(sharedMem::open(128, "block", untouched, failed));
  EXPECT_EQ(untouched.data, nullptr);
  sharedMem::close(remade, fresh);
}

// What one process stores, another loads; the copy in between is private.
TEST(SharedMem, StoredBytesReachAnotherProcess) {
  zutest::TempRoot root;
  zuerr::Status status;
  SharedMemHolder mine;
  ASSERT_TRUE(sharedMem::open(64, "block", mine, status));
  std::memcpy(mine.data, "stored", 6);
  sharedMem::store(mine, 0, 3, status);  // "sto" only
  ASSERT_EQ(status.code, 0) << status.contextText();
  // The child's return value names the step that failed: 1 for making the block instead of joining
  // it, 2 for wrong bytes, 3 for a failed store.
  const zutest::ChildEnd end = zutest::runInChild([](std::string& report) {
    zuerr::Status childStatus;
    SharedMemHolder theirs;
    // This process holds the block: the child joins it, not remakes it.
    if (sharedMem::open(64, "block", theirs, childStatus)) return 1;
    sharedMem::load(theirs, childStatus);
    report = std::string(static_cast<const char*>(theirs.data), 6) + " " + childStatus.contextText();
    // Three bytes were stored, so the "red" of "stored" stayed in the parent's private copy and
    // the child sees zeros there.
    if (std::memcmp(theirs.data, "sto\0\0\0", 6) != 0) return 2;
    std::memcpy(theirs.data, "xyz", 3);
    sharedMem::store(theirs, 0, 3, childStatus);
    return childStatus.code == 0 ? 0 : 3;
  });
  EXPECT_TRUE(end.succeeded()) << end.describe();
  // Until this load the parent still sees "stored". The load replaces its unstored "red" too,
  // which is why zeros follow "xyz".
  sharedMem::load(mine, status);
  EXPECT_EQ(std::memcmp(mine.data, "xyz\0\0\0", 6), 0);
  EXPECT_EQ(sharedMem::path(mine), (root / "Shared Memory/slid/block").string());
  sharedMem::close(mine, status);
}

}  // namespace
