// MultiPak line scans (".lin", and the ".map" of a ".sap" name): spectra
// along a line and, in two-point mode, line profiles.
#include "formats/phi/PHIBinaryFile.h"

#include "formats/phi/MultiPakTransmissionCache.h"
#include "formats/phi/MultiPakValues.h"
#include "settings/QuantSettings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

// Converts the directory entries of a line-scan file into VAMAS blocks in one forward pass over
// its values. LoadMultiPak supplies the header state, the entries and the bytes, SizeBlocks makes
// as many blocks as the entries ask for, and fill completes them in file order. The byte cursor,
// the block and region counters and the last table read are shared by the loop and fill, so
// entries must be taken in directory order and each must move the cursor by its own size. The
// result is 1 once the last entry is passed and 0 on failure.
int CPHIBinaryFile::ReadMultiPakLineScan(const std::string& path, CVamasExp& header, std::vector<CVamasBlock>& blocks)
{
    CMultiPakFileData data;
    CMultiPakHeader state;
    std::vector<CMultiPakEntry> entries;
    if (!LoadMultiPak(path, data, header, state, entries, true))
        return 0;
    const bool profiles = state.two_point_mode && state.file_type == "LINEPRO";
    std::int64_t count = 0;
    // This condition must match the branches below that call fill: a kind filled but not counted
    // would fail at the bound check on l, and one counted but not filled would leave blocks
    // without data.
    for (const CMultiPakEntry& e : entries)
        if (e.kind == 1 || (profiles && (e.kind == 2 || e.kind == 16)))
            count += e.b;
    if (!SizeBlocks(count, blocks))
        return 0;

    const CQuantSettings* settings = GetQuantSettings();
    const bool bulk_rsfs = settings != nullptr && settings->m_ulvac_phi_bulk_rsfs;
    const bool be = state.big_endian;
    const int regions = state.number_of_spectral_regions;
    // Taken after LoadMultiPak, because ReadDirectory may replace the buffer with a longer one
    // padded with zeros.
    const unsigned char* bytes = data.bytes.data();
    std::size_t pos = data.data_start;
    std::size_t l = 0;
    int m = 0;
    std::vector<double> table;
    CMultiPakTransmissionCache transmission;

    // One block of an entry: identifiers, variables, abscissa and values.
    auto fill = [&](const CMultiPakEntry& e, int c, bool profile) -> bool {
        if (l >= blocks.size() || m < 0 || m >= regions)
            return false;
        CVamasBlock& block = blocks[l];
        const std::size_t r = static_cast<std::size_t>(m);
        const int variables = e.c < 1 ? 1 : e.c;
        if (bulk_rsfs)
            block.SetEscapeDepthType(0);
        SetLineScanIdentifier(block, state);
        if (!profile) {
            // Only a table read before this entry can match. With e.b = 5, r = 1 and c = 3 the
            // position is table[8]; without a matching table it is c times the line step, or plain
            // c.
            if (table.size() == static_cast<std::size_t>(e.b) * static_cast<std::size_t>(regions))
                block.SetExperimentalVariableValue(table[static_cast<std::size_t>(e.b) * r + static_cast<std::size_t>(c)]);
            else if (state.file_type == "LINEPRO")
                block.SetExperimentalVariableValue(c * state.line_step);
            else
                block.SetExperimentalVariableValue(c);
        }
        ApplyLineScanAreas(block, state, c, e.b);
        block.SetNumberOfCorrespondingVariables(profile ? variables : variables + 1);
        for (int v = 0; v < variables; ++v)
            block.SetCorrespondingVariable(v, "Intensity", kUnitsDimensionless);
        if (!profile)
            block.SetCorrespondingVariable(variables, "Transmission", kUnitsDimensionless);
        block.SetTechnique(state.technique);
        block.SetAnalyserMode(state.analyser_mode);
        block.SetWorkFunction(state.work_function);
        block.SetDateTime(state.year, state.month, state.day, 0, 0, 0);
        block.AllocateOrdinates(e.a);
        double start = 0.0, increment = 0.0;
        Abscissa(state, m, start, increment);
        if (profile && table.size() == static_cast<std::size_t>(e.a) * static_cast<std::size_t>(e.b) &&
            table.size() > 1) {
            const std::size_t at = static_cast<std::size_t>(e.a) * r;
            // r counts header regions and may exceed the table: with e.a = 100, e.b = 2 and r = 2,
            // at is 200 in a table of 200 values, and the start and increment from Abscissa stay.
            if (at + 1 < table.size()) {
                start = table[at];
                increment = table[at + 1];
            }
        }
        SetRegionFields(block, state, m, static_cast<int>(l), start, increment);
        if (profile) {
            block.SetAbscissaLabel("Distance");
            block.SetAbscissaUnits(kUnitsUm);
        }
        const double dwell = m_counts_option ? 1.0 : state.region_dwell[r];
        // The file stores the channels of a block one after the other. The extra pass, v ==
        // variables, is the transmission column of a spectrum, which is computed and so leaves pos
        // alone.
        for (int v = 0; v <= variables; ++v) {
            if (v == variables && profile)
                break;
            int n = 0;
            double* values = nullptr;
            if (e.a > 0 && (!block.GetOrdinateArray(v, n, values) || n != e.a))
                return false;
            if (e.a == 0)
                continue;
            if (v == variables) {
                CMultiPakTransmissionKey key;
                key.start = start;
                key.increment = increment;
                key.pass_energy = state.region_pass_energy[r];
                key.points = e.a;
                key.analyser_mode = state.analyser_mode;
                key.calibration_a = state.calibration_a;
                key.calibration_b = state.calibration_b;
                transmission.Fill(key, values);
            } else {
                DecodeMultiPakValues(bytes + pos, e, be, e.a, dwell, values);
                pos += static_cast<std::size_t>(e.a) * static_cast<std::size_t>(e.width);
            }
        }
        ++l;
        return true;
    };

    for (const CMultiPakEntry& e : entries) {
        // Done before the kind is looked at, since entries that are only stepped over can have
        // leading bytes too.
        pos += static_cast<std::size_t>(e.skip);
        if (e.kind == 1) {
            if (m == regions)
                return Refuse("its directory holds more spectrum entries than the " + std::to_string(regions) +
                              " regions of its header");
            for (std::int32_t c = 0; c < e.b; ++c)
                if (!fill(e, c, false))
                    return 0;
            ++m;
        } else if (e.kind == 8) {
            pos += ReadMultiPakTable(bytes + pos, e, be, table);
        } else if (profiles && (e.kind == 2 || e.kind == 16)) {
            // A line profile without region definitions has no abscissa: refused.
            if (regions < 1)
                return Refuse("it holds line profiles but its header defines no region");
            for (std::int32_t c = 0; c < e.b; ++c) {
                // Successive profiles take successive regions and start again at 0: after three
                // spectrum entries of three regions m is 3, so the first profile belongs to region
                // 0.
                if (m == regions)
                    m = 0;
                if (!fill(e, c, true))
                    return 0;
                ++m;
            }
        } else {
            pos += MultiPakTableBytes(e);
        }
    }
    return ReadToTheEnd(data);
}
