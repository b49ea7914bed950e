// SPDX-License-Identifier: MIT
#include "platform/compareNoCase.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "platform/AsciiCase.h"
#include "platform/caseFoldingTables.h"

namespace zuhtl {

namespace {

// Stops at the terminator, which is never consumed.
struct TerminatedBytes {
    const unsigned char* p;
    bool atEnd() const { return *p == 0; }
};

struct BoundedBytes {
    const unsigned char* p;
    const unsigned char* end;
    bool atEnd() const { return p == end; }
};

// Decoding does not check continuation bytes. A sequence cut off by the end
// of the text decodes from the bytes that are there, each missing byte
// counting as one whose low six bits are 0 (what the formula gives for a
// terminator), and nothing beyond the end is read.
template <typename Bytes>
char32_t decode(Bytes& in) {
    const unsigned char b0 = *in.p++;
    char32_t cp;
    int following;
    if (b0 < 0x80) {
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        cp = b0 & 0x1F;
        following = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0F;
        following = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
        cp = b0 & 0x07;
        following = 3;
    } else {
        return b0;
    }
    for (int i = 0; i < following; ++i) {
        cp <<= 6;
        if (!in.atEnd()) cp += static_cast<char32_t>(*in.p++ & 0x3Fu);
    }
    return cp;
}

// Writes the folding of cp to out, returns how many code points it has.
int fold(char32_t cp, char32_t* out) {
    if (cp >= 0x41) {
        for (const CaseFoldRange& r : kCaseFoldRanges) {
            if (cp < r.first) break;
            if (cp > r.last) continue;
            const char32_t* e = r.entries + (cp - r.first) * r.width;
            int n = 0;
            while (n < static_cast<int>(r.width) && e[n] != 0) {
                out[n] = e[n];
                ++n;
            }
            return n;
        }
    }
    out[0] = cp;
    return 1;
}

template <typename Bytes>
class FoldedCodePoints {
public:
    explicit FoldedCodePoints(Bytes in) : in_(in) {}

    // False when the text has no more code points.
    bool next(char32_t& cp) {
        if (pos_ == count_) {
            if (in_.atEnd()) return false;
            count_ = fold(decode(in_), held_);
            pos_ = 0;
        }
        cp = held_[pos_++];
        return true;
    }

private:
    Bytes in_;
    char32_t held_[kCaseFoldMaxWidth];
    int pos_ = 0;
    int count_ = 0;
};

unsigned char lowered(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

template <typename BytesA, typename BytesB>
int32_t compareFolded(BytesA a, BytesB b) {
    // While both texts are ASCII each byte is one code point that folds by
    // lowering A-Z, so the first difference there decides; from the first
    // byte of a multi-byte character on, code points are decoded and folded.
    for (; !a.atEnd() && !b.atEnd(); ++a.p, ++b.p) {
        const unsigned char ca = *a.p;
        const unsigned char cb = *b.p;
        if ((ca | cb) >= 0x80) break;
        if (ca == cb) continue;
        const unsigned char la = lowered(ca);
        const unsigned char lb = lowered(cb);
        if (la != lb) return la < lb ? -1 : 1;
    }
    FoldedCodePoints<BytesA> fa(a);
    FoldedCodePoints<BytesB> fb(b);
    for (;;) {
        char32_t ca = 0;
        char32_t cb = 0;
        const bool hasA = fa.next(ca);
        const bool hasB = fb.next(cb);
        if (!hasA) return hasB ? -1 : 0;
        if (!hasB) return 1;
        if (ca != cb) return ca < cb ? -1 : 1;
    }
}

const unsigned char* bytes(const char* p) { return reinterpret_cast<const unsigned char*>(p); }

// A hash of the folded code points taken as a stream of bytes (one for a
// code point below 0x80, three of 7 bits each with the high bit set for
// any other) eight at a time, so that a run of ASCII is hashed a word at a
// time; then a finaliser that spreads the low bits a hash table indexes by.
class FoldedHash {
public:
    // Eight bytes at once, only while none is held.
    void mixWord(uint64_t word) {
        hash_ = (std::rotl(hash_, 29) ^ word) * 0x9E3779B97F4A7C15ull;
        length_ += 8;
    }
    // Fewer than eight bytes, the first lowest, as the last of the stream.
    void holdWord(uint64_t word, unsigned count) {
        word_ = word;
        held_ = count;
    }
    void mix(char32_t cp) {
        if (cp < 0x80) {
            mixByte(cp);
            return;
        }
        mixByte(0x80 | (cp >> 14));
        mixByte(0x80 | ((cp >> 7) & 0x7F));
        mixByte(0x80 | (cp & 0x7F));
    }
    uint64_t value() const {
        uint64_t h = hash_;
        if (held_ != 0) h = (std::rotl(h, 29) ^ word_) * 0x9E3779B97F4A7C15ull;
        h ^= length_ + held_;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return h;
    }

private:
    void mixByte(char32_t byte) {
        word_ |= static_cast<uint64_t>(byte) << (8 * held_);
        if (++held_ < 8) return;
        const uint64_t word = word_;
        word_ = 0;
        held_ = 0;
        mixWord(word);
    }

    uint64_t hash_ = 0xCBF29CE484222325ull;
    uint64_t length_ = 0;
    uint64_t word_ = 0;  // the bytes held, the first lowest
    unsigned held_ = 0;
};

// Eight bytes, the first lowest, as mixByte gathers them.
uint64_t loadWord(const unsigned char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

constexpr uint64_t kEveryByte = 0x0101010101010101ull;

uint64_t hashFolded(BoundedBytes in) {
    const unsigned char* const begin = in.p;
    FoldedHash hash;
    // ASCII folds to itself but for A-Z, which fold to a-z.
    for (; in.end - in.p >= 8; in.p += 8) {
        const uint64_t word = loadWord(in.p);
        if ((word & (kEveryByte * 0x80)) != 0) break;
        hash.mixWord(asciiLowerWord(word));
    }
    if (in.end - in.p < 8) {
        // Fewer than eight bytes left: held as one word when all are ASCII,
        // of a text that has eight read as the last eight and shifted.
        const auto count = static_cast<unsigned>(in.end - in.p);
        uint64_t word = 0;
        if (count != 0 && in.end - begin >= 8) {
            word = loadWord(in.end - 8) >> (8 * (8 - count));
        } else {
            for (unsigned i = 0; i < count; ++i) word |= static_cast<uint64_t>(in.p[i]) << (8 * i);
        }
        if ((word & (kEveryByte * 0x80)) == 0) {
            hash.holdWord(asciiLowerWord(word), count);
            return hash.value();
        }
    }
    for (; !in.atEnd() && *in.p < 0x80; ++in.p) hash.mix(lowered(*in.p));
    FoldedCodePoints<BoundedBytes> rest(in);
    for (char32_t cp; rest.next(cp);) hash.mix(cp);
    return hash.value();
}

}  // namespace

uint64_t hashNoCase(const char* begin, const char* end) {
    return hashFolded(BoundedBytes{bytes(begin), bytes(end)});
}

uint64_t hashNoCase(const char* text) { return hashNoCase(text, text + std::strlen(text)); }

int32_t compareNoCase(const char* a, const char* b) {
    // Equal bytes first: the texts compared are short, where a loop beats
    // strcmp's set-up.
    const char* x = a;
    const char* y = b;
    while (*x != 0 && *x == *y) {
        ++x;
        ++y;
    }
    if (*x == *y) return 0;
    return compareFolded(TerminatedBytes{bytes(a)}, TerminatedBytes{bytes(b)});
}

int32_t compareNoCase(const char* aBegin, const char* aEnd, const char* bBegin, const char* bEnd) {
    const auto lenA = static_cast<std::size_t>(aEnd - aBegin);
    const auto lenB = static_cast<std::size_t>(bEnd - bBegin);
    if (lenA == lenB && (lenA == 0 || std::memcmp(aBegin, bBegin, lenA) == 0)) return 0;
    return compareFolded(BoundedBytes{bytes(aBegin), bytes(aEnd)}, BoundedBytes{bytes(bBegin), bytes(bEnd)});
}

}  // namespace zuhtl
