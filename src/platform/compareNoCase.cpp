// SPDX-License-Identifier: MIT
#include "platform/compareNoCase.h"

#include <cstddef>
#include <cstring>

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

template <typename BytesA, typename BytesB>
int32_t compareFolded(BytesA a, BytesB b) {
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

// FNV-1a over the folded code points, then a finaliser that spreads the
// low bits a hash table indexes by.
class FoldedHash {
public:
    void mix(char32_t cp) {
        hash_ = (hash_ ^ cp) * 0x100000001B3ull;
    }
    uint64_t value() const {
        uint64_t h = hash_;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return h;
    }

private:
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

template <typename Bytes>
uint64_t hashFolded(Bytes in) {
    FoldedHash hash;
    // ASCII folds to itself but for A-Z, which fold to a-z.
    for (; !in.atEnd() && *in.p < 0x80; ++in.p) {
        hash.mix(*in.p >= 'A' && *in.p <= 'Z' ? *in.p + ('a' - 'A') : *in.p);
    }
    FoldedCodePoints<Bytes> rest(in);
    for (char32_t cp; rest.next(cp);) hash.mix(cp);
    return hash.value();
}

}  // namespace

uint64_t hashNoCase(const char* begin, const char* end) {
    return hashFolded(BoundedBytes{bytes(begin), bytes(end)});
}

uint64_t hashNoCase(const char* text) { return hashFolded(TerminatedBytes{bytes(text)}); }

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
