// One run of the standard-formats fuzz target, shared by the libFuzzer
// program and the seed regression test of test_formats_standard. The first
// line of the input is taken as the options of a conversion string, the
// rest as a column file read block by block by the reader of every mode: every block kept holds as many values per variable as it says,
// never more than a block may hold. The whole input is also read as an IGOR
// text-wave set: the parameter file up to its second "IGOR", the wave file
// from there on; and as a depth-profile table, a beamline column table, a
// dynamic SIMS export and a dynamic SIMS table; and as each of the
// single-file formats: beamline scan, region table, keyword file, float
// image stack, text image, run-folder parameters (with the input as counts
// and etch times too), Raman map and XML spectra, AGT and STB files.
#pragma once

#include "formats/standard/ASCIIColumnsFile.h"
#include "formats/standard/BinaryFile.h"
#include "formats/standard/NistSTDFiles.h"
#include "vamas/VamasExp.h"
#include "FuzzReporter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzone {

// The test the other functions here rest on. The point count must lie between 0 and kTimeBins, and
// each variable must return an array of exactly that length. With zero points the arrays are not
// looked at, so an empty block passes.
inline bool BlockConsistent(const CVamasBlock& block)
{
    const int points = block.GetPointsPerOrdinate();
    if (points < 0 || points > CBinaryFile::kTimeBins)
        return false;
    for (int v = 0; v < block.GetNumberOfCorrespondingVariables() && points > 0; ++v) {
        int count = 0;
        const double* values = nullptr;
        if (block.GetOrdinateArray(v, count, values) == 0 || count != points)
            return false;
    }
    return true;
}

// A reader that refuses the input has done nothing wrong and is passed over; only an image or
// spectrum it accepts has to meet the limits.
inline bool RunBinaryReaders(const std::uint8_t* data, std::size_t size)
{
    using Reader = bool (*)(const unsigned char*, std::size_t, int&, int&, std::vector<std::int32_t>&);
    for (Reader read : {Reader(&CBinaryFile::ReadTiffPixels), Reader(&CBinaryFile::ReadBmpPixels),
                        Reader(&CBinaryFile::ReadTextImagePixels)}) {
        int height = 0, width = 0;
        std::vector<std::int32_t> pixels;
        if (!read(data, size, height, width, pixels))
            continue;
        // The product is taken in 64 bits because 65536 x 65536 would already overflow an int. The
        // size is checked against the pixel vector before FillImageBlock is given both.
        const std::int64_t n = static_cast<std::int64_t>(height) * width;
        if (height < 1 || width < 1 || n > CBinaryFile::kMaxPixels || static_cast<std::int64_t>(pixels.size()) != n)
            return false;
        CVamasBlock block;
        // The last argument runs from 1 to 5 with the input's length: 7 bytes give 1 + 2 = 3. A
        // refusal to fill the block is accepted.
        if (CBinaryFile::FillImageBlock(block, 0, pixels, width, height, 1 + static_cast<int>(size % 5)) &&
            !BlockConsistent(block))
            return false;
    }
    CVamasExp header;
    CVamasBlock block;
    if (CBinaryFile::ReadTdcSpectrum(data, size, "/fuzz/a.tdc", header, block) &&
        (block.GetPointsPerOrdinate() > CBinaryFile::kTimeBins || !BlockConsistent(block)))
        return false;
    return true;
}

inline bool RunIgorSet(std::string_view bytes)
{
    // When the input starts with "IGOR" the search begins at 1 and so finds the second one;
    // otherwise it finds the first. "IGORabIGORcd" is cut at 6 into "IGORab" and "IGORcd". Without
    // a match the parameters are the whole input and the wave part is empty.
    const std::size_t second = bytes.find("IGOR", bytes.find("IGOR") == 0 ? 1 : 0);
    const std::string_view parameters = bytes.substr(0, second);
    const std::string_view waves = second == std::string_view::npos ? std::string_view() : bytes.substr(second);
    CNistSTDFiles reader(FuzzReporter());
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    const int result = reader.ReadIgorSet(parameters, waves, header, blocks);
    // Of the other results only kFailed and kNoBlock are allowed here; a different code fails the
    // run.
    if (result != CNistSTDFiles::kFileEnded)
        return result == CNistSTDFiles::kFailed || result == CNistSTDFiles::kNoBlock;
    if (blocks.empty() || static_cast<int>(blocks.size()) > CNistSTDFiles::kMaxIgorSpectra)
        return false;
    // Each spectrum needs at least two points and as many experimental variable values as the
    // header declares, or header and blocks would disagree.
    for (const CVamasBlock& block : blocks)
        if (block.GetPointsPerOrdinate() < 2 || !BlockConsistent(block) ||
            block.GetNumberOfExperimentalVariableValues() != header.GetNumberOfExperimentalVariables())
            return false;
    return true;
}

// Each table kind is scanned first and read second on the same reader, because the scan leaves the
// row and column counts in its members. A new reader for each kind keeps those counts apart.
inline bool RunColumnTables(std::string_view text)
{
    {
        CASCIIColumnsFile reader(FuzzReporter());
        reader.ScanDtTable(text);
        // Held as long long so that n * r below cannot overflow. The blocks are allocated from n
        // before reading, so the size limit has to be tested first.
        const long long n = reader.m_column_count, r = reader.m_row_count;
        if (n >= 1 && r >= 2 && n * r <= CASCIIColumnsFile::kMaxTableValues) {
            CVamasExp header;
            std::vector<CVamasBlock> blocks(static_cast<std::size_t>(n));
            if (reader.ReadDtProfiles(text, "/fuzz/a.dt", header, blocks) != 0)
                for (const CVamasBlock& block : blocks)
                    if (block.GetPointsPerOrdinate() != r || !BlockConsistent(block))
                        return false;
        }
    }
    {
        CASCIIColumnsFile reader(FuzzReporter());
        // The bound of 1000 columns keeps a scanned count from deciding the size of the allocation
        // below by itself.
        if (reader.ScanDitFile(text) && reader.m_column_count >= 1 && reader.m_column_count <= 1000) {
            CVamasExp header, profile_header;
            std::vector<CVamasBlock> plots(static_cast<std::size_t>(reader.m_column_count)), profiles;
            if (reader.ReadDitFile(text, header, plots) != 0) {
                for (const CVamasBlock& block : plots)
                    if (block.GetPointsPerOrdinate() != reader.m_row_count || !BlockConsistent(block))
                        return false;
                // Once ReadDitFile has accepted the plots, turning them into profiles must succeed
                // too; a 0 here is a failure, not a refusal.
                if (CASCIIColumnsFile::MakeDitProfileBlocks(reader.m_column_count, plots, profile_header, profiles) == 0)
                    return false;
                for (const CVamasBlock& block : profiles)
                    if (!BlockConsistent(block))
                        return false;
            }
        }
    }
    {
        CASCIIColumnsFile reader(FuzzReporter());
        reader.m_line_delimiter = CASCIIColumnsFile::ProbeDelimiter(text, CASCIIColumnsFile::kMaxTableLine);
        reader.ScanNdpFile(text);
        CVamasExp header;
        std::vector<CVamasBlock> blocks;
        int filled = 0;
        // After a successful read, filled must equal the scanned column count, and the whole
        // vector is checked, not just the filled part.
        if (reader.ReadNdpProfiles(text, 0, header, blocks, filled) != 0) {
            if (filled != reader.m_column_count || filled > static_cast<int>(blocks.size()))
                return false;
            for (const CVamasBlock& block : blocks)
                if (block.GetPointsPerOrdinate() != reader.m_row_count || !BlockConsistent(block))
                    return false;
        }
    }
    for (const bool tbl : {false, true}) {
        CASCIIColumnsFile reader(FuzzReporter());
        reader.ReadTableOptions("/fuzz/a.arx", tbl);
        reader.m_file_list = {"/fuzz/a.txt"};
        reader.m_line_delimiter = CASCIIColumnsFile::ProbeDelimiter(text, CASCIIColumnsFile::kMaxTableLine);
        reader.ScanArxTable(text);
        CVamasExp header;
        std::vector<CVamasBlock> blocks;
        int filled = 0;
        const int result = tbl ? reader.ReadTblRows(text, 0, header, blocks, filled)
                               : reader.ReadArxColumns(text, 0, header, blocks, filled);
        if (result == 0)
            continue;
        // The vector may be longer than filled, so only the first filled blocks are checked below.
        // The count must stay strictly under kMaxTableBlocks.
        if (filled < 0 || filled > static_cast<int>(blocks.size()) || filled >= CASCIIColumnsFile::kMaxTableBlocks)
            return false;
        for (int b = 0; b < filled; ++b)
            if (!BlockConsistent(blocks[static_cast<std::size_t>(b)]))
                return false;
    }
    return true;
}

inline bool AllConsistent(const std::vector<CVamasBlock>& blocks)
{
    for (const CVamasBlock& block : blocks)
        if (!BlockConsistent(block))
            return false;
    return true;
}

inline bool RunSingleFileFormats(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using Reader = bool (CASCIIColumnsFile::*)(std::string_view, const std::string&, CVamasExp&,
                                               std::vector<CVamasBlock>&);
    for (Reader read : {Reader(&CASCIIColumnsFile::ReadBblBlocks), Reader(&CASCIIColumnsFile::ReadCeaBlocks),
                        Reader(&CASCIIColumnsFile::ReadSfbBlocks)}) {
        CASCIIColumnsFile reader(FuzzReporter());
        CVamasExp header;
        std::vector<CVamasBlock> blocks;
        if ((reader.*read)(text, "/fuzz/a.x", header, blocks) && !AllConsistent(blocks))
            return false;
    }
    {
        CVamasExp header;
        std::vector<CVamasBlock> blocks;
        // Success with no block at all counts as a failure here.
        if (CBinaryFile::ReadRicStack(data, size, header, blocks) == 1 && (blocks.empty() || !AllConsistent(blocks)))
            return false;
        // ReadPgmImage fills a block that already exists, so the vector starts with one element.
        std::vector<CVamasBlock> image(1);
        if (CBinaryFile::ReadPgmImage(text, header, image[0]) == 1 && !AllConsistent(image))
            return false;
    }
    {
        CVamasExp header;
        std::vector<CVamasBlock> blocks;
        double primary = 0.0;
        // The same input serves as the parameter text and as both byte buffers. No result is
        // looked at: whatever blocks are left must be consistent and number at most 10000.
        CBinaryFile::ReadApParameters(FuzzReporter(), text, data, size, data, size, blocks, primary);
        if (blocks.size() > 10000 || !AllConsistent(blocks))
            return false;
    }
    {
        CNistSTDFiles reader(FuzzReporter());
        reader.m_file_list = {"/fuzz/a.xml"};
        CVamasExp header;
        std::vector<CVamasBlock> blocks;
        if (reader.ReadRamanMap(text, header, blocks) &&
            (static_cast<int>(blocks.size()) > CNistSTDFiles::kMaxMapSpectra || !AllConsistent(blocks)))
            return false;
        // Cleared so that the map's spectra are not judged by the stricter rule below, which wants
        // at least one point in each block.
        blocks.clear();
        reader.ReadRamanXmlText(text, header, blocks, 0);
        for (const CVamasBlock& block : blocks)
            if (block.GetPointsPerOrdinate() < 1 || !BlockConsistent(block))
                return false;
        blocks = std::vector<CVamasBlock>(1);
        if (reader.ReadAgtSpectrum(text, header, blocks[0]) == 1 && !AllConsistent(blocks))
            return false;
        blocks.clear();
        if (reader.ReadStbRegions(text, 0, header, blocks) == 1 && (blocks.empty() || !AllConsistent(blocks)))
            return false;
    }
    return true;
}

// False when an invariant failed.
inline bool RunStandardFormats(const std::uint8_t* data, std::size_t size)
{
    if (!RunBinaryReaders(data, size))
        return false;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!RunIgorSet(bytes) || !RunColumnTables(bytes) || !RunSingleFileFormats(data, size))
        return false;
    const std::size_t lf = bytes.find('\n');
    // Without a line feed the options are empty and the whole input is the text. "-cps\n1 2" gives
    // the options "-cps" and the text "1 2".
    const std::string options(bytes.substr(0, lf == std::string_view::npos ? 0 : lf));
    const std::string_view text = lf == std::string_view::npos ? bytes : bytes.substr(lf + 1);
    // Counts through the mode constants, so a mode outside this range would not be run.
    for (int mode = CNistSTDFiles::kModeTsf; mode <= CNistSTDFiles::kModeIrl; ++mode) {
        CNistSTDFiles reader(FuzzReporter());
        CVamasExp header;
        if (!reader.ReadColumnOptions("/fuzz/a.tsf " + options, header))
            continue;
        CColumnStream in(text, CNistSTDFiles::ChooseLineDelimiter(text), CNistSTDFiles::kMaxLine);
        // Each call consumes at least one line, so the blocks are bounded by the lines.
        for (std::size_t calls = 0; calls <= text.size() + 1 && calls < 4096; ++calls) {
            CVamasBlock block;
            const int result = reader.ReadBlock(in, header, block, mode, static_cast<int>(calls) + 1);
            // In this mode each call starts again at the top of the text, so only the block number
            // changes between calls and the loop's own limits bound the work.
            if (mode == CNistSTDFiles::kModeIrl)
                in.Rewind();
            // Relies on kFailed being the lowest result code and kNoBlock the highest.
            if (result < CNistSTDFiles::kFailed || result > CNistSTDFiles::kNoBlock)
                return false;
            if ((result == CNistSTDFiles::kFileEnded || result == CNistSTDFiles::kMoreBlocks) &&
                !BlockConsistent(block))
                return false;
            if (result != CNistSTDFiles::kMoreBlocks)
                break;
        }
    }
    {
        // "-dsims" runs, with the cycle times of the blocks they give.
        CNistSTDFiles reader(FuzzReporter());
        CVamasExp header;
        // These options are fixed, so a refusal is a failure, unlike above, where they come from
        // the input.
        if (!reader.ReadColumnOptions("/fuzz/a.dat -dsims -cps", header))
            return false;
        CColumnStream in(text, CNistSTDFiles::ChooseLineDelimiter(text), CNistSTDFiles::kMaxLine);
        std::vector<CVamasBlock> blocks;
        // Ends after text.size() + 2 calls or 4096, whichever is less: 10 bytes of text allow 12.
        for (std::size_t calls = 0; calls <= text.size() + 1 && calls < 4096; ++calls) {
            // The block is added before the read because the reader fills it in place; it is taken
            // off again when the call yields none, so only real blocks reach SetDsimsCycleTimes.
            blocks.emplace_back();
            const int result = reader.ReadDsimsProfileBlock(in, header, blocks.back(), calls == 0);
            if (result == CNistSTDFiles::kFailed || result == CNistSTDFiles::kNoBlock) {
                blocks.pop_back();
                break;
            }
            if (blocks.back().GetPointsPerOrdinate() < 2 || !BlockConsistent(blocks.back()))
                return false;
            if (result != CNistSTDFiles::kMoreBlocks)
                break;
        }
        // With no blocks the range runs from 0 to -1, and the call must still return 1.
        if (reader.SetDsimsCycleTimes(header, blocks, 0, static_cast<int>(blocks.size()) - 1) != 1)
            return false;
    }
    return true;
}

}  // namespace fuzzone
