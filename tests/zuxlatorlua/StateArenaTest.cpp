// SPDX-License-Identifier: MIT
// A script state on the arena: small and large blocks, blocks that grow and
// shrink in place or move, and more garbage than the chunks may hold, all
// with the contents kept (AddressSanitizer watches the rest).
#include "zuxlatorlua/StateArena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <lua.hpp>
#include <string>

#include "XlatorFixture.h"

namespace {

using zuxlatorlua::StateArena;

TEST(StateArena, BlocksKeepTheirContentsAsTheyGrowShrinkAndMove) {
  StateArena arena;
  auto* a = static_cast<char*>(StateArena::allocate(&arena, nullptr, 0, 10));
  std::memcpy(a, "0123456789", 10);
  // The last block grows where it is.
  auto* grown = static_cast<char*>(StateArena::allocate(&arena, a, 10, 100));
  EXPECT_EQ(grown, a);
  EXPECT_EQ(std::string(grown, 10), "0123456789");
  auto* b = static_cast<char*>(StateArena::allocate(&arena, nullptr, 0, 32));
  std::memset(b, 'b', 32);
  // Not the last one any more: it moves, its contents with it.
  auto* moved = static_cast<char*>(StateArena::allocate(&arena, grown, 100, 200));
  EXPECT_NE(moved, grown);
  EXPECT_EQ(std::string(moved, 10), "0123456789");
  // Shrinking keeps the block.
  EXPECT_EQ(StateArena::allocate(&arena, moved, 200, 20), moved);
  // A large block is the C runtime's, and goes back to it.
  auto* large = static_cast<char*>(StateArena::allocate(&arena, b, 32, 100000));
  EXPECT_EQ(std::string(large, 32), std::string(32, 'b'));
  large = static_cast<char*>(StateArena::allocate(&arena, large, 100000, 200000));
  EXPECT_EQ(std::string(large, 32), std::string(32, 'b'));
  EXPECT_EQ(StateArena::allocate(&arena, large, 200000, 0), nullptr);
  EXPECT_EQ(StateArena::allocate(&arena, moved, 20, 0), nullptr);
}

TEST(StateArena, DestroyedWithBlocksStillTakenItFreesThemAll) {
  // What a state given back unclosed leaves: chunked, large and moved
  // blocks (LeakSanitizer reports any the arena forgets).
  auto* arena = new StateArena;
  void* small = StateArena::allocate(arena, nullptr, 0, 24);
  void* large = StateArena::allocate(arena, nullptr, 0, 50000);
  void* other = StateArena::allocate(arena, nullptr, 0, 9000);
  large = StateArena::allocate(arena, large, 50000, 120000);
  EXPECT_EQ(StateArena::allocate(arena, other, 9000, 0), nullptr);
  other = StateArena::allocate(arena, nullptr, 0, 7000);
  EXPECT_NE(small, nullptr);
  EXPECT_NE(large, nullptr);
  EXPECT_NE(other, nullptr);
  delete arena;
}

TEST(StateArena, AStateThatMakesMuchGarbageStillComputesRightly) {
  auto* arena = new StateArena;
  lua_State* L = lua_newstate(&StateArena::allocate, arena);
  ASSERT_NE(L, nullptr);
  luaL_openlibs(L);
  // About 40 MB of strings made and dropped (past what the chunks hold),
  // tables growing, a long text.
  EXPECT_EQ(zutest::evalIn(L,
                           "local kept = {} "
                           "for i = 1, 20000 do "
                           "  local s = string.rep(string.char(65 + i % 26), 2000) .. i "
                           "  if i % 1000 == 0 then kept[#kept + 1] = s end "
                           "end "
                           "local long = table.concat(kept, ',') "
                           "return #kept .. ':' .. #long .. ':' .. kept[20]:sub(-5)"),
            "20:40110:20000");
  lua_close(L);
  delete arena;
}

}  // namespace
