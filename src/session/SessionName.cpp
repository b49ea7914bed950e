// SPDX-License-Identifier: MIT
#include "session/SessionName.h"

#include <pthread.h>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace zuvarnok {

namespace {

constexpr uint64_t rotate(uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

void round(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
  v0 += v1;
  v1 = rotate(v1, 13);
  v1 ^= v0;
  v0 = rotate(v0, 32);
  v2 += v3;
  v3 = rotate(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = rotate(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = rotate(v1, 17);
  v1 ^= v2;
  v2 = rotate(v2, 32);
}

// SipHash-2-4 of one 64-bit word (its eight bytes, little-endian).
uint64_t sipHash(const uint64_t key[2], uint64_t word) {
  uint64_t v0 = key[0] ^ 0x736f6d6570736575ULL;
  uint64_t v1 = key[1] ^ 0x646f72616e646f6dULL;
  uint64_t v2 = key[0] ^ 0x6c7967656e657261ULL;
  uint64_t v3 = key[1] ^ 0x7465646279746573ULL;
  const auto compress = [&](uint64_t m) {
    v3 ^= m;
    round(v0, v1, v2, v3);
    round(v0, v1, v2, v3);
    v0 ^= m;
  };
  compress(word);
  compress(uint64_t{8} << 56);
  v2 ^= 0xff;
  for (int i = 0; i < 4; ++i) round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

std::mutex lock;
bool keyed = false;
uint64_t key[2];
uint64_t counter = 0;

// A forked child takes a key of its own at its first name; it has only the
// thread that forked, which was not naming a session then (fork waits for
// the calls in progress, platform/ForkGate.h).
void forgetKeyInChild() { keyed = false; }

}  // namespace

std::string freshSessionName() {
  boost::uuids::uuid name;
  {
    const std::lock_guard guard(lock);
    if (!keyed) {
      static const bool forkSeen = ::pthread_atfork(nullptr, nullptr, forgetKeyInChild) == 0;
      (void)forkSeen;
      // The system's randomness, as a random UUID would take it (and failing
      // as that would).
      const boost::uuids::uuid random = boost::uuids::random_generator()();
      std::memcpy(key, random.data, sizeof key);
      keyed = true;
    }
    const uint64_t halves[2] = {sipHash(key, counter * 2), sipHash(key, counter * 2 + 1)};
    ++counter;
    std::memcpy(name.data, halves, sizeof name.data);
  }
  name.data[6] = static_cast<uint8_t>((name.data[6] & 0x0F) | 0x40);  // version 4
  name.data[8] = static_cast<uint8_t>((name.data[8] & 0x3F) | 0x80);  // variant 1
  return boost::uuids::to_string(name);
}

}  // namespace zuvarnok
