// MultiPak maps, electron and X-ray images and photos: energy series and
// image sets become image blocks.
#include "formats/phi/PHIBinaryFile.h"

#include "formats/phi/MultiPakValues.h"
#include "settings/QuantSettings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <climits>
#include <string>

// Turns the directory entries into image blocks in two passes: the first counts the images to size
// the block list, the second walks the data with one byte cursor and fills the blocks in order.
// Kind 1 is an energy series with one block per energy, kind 4 a set with one block per image, and
// other kinds are only stepped over. Both image kinds share the lambda for the common fields and
// reorder their pixels, as the file's order differs from the block's. A result of 0 or a refusal
// ends the read early.
int CPHIBinaryFile::ReadImageEntries(CMultiPakFileData& data, const CMultiPakHeader& state,
                                     const std::vector<CMultiPakEntry>& entries, CVamasExp& header,
                                     std::vector<CVamasBlock>& blocks)
{
    std::int64_t count = 0;
    // Must agree with the loops below: a series of 20 energies and a set of 3 images make 23
    // blocks.
    for (const CMultiPakEntry& e : entries)
        count += e.kind == 1 ? e.a : e.kind == 4 ? e.c : 0;
    if (!SizeBlocks(count, blocks))
        return 0;
    header.SetExperimentMode(2);
    header.SetScanMode(2);

    const CQuantSettings* settings = GetQuantSettings();
    const bool bulk_rsfs = settings != nullptr && settings->m_ulvac_phi_bulk_rsfs;
    const bool be = state.big_endian;
    const unsigned char* bytes = data.bytes.data();
    // Each entry has to move this cursor by its full length, even when it yields no block, or the
    // later entries would be decoded from the wrong place.
    std::size_t pos = data.data_start;
    std::size_t next_block = 0;

    // The fields every image block takes, up to its pixel array.
    auto common = [&](CVamasBlock& block, int image, double value, int rows, int columns) -> double* {
        if (bulk_rsfs)
            block.SetEscapeDepthType(0);
        // The image number serves as the cycle, so image 0 of a file without a description is
        // "Cycle 1".
        SetFirstPassIdentifier(block, state, image);
        AddHeaderComments(block, state);
        block.SetExperimentalVariableValue(value);
        block.SetImageDimensions(rows, columns);
        // Both increments must be positive; 256 rows at 0.5 give an extent of 128.
        if (state.pixel_increment_x > 1e-200 && state.pixel_increment_y > 1e-200)
            block.SetFieldOfView(state.pixel_increment_x * rows, state.pixel_increment_y * columns);
        block.SetNumberOfCorrespondingVariables(1);
        block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
        block.SetTechnique(state.technique);
        block.SetAnalyserMode(state.analyser_mode);
        block.SetWorkFunction(state.work_function);
        block.SetDateTime(state.year, state.month, state.day, 0, 0, 0);
        // Widened before multiplying so that the product cannot overflow int. The callers have
        // refused anything above INT_MAX, which keeps the cast below exact.
        const long long pixels = static_cast<long long>(rows) * columns;
        // Null also stands for an image without pixels, so callers treat it as a failure only when
        // they expected some.
        if (pixels <= 0)
            return nullptr;
        block.AllocateOrdinates(static_cast<int>(pixels));
        int n = 0;
        double* values = nullptr;
        // The length must match exactly, because the callers write that many values through the
        // pointer.
        if (!block.GetOrdinateArray(0, n, values) || n != pixels)
            return nullptr;
        return values;
    };

    std::vector<double> pixel;
    for (const CMultiPakEntry& e : entries) {
        pos += static_cast<std::size_t>(e.skip);
        const long long pixels_b_c = static_cast<long long>(e.b) * e.c;
        const long long pixels_a_b = static_cast<long long>(e.a) * e.b;
        if (e.kind == 1) {
            const int r = e.region - 1;
            // A series needs a region the header describes, since its start and increment give
            // each image its energy.
            if (r < 0 || r >= state.number_of_spectral_regions)
                return Refuse("an energy series of its directory names region " + std::to_string(e.region) +
                              ", outside the " + std::to_string(state.number_of_spectral_regions) +
                              " regions of its header");
            // A series of no image gives no block and holds no value, whatever its image size.
            if (e.a == 0)
                continue;
            if (pixels_b_c > INT_MAX)
                return Refuse("an energy series of its directory has images of " + std::to_string(pixels_b_c) +
                              " pixels, more than a block holds");
            double start = 0.0, increment = 0.0;
            Abscissa(state, r, start, increment);
            std::vector<double*> arrays;
            for (std::int32_t k = 0; k < e.a; ++k) {
                if (next_block >= blocks.size())
                    return 0;
                CVamasBlock& block = blocks[next_block];
                // The experimental variable is the image's energy: start 700 and increment 0.5
                // give 702 for k = 4.
                double* values = common(block, k, start + increment * k, e.c, e.b);
                if (values == nullptr && pixels_b_c > 0)
                    return 0;
                // Kept in energy order, so that entry k receives value k of each pixel's spectrum
                // below.
                arrays.push_back(values);
                SetRegionFields(block, state, r, static_cast<int>(next_block), start, increment);
                block.SetAdditionalParameter("PHI_AtomicNumber", kUnitsDimensionless,
                                             state.region_atomic_numbers[static_cast<std::size_t>(r)]);
                ++next_block;
            }
            // The values of one pixel at every energy lie together in the file.
            pixel.resize(static_cast<std::size_t>(e.a));
            for (std::int32_t x = 0; x < e.c; ++x) {
                for (std::int32_t y = 0; y < e.b; ++y) {
                    DecodeMultiPakValues(bytes + pos, e, be, e.a, 1.0, pixel.data());
                    pos += static_cast<std::size_t>(e.a) * static_cast<std::size_t>(e.width);
                    // In the file y runs fastest, in the block x does. With b = 3 and c = 4, the
                    // pixel x = 1, y = 2 is the spectrum at position 5 in the file and goes to
                    // index 2 * 4 + 1 = 9.
                    const std::size_t index = static_cast<std::size_t>(y) * static_cast<std::size_t>(e.c) +
                                              static_cast<std::size_t>(x);
                    for (std::int32_t k = 0; k < e.a; ++k)
                        arrays[static_cast<std::size_t>(k)][index] = pixel[static_cast<std::size_t>(k)];
                }
            }
        } else if (e.kind == 4) {
            const int r = e.region - 1;
            // No upper limit here, unlike for a series: an image set may name a region beyond the
            // header's, and then takes no region fields.
            if (r < 0)
                return Refuse("an image set of its directory names region " + std::to_string(e.region) +
                              "; regions count from 1");
            if (e.c == 0)
                continue;
            if (pixels_a_b > INT_MAX)
                return Refuse("an image set of its directory has images of " + std::to_string(pixels_a_b) +
                              " pixels, more than a block holds");
            for (std::int32_t g = 0; g < e.c; ++g) {
                if (next_block >= blocks.size())
                    return 0;
                CVamasBlock& block = blocks[next_block];
                // With no energy axis across the set, the image number is the experimental
                // variable.
                double* values = common(block, g, g, e.b, e.a);
                if (values == nullptr && pixels_a_b > 0)
                    return 0;
                if (r < state.number_of_spectral_regions) {
                    double start = 0.0, increment = 0.0;
                    Abscissa(state, r, start, increment);
                    SetRegionFields(block, state, r, static_cast<int>(next_block), start, increment);
                } else if (state.file_type == "PHOTO") {
                    if (!state.last_platen_description.empty())
                        block.SetBlockIdentifier(state.last_platen_description);
                    block.SetSpeciesLabel("Photo");
                    block.SetTransitionLabel(" ");
                }
                pixel.resize(static_cast<std::size_t>(pixels_a_b));
                DecodeMultiPakValues(bytes + pos, e, be, pixels_a_b, 1.0, pixel.data());
                pos += static_cast<std::size_t>(pixels_a_b) * static_cast<std::size_t>(e.width);
                std::size_t i = 0;
                // The file runs along the columns first, the block along the rows. With a = 3 and
                // b = 2, value 4 is row 1, column 1 and goes to index 1 * 2 + 1 = 3.
                for (std::int32_t row = 0; row < e.b; ++row)
                    for (std::int32_t column = 0; column < e.a; ++column)
                        values[static_cast<std::size_t>(column) * static_cast<std::size_t>(e.b) +
                               static_cast<std::size_t>(row)] = pixel[i++];
                ++next_block;
            }
        } else {
            // Tables give no block, but their bytes still have to be passed to reach the next
            // entry.
            pos += MultiPakTableBytes(e);
        }
    }
    return ReadToTheEnd(data);
}
