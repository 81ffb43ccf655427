// Decoding the values of a MultiPak entry ("f8", "f4", "u4", "u1") into
// doubles, in either byte order.
#pragma once

#include "formats/phi/MultiPakLayout.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes per value of a type, 0 for a type the format does not know.
int MultiPakValueWidth(const char* type);

// Decodes `count` values of the entry's type from `bytes` (the caller has
// checked that they lie in the file), each multiplied by `factor`.
void DecodeMultiPakValues(const unsigned char* bytes, const CMultiPakEntry& entry, bool big_endian,
                          std::int64_t count, double factor, double* out);

// Bytes of the A × B values of an entry (a value table, or an entry a
// reader passes over).
std::size_t MultiPakTableBytes(const CMultiPakEntry& entry);

// Reads the A × B values of a value-table entry into `table` (resized to
// them); the bytes used.
std::size_t ReadMultiPakTable(const unsigned char* bytes, const CMultiPakEntry& entry, bool big_endian,
                              std::vector<double>& table);
