#include "engine/Crc32.h"

#include <zlib.h>

#include <atomic>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

std::atomic<Crc32Instructions> instructionLimit = Crc32Instructions::Widest;

#if defined(__x86_64__)
// The CRC folds the data 128 bits at a time: a block A followed D bits later by a block B is
// replaced by A * x^D mod P added to B, two carry-less products of A's 64-bit halves by
// constants. In the reflected bit order of this CRC, bit k of a 128-bit block stands for
// x^(127 - k), and the low 64-bit half H is the half of high degree: A = H x^64 + L. A product of
// two such halves comes out multiplied by one x more, so the constants are x^(D + 63) mod P for H
// and x^(D - 1) mod P for L, each bit-reversed into the high half of a 64-bit operand.
constexpr uint64_t xPowerModP(int n)
{
    uint64_t r = 1;
    for (int i = 0; i < n; ++i) {
        r <<= 1;
        if (r & (uint64_t(1) << 32))
            r ^= 0x104C11DB7ULL;
    }
    return r;
}

constexpr uint64_t reversed64(uint64_t v)
{
    uint64_t r = 0;
    for (int i = 0; i < 64; ++i)
        r |= ((v >> i) & 1) << (63 - i);
    return r;
}

struct FoldConstants {
    uint64_t high, low;
};
constexpr FoldConstants foldBy(int bits)
{
    return {reversed64(xPowerModP(bits + 63)), reversed64(xPowerModP(bits - 1))};
}
constexpr FoldConstants kFold2048 = foldBy(2048);
constexpr FoldConstants kFold512 = foldBy(512);
constexpr FoldConstants kFold384 = foldBy(384);
constexpr FoldConstants kFold256 = foldBy(256);
constexpr FoldConstants kFold128 = foldBy(128);

[[gnu::target("pclmul,sse4.1")]] inline __m128i constants(FoldConstants k)
{
    return _mm_set_epi64x(int64_t(k.low), int64_t(k.high));
}

[[gnu::target("pclmul,sse4.1")]] inline __m128i fold(__m128i a, __m128i k, __m128i b)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00),
                                       _mm_clmulepi64_si128(a, k, 0x11)),
                         b);
}

[[gnu::target("pclmul,sse4.1")]] inline __m128i load(const uchar* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Folds the 16-byte blocks from `p` into `x` and leaves the last block and the bytes after it
// (fewer than 16) to zlib: a CRC register of zero over that one block gives the same CRC as over
// everything folded into it.
[[gnu::target("pclmul,sse4.1")]] quint32 finishFolding(__m128i x, const uchar* p, const uchar* end)
{
    const __m128i k128 = constants(kFold128);
    for (; end - p >= 16; p += 16)
        x = fold(x, k128, load(p));
    alignas(16) uchar last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), x);
    const auto folded = quint32(crc32_z(0xffffffffUL, last, sizeof last));
    return quint32(crc32_z(folded, p, std::size_t(end - p)));
}

// n >= 64. The CRC register goes into the first four bytes; the data folds into four blocks
// 64 bytes apart, and those into one.
[[gnu::target("pclmul,sse4.1")]] quint32 crcFolded(quint32 crc, const uchar* data, std::size_t n)
{
    __m128i x0 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(int(~crc)));
    __m128i x1 = load(data + 16);
    __m128i x2 = load(data + 32);
    __m128i x3 = load(data + 48);
    const uchar* p = data + 64;
    const uchar* const end = data + n;
    const __m128i k512 = constants(kFold512);
    for (; end - p >= 64; p += 64) {
        x0 = fold(x0, k512, load(p));
        x1 = fold(x1, k512, load(p + 16));
        x2 = fold(x2, k512, load(p + 32));
        x3 = fold(x3, k512, load(p + 48));
    }
    const __m128i k128 = constants(kFold128);
    return finishFolding(fold(fold(fold(x0, k128, x1), k128, x2), k128, x3), p, end);
}

// With AVX-512 and its carry-less multiplication the same folding goes four 128-bit blocks to a
// register, in four registers 64 bytes apart (256 bytes a turn); n >= 256.
#define RW_AVX512_CLMUL "avx512f,avx512vl,vpclmulqdq,pclmul,sse4.1"
[[gnu::target(RW_AVX512_CLMUL)]] inline __m512i fold4(__m512i a, __m512i k, __m512i b)
{
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(a, k, 0x00),
                                     _mm512_clmulepi64_epi128(a, k, 0x11), b, 0x96);
}

[[gnu::target(RW_AVX512_CLMUL)]] inline __m512i constants4(FoldConstants k)
{
    const auto h = int64_t(k.high), l = int64_t(k.low);
    return _mm512_set_epi64(l, h, l, h, l, h, l, h);
}

[[gnu::target(RW_AVX512_CLMUL)]] inline __m512i load4(const uchar* p)
{
    return _mm512_loadu_si512(p);
}

[[gnu::target(RW_AVX512_CLMUL)]] quint32 crcFoldedWide(quint32 crc, const uchar* data,
                                                      std::size_t n)
{
    __m512i z0 = _mm512_xor_si512(load4(data), _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                 0, 0, 0, int(~crc)));
    __m512i z1 = load4(data + 64);
    __m512i z2 = load4(data + 128);
    __m512i z3 = load4(data + 192);
    const uchar* p = data + 256;
    const uchar* const end = data + n;
    const __m512i k2048 = constants4(kFold2048);
    for (; end - p >= 256; p += 256) {
        z0 = fold4(z0, k2048, load4(p));
        z1 = fold4(z1, k2048, load4(p + 64));
        z2 = fold4(z2, k2048, load4(p + 128));
        z3 = fold4(z3, k2048, load4(p + 192));
    }
    const __m512i k512 = constants4(kFold512);
    __m512i z = fold4(fold4(fold4(z0, k512, z1), k512, z2), k512, z3);
    for (; end - p >= 64; p += 64)
        z = fold4(z, k512, load4(p));
    // The four blocks of the register into its last one.
    alignas(64) uchar blocks[64];
    _mm512_store_si512(blocks, z);
    const __m128i x = _mm_xor_si128(
        fold(load(blocks), constants(kFold384), load(blocks + 48)),
        fold(load(blocks + 16), constants(kFold256),
             fold(load(blocks + 32), constants(kFold128), _mm_setzero_si128())));
    return finishFolding(x, p, end);
}

bool haveWideClmul()
{
    static const bool have = __builtin_cpu_supports("vpclmulqdq")
                             && __builtin_cpu_supports("avx512f")
                             && __builtin_cpu_supports("avx512vl");
    return have;
}

bool haveClmul()
{
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return have;
}
#endif

} // namespace

void setCrc32Instructions(Crc32Instructions limit) { instructionLimit = limit; }

quint32 crc32Update(quint32 crc, const uchar* data, std::size_t n)
{
#if defined(__x86_64__)
    const Crc32Instructions limit = instructionLimit.load(std::memory_order_relaxed);
    if (n >= 256 && limit == Crc32Instructions::Widest && haveWideClmul())
        return crcFoldedWide(crc, data, n);
    if (n >= 64 && limit != Crc32Instructions::Zlib && haveClmul())
        return crcFolded(crc, data, n);
#endif
    return quint32(crc32_z(crc, data, n));
}
