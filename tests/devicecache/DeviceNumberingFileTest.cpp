// SPDX-License-Identifier: MIT
// The device numbering's block file as the doctor is told about it: the
// identities it holds, whether a process holds it, and this process's own
// record locks left in place by the look.
#include "zuslid/DeviceNumberingFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "zuslid/DeviceBlock.h"

namespace {

namespace block = zuslid::deviceblock;

std::string blockWith(uint32_t identities) {
  std::string data(block::kSize, '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(data.data());
  block::storeWord(bytes + block::kNextNumberOffset, identities + 1);
  block::storeWord(bytes + block::kVersionOffset, block::kVersion);
  for (uint32_t i = 0; i < identities; ++i) block::storeWord(block::slot(bytes, i) + block::kNumberOffset, i + 1);
  return data;
}

std::string contentOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// A reader's hold as every process that uses the numbering keeps it.
int holdReadLock(const std::string& path) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 1;
  lock.l_len = 1;
  EXPECT_EQ(::fcntl(file, F_SETLK, &lock), 0);
  return file;
}

TEST(DeviceNumberingFile, NoBlockFileOrOneTooShortToReadWholeGivesNothing) {
  zutest::TempRoot root;
  EXPECT_FALSE(zuslid::inspectNumberingFile((root / block::kFileName).string()));
  const std::string shortFile = root.write(block::kFileName, blockWith(3).substr(0, 100)).string();
  EXPECT_FALSE(zuslid::inspectNumberingFile(shortFile));
}

TEST(DeviceNumberingFile, CountsTheIdentitiesAndTellsWhetherTheBlockIsHeldLeavingItsLocksAndBytes) {
  for (const uint32_t identities : {0u, 1u, block::kSlotCount - 1, block::kSlotCount}) {
    SCOPED_TRACE(identities);
    zutest::TempRoot root;
    const std::string path = root.write(block::kFileName, blockWith(identities)).string();
    const std::string before = contentOf(path);

    auto unheld = zuslid::inspectNumberingFile(path);
    ASSERT_TRUE(unheld);
    EXPECT_FALSE(unheld->held);
    EXPECT_EQ(unheld->identities, identities);

    const int holder = holdReadLock(path);
    // Twice: a look that closed a descriptor of the file in this process
    // would have dropped the hold, and the second would not see it.
    for (int look = 0; look < 2; ++look) {
      auto held = zuslid::inspectNumberingFile(path);
      ASSERT_TRUE(held);
      EXPECT_TRUE(held->held);
      EXPECT_EQ(held->identities, identities);
    }
    ::close(holder);
    EXPECT_EQ(contentOf(path), before);
  }
}

}  // namespace
