#include "engine/YencEncoder.h"

#include "engine/ArticleContent.h"
#include "engine/Crc32.h"
#include "engine/FileReads.h"
#include "engine/UuEncoder.h"

#include <QFile>

#include <zlib.h>

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>
#endif

namespace {

// Where an encoded character (byte + 42) must be escaped: anywhere, at the start of a line, in
// the last place of a line or of the data.
enum EscapeWhere : uchar { kAnywhere = 1, kAtStart = 2, kAtEnd = 4 };

constexpr std::array<uchar, 256> makeEscapeTable()
{
    std::array<uchar, 256> t{};
    for (char c : {'\0', '\n', '\r', '='})
        t[uchar(c)] = kAnywhere | kAtStart | kAtEnd;
    t['\t'] = t[' '] = kAtStart | kAtEnd;
    t['.'] = kAtStart;
    return t;
}
constexpr std::array<uchar, 256> kEscape = makeEscapeTable();

// Writes the encoded character `c`, escaped when it must be in the places `where` it stands.
inline void putChar(uchar c, uchar where, char*& out, int& col)
{
    if (kEscape[c] & where) {
        *out++ = '=';
        *out++ = char(uchar(c + 64));
        col += 2;
    } else {
        *out++ = char(c);
        ++col;
    }
}

// Ends the line once it is full.
inline void endFullLine(char*& out, int& col)
{
    if (col >= kYencLineLength) {
        *out++ = '\r';
        *out++ = '\n';
        col = 0;
    }
}

// Eight bytes at a time in a 64-bit word: 42 added to each byte on its own, and the bytes whose
// sum is one of the four characters escaped anywhere (the high bit of each such byte set,
// exactly).
constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
constexpr uint64_t kHigh = 0x8080808080808080ULL;
constexpr uint64_t repeated(uchar c) { return 0x0101010101010101ULL * c; }

uint64_t add42(uint64_t x) { return ((x & kLow7) + repeated(42)) ^ (x & kHigh); }

// High bit set in each byte of v that is not zero.
uint64_t nonZeroBytes(uint64_t v) { return ((v & kLow7) + kLow7) | v; }

// Stores the sums of eight bytes; returns the place of the first to escape, or 8.
int storeEight(const uchar* in, char* out)
{
    uint64_t x;
    std::memcpy(&x, in, 8);
    const uint64_t y = add42(x);
    std::memcpy(out, &y, 8);
    const uint64_t keep = nonZeroBytes(y) & nonZeroBytes(y ^ repeated('\n'))
                          & nonZeroBytes(y ^ repeated('\r')) & nonZeroBytes(y ^ repeated('='));
    const uint64_t hits = ~keep & kHigh;
    return hits ? std::countr_zero(hits) / 8 : 8;
}

#if defined(__SSE2__)
// The sums of sixteen bytes in an SSE2 register (every x86-64 processor has them) and the mask
// of those to escape.
__m128i sums(const uchar* in, unsigned* escape)
{
    const __m128i y = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)),
                                   _mm_set1_epi8(42));
    const __m128i nulOrLf = _mm_or_si128(_mm_cmpeq_epi8(y, _mm_setzero_si128()),
                                         _mm_cmpeq_epi8(y, _mm_set1_epi8('\n')));
    const __m128i crOrEquals = _mm_or_si128(_mm_cmpeq_epi8(y, _mm_set1_epi8('\r')),
                                            _mm_cmpeq_epi8(y, _mm_set1_epi8('=')));
    const __m128i hits = _mm_or_si128(nulOrLf, crOrEquals);
    *escape = unsigned(_mm_movemask_epi8(hits));
    return y;
}

// The same for 32 bytes in two registers: one test and one branch for both.
constexpr int kWide = 32;
int storeWide(const uchar* in, char* out)
{
    unsigned low = 0, high = 0;
    const __m128i a = sums(in, &low);
    const __m128i b = sums(in + 16, &high);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), b);
    const unsigned mask = low | (high << 16);
    return mask ? std::countr_zero(mask) : 32;
}

// With SSSE3 (nearly every x86-64 processor, checked when the program runs) eight bytes go out
// at once with their escapes and without a branch: a byte shuffle spreads the sums to their
// places in the output, leaving a gap before each byte to escape, and an addition puts "=" in
// each gap and adds 64 to the escaped byte. The two tables hold both for each of the 256
// masks of escaped bytes among the eight, with the length of the output.
struct EscapeSpread {
    std::array<std::array<char, 16>, 256> shuffle{};
    std::array<std::array<char, 16>, 256> add{};
    std::array<uchar, 256> length{};
    constexpr EscapeSpread()
    {
        for (int mask = 0; mask < 256; ++mask) {
            int j = 0;
            for (int i = 0; i < 8; ++i) {
                if (mask & (1 << i)) {
                    shuffle[mask][j] = char(0x80); // a zero, made "=" by the addition
                    add[mask][j++] = '=';
                    add[mask][j] = 64;
                }
                shuffle[mask][j++] = char(i);
            }
            length[mask] = uchar(j);
            for (; j < 16; ++j)
                shuffle[mask][j] = char(0x80);
        }
    }
};
constexpr EscapeSpread kSpread;

bool haveSsse3()
{
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}

// Writes eight bytes from the low half of `y` (sums, with `mask` the bits of those to escape):
// kSpread.length[mask] characters.
[[gnu::target("ssse3")]] inline void spreadEight(__m128i y, unsigned mask, char* out)
{
    const auto* shuffle = reinterpret_cast<const __m128i*>(kSpread.shuffle[mask].data());
    const auto* add = reinterpret_cast<const __m128i*>(kSpread.add[mask].data());
    const __m128i spread = _mm_shuffle_epi8(y, _mm_loadu_si128(shuffle));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi8(spread, _mm_loadu_si128(add)));
}

// Encodes groups of 16 bytes in the middle of a line, then one of eight, while their output stays
// short of the line's last place and the data's last byte is not among them (nor any byte past
// the data's end among the 16 read).
[[gnu::target("ssse3")]] void spreadMiddle(const uchar*& inRef, const uchar* end, char*& outRef,
                                           int& colRef)
{
    // Local copies: the stores through `out` could otherwise alias the references.
    const uchar* in = inRef;
    char* out = outRef;
    int col = colRef;
    while (col > 0 && end - in > 16) {
        unsigned mask = 0;
        const __m128i y = sums(in, &mask);
        const int low = kSpread.length[mask & 0xff];
        const int high = kSpread.length[mask >> 8];
        if (col + low + high < kYencLineLength) {
            spreadEight(y, mask & 0xff, out);
            spreadEight(_mm_srli_si128(y, 8), mask >> 8, out + low);
            in += 16;
            out += low + high;
            col += low + high;
            continue;
        }
        if (col + low < kYencLineLength) {
            spreadEight(y, mask & 0xff, out);
            in += 8;
            out += low;
            col += low;
        }
        break;
    }
    inRef = in;
    outRef = out;
    colRef = col;
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

// With AVX2 (checked when the program runs) whole lines go out 32 bytes at a time: the same
// spreading of groups of eight, two groups to one 256-bit shuffle (each 128-bit half of the
// register holds the same sixteen sums and picks its own group), each group's place in the
// output counted from the escapes before it. All 32 always go out; when they would reach the
// line's last place, only the bytes landing short of it are kept. The first and the last place
// of a line take one byte each with their own escapes.
[[gnu::target("avx2")]] inline __m256i spreadTwoGroups(__m256i sixteenTwice, unsigned lowMask,
                                                       unsigned highMask)
{
    const auto row = [](const std::array<char, 16>& r) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.data()));
    };
    // The upper half's group is the second eight of its sixteen: 8 more on each place it
    // picks (a place of 0x80, a zero, stays one).
    const __m256i secondEight = _mm256_set_epi64x(0x0808080808080808LL, 0x0808080808080808LL, 0, 0);
    const __m256i shuffle = _mm256_add_epi8(
        _mm256_inserti128_si256(_mm256_castsi128_si256(row(kSpread.shuffle[lowMask])),
                                row(kSpread.shuffle[highMask]), 1),
        secondEight);
    const __m256i add = _mm256_inserti128_si256(
        _mm256_castsi128_si256(row(kSpread.add[lowMask])), row(kSpread.add[highMask]), 1);
    return _mm256_add_epi8(_mm256_shuffle_epi8(sixteenTwice, shuffle), add);
}

// Encodes while more than 32 bytes are left (so the data's last byte is never among them).
[[gnu::target("avx2")]] void encodeLinesWide(const uchar*& inRef, const uchar* end, char*& outRef,
                                             int& colRef)
{
    const uchar* in = inRef;
    char* out = outRef;
    int col = colRef;
    while (end - in > 32) {
        if (col == 0 || col == kYencLineLength - 1) {
            putChar(uchar(*in++ + 42), kAnywhere | (col == 0 ? kAtStart : kAtEnd), out, col);
            endFullLine(out, col);
            continue;
        }
        const __m256i y = _mm256_add_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), _mm256_set1_epi8(42));
        const __m256i nulOrLf = _mm256_or_si256(_mm256_cmpeq_epi8(y, _mm256_setzero_si256()),
                                                _mm256_cmpeq_epi8(y, _mm256_set1_epi8('\n')));
        const __m256i crOrEquals = _mm256_or_si256(_mm256_cmpeq_epi8(y, _mm256_set1_epi8('\r')),
                                                   _mm256_cmpeq_epi8(y, _mm256_set1_epi8('=')));
        const auto mask = uint32_t(_mm256_movemask_epi8(_mm256_or_si256(nulOrLf, crOrEquals)));
        // Where byte k lands: k places plus one for each escape before it.
        const auto landing = [mask](int k) {
            return k + std::popcount(uint64_t(mask) & ((uint64_t(1) << k) - 1));
        };
        const __m256i first =
            spreadTwoGroups(_mm256_permute4x64_epi64(y, 0x44), mask & 0xff, (mask >> 8) & 0xff);
        const __m256i second =
            spreadTwoGroups(_mm256_permute4x64_epi64(y, 0xee), (mask >> 16) & 0xff, mask >> 24);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(first));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + landing(8)),
                         _mm256_extracti128_si256(first, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + landing(16)),
                         _mm256_castsi256_si128(second));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + landing(24)),
                         _mm256_extracti128_si256(second, 1));
        const int room = kYencLineLength - 1 - col;
        int keep = 32;
        if (landing(32) >= room) {
            keep = qMin(room, 32);
            while (landing(keep - 1) >= room)
                --keep;
        }
        in += keep;
        out += landing(keep);
        col += landing(keep);
        endFullLine(out, col);
    }
    inRef = in;
    outRef = out;
    colRef = col;
}

bool haveAvx512()
{
    static const bool have =
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")
        && __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2")
        && __builtin_cpu_supports("bmi2");
    return have;
}

// With AVX-512 (VBMI and VBMI2, checked when the program runs) 32 bytes go out at once as one
// expansion: in a 64-bit pattern of two bits per byte ("=" then the byte, the "=" there only when
// the byte is escaped) the places of the bytes and of the "=" signs come out by bit extraction,
// and the byte expansion puts the 32 sums, 64 added to those escaped, into their places.
#define RW_AVX512_YENC "avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt"

// The four characters escaped anywhere differ in their low six bits (0, 10, 13 and 61): a sum is
// one of them when it equals the entry of this table at its low six bits (the other entries
// differ from their index there).
struct EscapeLookup {
    std::array<char, 64> bytes{};
    constexpr EscapeLookup()
    {
        for (int i = 0; i < 64; ++i)
            bytes[i] = char(i == 0 || i == '\n' || i == '\r' || i == '=' ? i : i ^ 1);
    }
};
constexpr EscapeLookup kEscapeLookup;

[[gnu::target(RW_AVX512_YENC)]] inline __m512i lookupTable()
{
    return _mm512_loadu_si512(kEscapeLookup.bytes.data());
}

[[gnu::target(RW_AVX512_YENC)]] inline uint64_t escapes64(__m512i sums, __m512i table)
{
    return _mm512_cmpeq_epi8_mask(sums, _mm512_maskz_permutexvar_epi8(~uint64_t(0), sums, table));
}

constexpr uint64_t kBytePlaces = 0xaaaaaaaaaaaaaaaaULL;
constexpr uint64_t kEqualsPlaces = 0x5555555555555555ULL;

// Writes 64 characters to `out`: the first 32 + popcount(mask) are the first 32 bytes of
// `escaped` (the sums, 64 added to those in `mask`) with "=" before those in `mask`.
[[gnu::target(RW_AVX512_YENC)]] inline void expand32(__m512i escaped, uint32_t mask, char* out)
{
    const uint64_t pattern = kBytePlaces | _pdep_u64(mask, kEqualsPlaces);
    const __m512i spread =
        _mm512_mask_mov_epi8(_mm512_maskz_expand_epi8(_pext_u64(kBytePlaces, pattern), escaped),
                             _pext_u64(kEqualsPlaces, pattern), _mm512_set1_epi8('='));
    _mm512_storeu_si512(out, spread);
}

// Where byte k of those escaped in `low` and `high` (bytes 0-63 and 64-127) lands, k <= 128: k
// places plus one for each escape before it.
[[gnu::target(RW_AVX512_YENC)]] inline int landing128(uint64_t low, uint64_t high, int k)
{
    if (k <= 64)
        return k + int(std::popcount(_bzhi_u64(low, unsigned(k))));
    return k + int(std::popcount(low) + std::popcount(_bzhi_u64(high, unsigned(k - 64))));
}

// A whole line from its start, while more than 128 bytes are left: four expansions of 32 bytes
// (the first byte escaped as a line's first), as many bytes as land short of the line's last
// place (what the expansions wrote past them is written over), then the byte for the last place,
// unless an escape filled it, and the line end.
[[gnu::target(RW_AVX512_YENC)]] inline void encodeWholeLine(const uchar*& in, char*& out,
                                                           __m512i table)
{
    const __m512i a = _mm512_add_epi8(_mm512_loadu_si512(in), _mm512_set1_epi8(42));
    const __m512i b = _mm512_add_epi8(_mm512_loadu_si512(in + 64), _mm512_set1_epi8(42));
    uint64_t low = escapes64(a, table);
    const uint64_t high = escapes64(b, table);
    if (kEscape[uchar(in[0] + 42)] & kAtStart)
        low |= 1;
    const __m512i a64 = _mm512_mask_add_epi8(a, low, a, _mm512_set1_epi8(64));
    const __m512i b64 = _mm512_mask_add_epi8(b, high, b, _mm512_set1_epi8(64));
    expand32(a64, uint32_t(low), out);
    expand32(_mm512_maskz_shuffle_i64x2(0xff, a64, a64, 0xee), uint32_t(low >> 32),
             out + landing128(low, high, 32));
    expand32(b64, uint32_t(high), out + landing128(low, high, 64));
    expand32(_mm512_maskz_shuffle_i64x2(0xff, b64, b64, 0xee), uint32_t(high >> 32),
             out + landing128(low, high, 96));
    // A first guess that surely lands short (each escape before byte 127 takes one place), then
    // the few bytes after it that do as well.
    constexpr int kLast = kYencLineLength - 1;
    int keep = kLast - (landing128(low, high, kLast) - kLast);
    while (landing128(low, high, keep) < kLast)
        ++keep;
    in += keep;
    int col = landing128(low, high, keep);
    out += col;
    if (col == kLast)
        putChar(uchar(*in++ + 42), kAnywhere | kAtEnd, out, col);
    *out++ = '\r';
    *out++ = '\n';
}

// Encodes while more than 32 bytes are left (so the data's last byte is never among them): whole
// lines where a line starts, else 32 bytes at a time with the edges of a line as with AVX2.
[[gnu::target(RW_AVX512_YENC)]] void encodeLinesAvx512(const uchar*& inRef, const uchar* end,
                                                      char*& outRef, int& colRef)
{
    const uchar* in = inRef;
    char* out = outRef;
    int col = colRef;
    const __m512i table = lookupTable();
    while (end - in > 32) {
        if (col == 0 && end - in > kYencLineLength) {
            encodeWholeLine(in, out, table);
            continue;
        }
        if (col == 0 || col == kYencLineLength - 1) {
            putChar(uchar(*in++ + 42), kAnywhere | (col == 0 ? kAtStart : kAtEnd), out, col);
            endFullLine(out, col);
            continue;
        }
        const __m512i y =
            _mm512_add_epi8(_mm512_maskz_loadu_epi8(0xffffffff, in), _mm512_set1_epi8(42));
        const uint32_t mask = uint32_t(escapes64(y, table));
        expand32(_mm512_mask_add_epi8(y, mask, y, _mm512_set1_epi8(64)), mask, out);
        const int room = kYencLineLength - 1 - col;
        int keep = 32;
        while (landing128(mask, 0, keep - 1) >= room)
            --keep;
        const int used = landing128(mask, 0, keep);
        in += keep;
        out += used;
        col += used;
        endFullLine(out, col);
    }
    inRef = in;
    outRef = out;
    colRef = col;
}
constexpr bool kHaveSpread = true;
#else
constexpr bool kHaveSpread = false;
bool haveSsse3() { return false; }
bool haveAvx2() { return false; }
bool haveAvx512() { return false; }
void encodeLinesAvx512(const uchar*&, const uchar*, char*&, int&) {}
void spreadMiddle(const uchar*&, const uchar*, char*&, int&) {}
void encodeLinesWide(const uchar*&, const uchar*, char*&, int&) {}
constexpr int kWide = 8;
int storeWide(const uchar* in, char* out) { return storeEight(in, out); }
#endif

constexpr qint64 kReadBlock = 1024 * 1024;

std::atomic<YencInstructions> instructionLimit = YencInstructions::Widest;

QByteArray crcHex(quint32 crc) { return QByteArray::number(crc, 16).rightJustified(8, '0'); }

// The CRC32 of the next `size` bytes of `file` (to its end when `size` is negative), read in
// blocks; nothing when they cannot all be read.
std::optional<quint32> crcOfRange(QFile& file, qint64 size)
{
    // A small part needs no large block.
    const qint64 blockSize = size < 0 ? kReadBlock : qBound<qint64>(1, size, kReadBlock);
    QByteArray block(blockSize, Qt::Uninitialized);
    quint32 crc = 0;
    while (size != 0) {
        const qint64 want = size < 0 ? block.size() : qMin<qint64>(size, block.size());
        const qint64 n = file.read(block.data(), want);
        if (n < 0 || (n == 0 && size > 0))
            return std::nullopt;
        if (n == 0)
            break;
        crc = crc32Update(crc, reinterpret_cast<const uchar*>(block.constData()), size_t(n));
        if (size > 0)
            size -= n;
    }
    return crc;
}

} // namespace

int yencPartCount(qint64 fileSize, qint64 partSize)
{
    partSize = qMax<qint64>(1, partSize);
    return int(qMax<qint64>(1, (fileSize + partSize - 1) / partSize));
}

YencPart yencPart(qint64 fileSize, int number, qint64 partSize)
{
    partSize = qMax<qint64>(1, partSize);
    YencPart part;
    part.total = yencPartCount(fileSize, partSize);
    part.number = qBound(1, number, part.total);
    part.begin = qint64(part.number - 1) * partSize;
    part.size = qMin(partSize, fileSize - part.begin);
    return part;
}

void setYencInstructions(YencInstructions limit)
{
    instructionLimit = limit;
    setCrc32Instructions(limit == YencInstructions::Ssse3      ? Crc32Instructions::Clmul128
                         : limit == YencInstructions::Portable ? Crc32Instructions::Zlib
                                                               : Crc32Instructions::Widest);
}

char* YencLineEncoder::encode(const uchar* in, qsizetype n, char* out, bool endsData)
{
    const uchar* const end = in + n;
    int col = column_;
    const YencInstructions limit = instructionLimit;
    const bool portable = limit == YencInstructions::Portable;
    const bool spread = kHaveSpread && !portable && haveSsse3();
    const bool widest = spread && limit == YencInstructions::Widest && haveAvx512();
    const bool spreadWide =
        spread && !widest && limit != YencInstructions::Ssse3 && haveAvx2();
    while (in < end) {
        if (widest)
            encodeLinesAvx512(in, end, out, col);
        if (spreadWide)
            encodeLinesWide(in, end, out, col);
        if (spread)
            spreadMiddle(in, end, out, col);
        // In the middle of a line, short of its last place and of the data's last byte, only
        // the four characters escaped anywhere matter: up to 32 bytes go out at once, up to the
        // first of them, which is written escaped.
        int take = 0;
        int at = 0;
        if (!portable && col > 0 && end - in > kWide) {
            take = qMin(kYencLineLength - 1 - col, kWide);
            at = qMin(storeWide(in, out), take);
        } else if (col > 0 && end - in > 8 && col + 8 < kYencLineLength) {
            take = 8;
            at = storeEight(in, out);
        }
        if (take > 0) {
            if (at == take) {
                in += take;
                out += take;
                col += take;
                continue;
            }
            out[at] = '=';
            out[at + 1] = char(uchar(in[at] + 42 + 64));
            in += at + 1;
            out += at + 2;
            col += at + 2;
        } else {
            const uchar c = uchar(*in++ + 42);
            putChar(c, kAnywhere | (col == 0 ? kAtStart : 0)
                           | (col == kYencLineLength - 1 || (endsData && in == end) ? kAtEnd : 0),
                    out, col);
        }
        endFullLine(out, col);
    }
    if (endsData && col > 0) {
        *out++ = '\r';
        *out++ = '\n';
        col = 0;
    }
    column_ = col;
    return out;
}

QByteArray yencEncodeLines(QByteArrayView data)
{
    QByteArray out(YencLineEncoder::maxEncodedSize(data.size()), Qt::Uninitialized);
    YencLineEncoder encoder;
    const char* end =
        encoder.encode(reinterpret_cast<const uchar*>(data.data()), data.size(), out.data(), true);
    out.resize(end - out.constData());
    return out;
}

QByteArray yencHeader(const YencPart& part, qint64 fileSize, const QString& name)
{
    // A line end in the name would end the header line early: the name goes on one line.
    return "=ybegin part=" + QByteArray::number(part.number) + " total="
           + QByteArray::number(part.total) + " line=" + QByteArray::number(kYencLineLength)
           + " size=" + QByteArray::number(fileSize) + " name=" + QFile::encodeName(oneLine(name))
           + "\r\n=ypart begin=" + QByteArray::number(part.begin + 1)
           + " end=" + QByteArray::number(part.begin + part.size) + "\r\n";
}

QByteArray yencTrailer(const YencPart& part, quint32 partCrc, std::optional<quint32> fileCrc)
{
    QByteArray line = "=yend size=" + QByteArray::number(part.size)
                      + " part=" + QByteArray::number(part.number) + " pcrc32=" + crcHex(partCrc);
    if (fileCrc)
        line += " crc32=" + crcHex(*fileCrc);
    return line + "\r\n";
}

QByteArray yencPartBytes(QByteArrayView file, const YencPart& part, const QString& name)
{
    const QByteArrayView bytes = file.sliced(part.begin, part.size);
    const auto crc =
        quint32(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), size_t(bytes.size())));
    const auto fileCrc =
        quint32(crc32_z(0, reinterpret_cast<const Bytef*>(file.data()), size_t(file.size())));
    return yencHeader(part, file.size(), name) + yencEncodeLines(bytes)
           + yencTrailer(part, crc, fileCrc);
}

std::optional<quint32> yencFileCrc(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    return crcOfRange(file, -1);
}

bool yencEncodePart(const QString& path, const YencPart& part, std::optional<quint32> fileCrc,
    const YencSink& sink, qsizetype pieceBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !file.seek(part.begin))
        return false;
    if (!sink(yencHeader(part, file.size(), uuencodeName(path))))
        return false;

    // The part is read a piece at a time; while the piece is in the cache its CRC is worked out
    // and it is encoded behind the unfinished line kept from the piece before. What is handed
    // on ends at the last line end and the rest moves to the front.
    pieceBytes = qBound<qsizetype>(1, qMin<qint64>(pieceBytes, part.size), kReadBlock);
    QByteArray bytes(pieceBytes, Qt::Uninitialized);
    QByteArray piece(
        kYencLineLength + 2 + YencLineEncoder::maxEncodedSize(pieceBytes), Qt::Uninitialized);
    YencLineEncoder encoder;
    quint32 crc = 0;
    qsizetype held = 0;
    for (qint64 left = part.size; left > 0;) {
        const qint64 n = qMin<qint64>(left, pieceBytes);
        if (!readFully(file, bytes.data(), n))
            return false;
        left -= n;
        const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
        crc = crc32Update(crc, data, size_t(n));
        const bool last = left == 0;
        char* const start = piece.data();
        const char* end = encoder.encode(data, n, start + held, last);
        const qsizetype size = end - start;
        const qsizetype whole = last ? size : piece.lastIndexOf('\n', size - 1) + 1;
        if (whole > 0 && !sink(QByteArrayView(start, whole)))
            return false;
        held = size - whole;
        std::memmove(start, start + whole, size_t(held));
    }
    const quint32 partCrc = crc;
    const std::optional<quint32> known = fileCrc ? fileCrc
                                         : part.total == 1 ? std::optional(partCrc)
                                                           : std::nullopt;
    return sink(yencTrailer(part, partCrc, known));
}
