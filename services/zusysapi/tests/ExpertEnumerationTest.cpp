// SPDX-License-Identifier: MIT
// enumerateExperts: the built-in experts (the hardware's among them) and
// those the files name.
#include "SysApiTestSupport.h"

namespace zusys::test {
namespace {

using Names = std::vector<std::string>;

// Compares the complete, ordered list of expert names with what the built-in set and the
// description files together should give, with and without a filter.
class ZuSysApiExperts : public ::testing::Test {
protected:
  TempRoot root;
  ComRef<ImxSysFramework> framework = instantiate();
};

TEST_F(ZuSysApiExperts, BuiltInExpertsComeFirstAndFileExpertsOnce) {
  EXPECT_EQ(expertNames(*framework), (Names{"samplex", "zu-orvo", "zu-kesta", "zuTolm", "zuwendrik", "zu-hardware"}));

  root.writeDevice("a.ini", device("exampleExpert", "A"));
  root.writeDevice("b.ini", device("SAMPLEX", "B"));
  root.writeDevice("c.ini", device("ExampleExpert", "C"));
  root.writeDevice("d.ini", device("zu-extra", "D"));
  root.writeDevice("e.ini", "expert = broken\nslot = x\n");
  ::testing::internal::CaptureStderr();
  // Names match without regard to case: SAMPLEX adds nothing to the built-in samplex, and
  // ExampleExpert folds into exampleExpert, the spelling of the earlier file. The expert of e.ini
  // is absent because its slot is no number and the file is skipped.
  EXPECT_EQ(expertNames(*framework), (Names{"samplex", "zu-orvo", "zu-kesta", "zuTolm", "zuwendrik",
                                            "zu-hardware", "exampleExpert", "zu-extra"}));
  ::testing::internal::GetCapturedStderr();
}

TEST_F(ZuSysApiExperts, FilterTextNamesTheExpertsWanted) {
  root.writeDevice("a.ini", device("exampleExpert", "A"));
  // A null filter asks for all experts. The second filter lists exampleexpert first, yet zuTolm
  // leads the result: order comes from the enumeration, not the filter.
  const std::pair<const char16_t*, Names> cases[] = {
      {nullptr,
       {"samplex", "zu-orvo", "zu-kesta", "zuTolm", "zuwendrik", "zu-hardware", "exampleExpert"}},
      {u"exampleexpert, ZUTOLM", {"zuTolm", "exampleExpert"}},
      {u"nobody", {}},
  };
  for (const auto& [filter, expected] : cases)
    EXPECT_EQ(expertNames(*framework, filter), expected) << toUtf8(filter);
}

}  // namespace
}  // namespace zusys::test
