// What the MultiPak readers keep of a file: its bytes, the state of its
// text header, and the records of its binary directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The whole input file in memory; the header lines and the binary section
// are read from it with bounds checked.
struct CMultiPakFileData {
    // The bytes, not zeroed before the file is read into them.
    struct CBytes {
        std::unique_ptr<unsigned char[]> buffer;
        std::size_t length = 0;
        void resize(std::size_t n)
        {
            buffer.reset(new unsigned char[n > 0 ? n : 1]);
            length = n;
        }
        unsigned char* data() { return buffer.get(); }
        const unsigned char* data() const { return buffer.get(); }
        std::size_t size() const { return length; }
    } bytes;
    std::size_t binary_start = 0;  // first byte after the "EOFH" line
    std::size_t data_start = 0;    // first byte after the directory and trailer
    std::string error;             // why the directory was refused, and where
    std::string cut;               // where the file ends inside its values, when it does
    std::string retyped;           // the first later entry of an unknown value type, read as bytes
    // A spectrum file whose directory declares far more values than it holds
    // is not padded: its entries' `held` counts say what each may read.
    bool held_only = false;
};

// Header state while one file is read, with the defaults of the format.
struct CMultiPakHeader {
    int technique = 12;  // XPS; 1 for AES direct
    bool big_endian = false;
    std::string file_type;
    std::string software_version;
    std::string file_description;
    std::string platen_identifier;
    std::string platen_comment1;
    std::string platen_comment2;
    std::string last_platen_description;
    int platen_descriptions = 0;  // "PlatenDesc:" values seen
    std::string acquisition_file_name;
    std::string batch_name;
    std::string position_text;
    std::string sputter_raster_text;
    int analyser_mode = 0;  // FAT; 1 FRR
    int number_of_spectral_regions = 0;
    int number_of_spatial_areas = 0;
    std::vector<std::string> spatial_area_descriptions;
    std::vector<std::string> spatial_area_definitions;
    int year = -1, month = -1, day = -1;
    std::string source_label;
    double source_energy = 1486.6;
    double source_strength = 0.0;
    double beam_diameter = 1e37;
    double work_function = 1e37;
    double pixel_increment_x = 1e37, pixel_increment_y = 1e37;
    double calibration_a = 1.0, calibration_b = 0.0;
    int tfc_enable = 0;  // E of "TFCParameters:"
    int tfc_form = 0;    // L of "TFCParameters:"
    std::string lens_mode_comment;
    std::string tfc_text;
    std::vector<double> tfc_coefficients;
    // Line scans: two-point mode and the step along the line.
    bool two_point_mode = false;
    double line_step = 1.0;
    // Spectral regions, in the order of their definitions.
    std::vector<std::string> region_names;
    std::vector<int> region_atomic_numbers;
    std::vector<int> region_points;
    std::vector<double> region_steps;
    std::vector<double> region_first;
    std::vector<double> region_last;
    std::vector<double> region_dwell;
    std::vector<double> region_pass_energy;

    bool IsImageFile() const
    {
        return file_type == "MAP" || file_type == "SEM" || file_type == "PHOTO" || file_type == "SXI";
    }
};

// One 96-byte directory record, with the bytes skipped before its data.
struct CMultiPakEntry {
    std::int32_t p0 = 0;
    std::int32_t p12 = 0;
    std::int32_t region = 0;  // from 1
    std::int32_t kind = 0;    // 1 spectrum or energy series, 4 image set, 8 value table
    std::int32_t a = 0, b = 0, c = 0;
    char type[3] = {'u', '1', 0};
    std::int64_t skip = 0;
    int width = 1;  // bytes per value
    std::int64_t held = 0;  // whole values the file holds of this entry (with held_only)

    // Values this entry holds in the file, as the readers consume them.
    std::int64_t ValueCount(bool with_c) const
    {
        const std::int64_t cc = with_c ? (c < 1 ? 1 : c) : 1;
        return static_cast<std::int64_t>(a) * b * cc;
    }
};
