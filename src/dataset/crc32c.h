// CRC-32C (Castagnoli polynomial), the checksum of the binary table file.
#pragma once

#include <QtGlobal>

// Continues a checksum over size bytes. Start with crc = 0; the result of one call can be passed
// to the next to checksum data in pieces.
quint32 crc32c(quint32 crc, const void* data, qsizetype size);
