// The event list formats of the list readers, one row each: how their
// records are laid out, where an event's pixel and layer come from, and
// the labels of what the readers write.
#pragma once

#include "formats/sims/TRIFTFile.h"

namespace sims {

// The record layouts.
enum class ListRecords {
    kBigEndian24,      // 0 a cycle marker, 1..0xFFFEFF a time bin, higher values skipped
    kLittleEndian32,   // signed: 0 a cycle marker, any other value a time bin
    kPositionRecords,  // 20 bytes of unsigned words: scan, (unused), x, y, time bin
};

// Where the events' pixels and layers come from.
enum class ListRaster {
    kIniSettings,      // a raster walked by the cycle markers, named by the ".ini" settings
    kTextHeader,       // a raster walked by the cycle markers, named by the list's text header
    kRecordPositions,  // the records' own positions; their scans number the layers
};

struct ListFileFormat {
    const char* tag;              // heads the experiment identifier of every file written
    ListRecords records;
    ListRaster raster;
    const char* count_label;      // the sum spectrum's number of cycles (scans)
    const char* per_layer_label;  // a profile's cycles (scans) per layer
    const char* profile_axis;     // a profile's abscissa label
    // Profile layers of one millisecond from the settings' cycle period; the
    // cycles per layer asked for are then only checked.
    bool layers_of_one_ms;
    // Layer spectra count the layers at a region's limits too.
    bool inclusive_layer_limits;
};

// ToF INI lists: an ".ini" of settings beside a ".lst" of 24-bit records,
// read through a detector dead-time filter.
inline constexpr ListFileFormat kIniList{CTRIFTFile::kIniTag,
                                         ListRecords::kBigEndian24,
                                         ListRaster::kIniSettings,
                                         "KORE LIST FILE Number of cycles",
                                         "KORE PROFILE FILE cycles per layer",
                                         "Time (ms)",
                                         true,
                                         false};
// ToF SIMS (Kore) lists: text header lines up to one holding "[DATA]", then
// 32-bit words.
inline constexpr ListFileFormat kKoreList{CTRIFTFile::kLstTag,
                                          ListRecords::kLittleEndian32,
                                          ListRaster::kTextHeader,
                                          "KORE LIST FILE Number of cycles",
                                          "KORE PROFILE FILE cycles per layer",
                                          "Cycles",
                                          false,
                                          false};
// IonToF lists (".grd"): headerless 20-byte records.
inline constexpr ListFileFormat kIonToFList{CTRIFTFile::kGrdTag,
                                            ListRecords::kPositionRecords,
                                            ListRaster::kRecordPositions,
                                            "IonToF LIST FILE Number of Scans",
                                            "IonToF PROFILE FILE scans per layer",
                                            "Layer Index",
                                            false,
                                            true};

}  // namespace sims
