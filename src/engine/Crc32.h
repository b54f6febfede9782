#pragma once
// CRC32 (the one of zlib, gzip and yEnc) of a block, continuing from the CRC of what came before
// it: the same results as zlib's crc32_z, worked out with carry-less multiplication where the
// processor has it (several times faster than zlib's tables), else by zlib.
#include <QtGlobal>

#include <cstddef>

// The instructions it may use: the widest the processor has (the default), or 128-bit
// carry-less multiplication at most, or zlib only (for tests and for comparison).
enum class Crc32Instructions { Widest, Clmul128, Zlib };
void setCrc32Instructions(Crc32Instructions limit);

quint32 crc32Update(quint32 crc, const uchar* data, std::size_t n);
