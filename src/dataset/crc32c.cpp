/*
 * Computes a CRC-32C over a byte range. On x86-64 builds with GCC or Clang it uses the SSE4.2
 * crc32 instruction when the running CPU reports that feature, and a table-driven slicing-by-eight
 * loop otherwise. The public function inverts the running value before and after the inner loops,
 * so a result passed back in continues the same checksum over the next piece.
 */
#include "dataset/crc32c.h"

#include <QtEndian>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <nmmintrin.h>
#define KX_CRC_HARDWARE 1
#endif

namespace {

struct TCrcTables {
    quint32 t[8][256];
    TCrcTables() {
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
            t[0][i] = c;
        }
        // Table s gives the effect of a byte followed by s zero bytes, so the eight bytes of one
        // step can be folded in by xoring eight independent look-ups.
        for (int s = 1; s < 8; ++s)
            for (int i = 0; i < 256; ++i)
                t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
};

// Slicing by eight: one table look-up per byte, eight independent ones per step.
quint32 crcSoftware(quint32 c, const unsigned char* p, qsizetype n) {
    static const TCrcTables tables;
    const auto& t = tables.t;
    while (n >= 8) {
        quint32 lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        // Only the low four bytes meet the running value: the CRC is 32 bits wide, so the high
        // four bytes enter the step unmixed.
        lo = qFromLittleEndian(lo) ^ c;
        hi = qFromLittleEndian(hi);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n-- > 0)
        c = (c >> 8) ^ t[0][(c ^ *p++) & 0xFF];
    return c;
}

#ifdef KX_CRC_HARDWARE
__attribute__((target("sse4.2"))) quint32 crcHardware(quint32 c, const unsigned char* p, qsizetype n) {
    // The 64-bit instruction takes and returns a 64-bit value whose upper half stays zero, so
    // truncating it afterwards loses nothing.
    quint64 c64 = c;
    while (n >= 8) {
        quint64 v;
        std::memcpy(&v, p, 8);
        c64 = _mm_crc32_u64(c64, v);
        p += 8;
        n -= 8;
    }
    c = quint32(c64);
    while (n-- > 0)
        c = _mm_crc32_u8(c, *p++);
    return c;
}

bool hasHardwareCrc() {
    // The CPU query runs once; the static caches its answer for every later call.
    static const bool has = __builtin_cpu_supports("sse4.2");
    return has;
}
#endif

} // namespace

quint32 crc32c(quint32 crc, const void* data, qsizetype size) {
    const auto* p = static_cast<const unsigned char*>(data);
    quint32 c = ~crc;
#ifdef KX_CRC_HARDWARE
    if (hasHardwareCrc())
        return ~crcHardware(c, p, size);
#endif
    return ~crcSoftware(c, p, size);
}
