/*
 * Writes spectra with their fitted components, background and envelope as separated table cells.
 * FetchBlock collects and checks the arrays of one block, and the layouts work from the BlockData
 * it fills. WriteBlockTable puts counts and counts per second into one table, WriteRowOfTables
 * sets several blocks side by side, and the row format gives one line per block. Cells are placed
 * purely by the number of separators, so titles, data rows and padding must be changed together.
 */
#include "exports/SpectraTableWriter.h"

#include "exports/ExportStream.h"
#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>

namespace {

// At or below this an acquisition time counts as absent. Rates divide by the time, so the block
// table then omits its rate cells and the side-by-side layout omits the block.
constexpr double kTinyTime = 1e-200;

// The rows of the parameter lines, in the order of their labels.
constexpr int kParameterRows[5] = {CComponent::ROW_NAME, CComponent::ROW_POSITION, CComponent::ROW_FWHM,
                                   CComponent::ROW_AREA, CComponent::ROW_LINE_SHAPE};

std::string ComponentText(const CComponent& component, int field, const CBlockTransform& transform)
{
    if (field == CComponent::ROW_NAME)
        return component.GetName();
    std::string text;
    // Without a text for the field the cell stays empty, but it is still written, so the columns
    // after it keep their place.
    if (!component.GetFieldTextForReport(field, text, transform))
        text.clear();
    return text;
}

}  // namespace

// The title grows from the back by prefixing: "C 1s" becomes "S1:C 1s" with sample S1, then "Cycle
// 3:S1:C 1s" with a label value of 3. A missing block gives `start` unchanged.
std::string CSpectraTableWriter::BlockTitle(const CVamasFile& file, int block_index, const std::string& start)
{
    const CVamasBlock* block = file.GetBlock(block_index);
    std::string title = start;
    if (block == nullptr)
        return title;
    const std::string sample = qx::Trim(block->GetSampleIdentifier());
    // Compared in capitals, so that any spelling of the placeholder counts as no sample.
    if (!sample.empty() && qx::ToUpper(sample) != "NOT SPECIFIED")
        title = sample + ":" + title;
    double value = 0.0;
    if (file.GetBlockLabelVariableValue(block_index, &value))
        title = qx::Format("Cycle %lg", value) + ":" + title;
    return title;
}

int CSpectraTableWriter::FetchBlock(int block_index, BlockData& data)
{
    // Resetting first restores the defaults, so a reused `data` cannot carry a background or
    // counts over from another block.
    data = BlockData{};
    CVamasBlock* block = m_file.GetBlock(block_index);
    if (block == nullptr)
        return -1;
    const double* y = nullptr;
    int ny = 0;
    if (!block->GetOrdinateArray(block->GetActiveVariableIndex(), ny, y))
        return -1;
    double* x = nullptr;
    int nx = 0;
    if (!m_file.GetBlockAbscissaValues(block_index, nx, x))
        return -1;
    // From here on a disagreement returns 0, which stops a whole export, whereas the -1 above
    // merely passes the block over.
    if (x == nullptr || y == nullptr || nx != ny || ny < 0)
        return 0;
    data.block = block;
    data.index = block_index;
    // The abscissa is copied, but y and the background remain pointers to arrays held elsewhere,
    // so `data` can be used only while those stay unchanged.
    data.x.assign(x, x + nx);
    data.y = y;
    data.n = ny;
    data.components = block->GetNumberOfComponents();
    data.regions = block->GetNumberOfRegions();
    block->GetSourceEnergy(data.energy);
    block->GetTotalDwellTime(data.time);
    // A block with components or regions needs a background of the same length, because the table
    // loops read it at each point index. Without a model the pointer stays null and must not be
    // read.
    if (data.HasModel()) {
        int nb = 0;
        const double* b = nullptr;
        if (!block->GetBackgroundArray(nb, b) || b == nullptr || nb != data.n)
            return 0;
        data.background = b;
    }
    return 1;
}

// The two separators skip the abscissa and ordinate columns, so the first component's text stands
// in column 3, above its values. The line is left open for the caller to pad or end.
void CSpectraTableWriter::WriteParameterCells(const BlockData& data, int line)
{
    m_out.Word(kParameterLabels[line]).Sep().Sep();
    for (int k = 0; k < data.components; ++k)
        m_out.TextCell(ComponentText(*data.block->GetComponent(k), kParameterRows[line], m_transform)).Sep();
}

int CSpectraTableWriter::WriteBlockTable(int block_index, CExportStream* index)
{
    BlockData d;
    const int fetched = FetchBlock(block_index, d);
    if (fetched != 1)
        return fetched;
    CExportStream& out = m_out;
    const CVamasBlock& block = *d.block;
    const std::string& id = block.GetBlockIdentifier();
    out.TextCell(BlockTitle(m_file, block_index, id)).Eol();
    out.Sep().Word("Characteristic Energy eV").Sep().Number(d.energy).Sep().Word("Acquisition Time s").Sep();
    out.Number(d.time).Eol();
    for (int line = 0; line < 5; ++line) {
        WriteParameterCells(d, line);
        out.Eol();
    }

    const int N = d.components;
    const bool model = d.HasModel();
    const bool per_second = d.time > kTinyTime;
    out.Word("K.E.").Sep().Word("Counts");
    // The index receives the identifier on its own line, the component names each behind a
    // separator, and then an empty line.
    if (index != nullptr) {
        index->TextCell(id).Eol();
        for (int k = 0; k < N; ++k)
            index->Sep().TextCell(block.GetComponent(k)->GetName());
        index->Eol().Eol();
    }
    for (int k = 0; k < N; ++k)
        out.Sep().TextCell(block.GetComponent(k)->GetName());
    if (model)
        out.Sep().Word("Background").Sep().Word("Envelope");
    // The doubled separator leaves an empty column between the counts half and the rate half; the
    // data rows below repeat it.
    out.Sep().Sep().Word("B.E.").Sep().Word("CPS");
    for (int k = 0; k < N; ++k)
        out.Sep().TextCell(block.GetComponent(k)->GetName());
    if (model)
        out.Sep().Word("Background CPS").Sep().Word("Envelope CPS");

    std::vector<double> peaks(static_cast<std::size_t>(N));
    const double T = d.time;
    for (int i = 0; i < d.n; ++i) {
        const double x = d.x[static_cast<std::size_t>(i)];
        const double y = d.y[i];
        double sum = 0.0;
        for (int k = 0; k < N; ++k) {
            // Peak values are rates. They are kept per point because both halves of the row use
            // them.
            peaks[static_cast<std::size_t>(k)] = block.GetComponent(k)->GetPeakValue(x);
            sum += peaks[static_cast<std::size_t>(k)];
        }
        // The line is ended before each row, not after it, because the title line was left open.
        // The last row is ended after the loop.
        out.Eol().Number(x).Sep().Number(y);
        const double b = model ? d.background[i] : 0.0;
        // Counts are the rate times the time plus the background. With peak 50, T 2 and background
        // 20 the cell holds 120, and the rate half holds 50 + 20 / 2 = 60, the same value divided
        // by T.
        if (model && per_second)
            for (int k = 0; k < N; ++k)
                out.Sep().Number(peaks[static_cast<std::size_t>(k)] * T + b);
        if (model)
            out.Sep().Number(b).Sep().Number(sum * T + b);
        if (per_second) {
            // Binding energy is the source energy minus the kinetic energy: 1500 - 1200 gives 300.
            out.Sep().Sep().Number(d.energy - x).Sep().Number(y / T);
            if (model) {
                for (int k = 0; k < N; ++k)
                    out.Sep().Number(peaks[static_cast<std::size_t>(k)] + b / T);
                out.Sep().Number(b / T).Sep().Number(sum + b / T);
            }
        }
    }
    out.Eol();
    return 1;
}

int CSpectraTableWriter::WriteRowFormatLine(int block_index)
{
    BlockData d;
    const int fetched = FetchBlock(block_index, d);
    if (fetched != 1)
        return fetched;
    // A block without a label-variable value starts its line with 0.
    double value = 0.0;
    if (!m_file.GetBlockLabelVariableValue(block_index, &value))
        value = 0.0;
    m_out.Number(value);
    for (int i = 0; i < d.n; ++i)
        m_out.Sep().Number(d.y[i]);
    m_out.Eol();
    return 1;
}

int CSpectraTableWriter::WriteColumnOfTables(int full_table, const std::vector<int>& blocks)
{
    for (int index : blocks) {
        // Any nonzero `full_table` selects whole tables. A result of -1 lets the loop go on, and
        // output written before a 0 remains.
        const int result = full_table ? WriteBlockTable(index) : WriteRowFormatLine(index);
        if (result == 0)
            return 0;
    }
    return 1;
}

int CSpectraTableWriter::WriteRowOfTables(const std::vector<int>& blocks)
{
    // All blocks are fetched before the first cell is written, so a block whose arrays disagree
    // ends the call without any output.
    std::vector<BlockData> taking_part;
    taking_part.reserve(blocks.size());
    for (int index : blocks) {
        BlockData d;
        const int fetched = FetchBlock(index, d);
        if (fetched == 0)
            return 0;
        // Each ordinate is divided by the time below, so blocks without a usable one are left out.
        if (fetched == 1 && d.time > kTinyTime)
            taking_part.push_back(std::move(d));
    }
    CExportStream& out = m_out;
    for (int line = 0; line < 5; ++line) {
        for (const BlockData& d : taking_part) {
            WriteParameterCells(d, line);
            // Pads the line to the width of the block's table. A block with a model and 2
            // components takes 7 separators: 2 from the label, 2 from the components and 3 here
            // for background, envelope and the gap.
            if (d.HasModel())
                out.Sep().Sep().Sep();
            else
                out.Sep();
        }
        out.Eol();
    }
    out.Eol();

    int longest = 0;
    for (const BlockData& d : taking_part) {
        longest = std::max(longest, d.n);
        const int technique = d.block->GetTechnique();
        const std::string& id = d.block->GetBlockIdentifier();
        // This choice must match the one in the data rows, which convert to binding energy for the
        // same two techniques.
        out.Word(technique == kTechniqueUPS || technique == kTechniqueXPS ? "B.E." : "Abscissa").Sep();
        out.TextCell(BlockTitle(m_file, d.index, id + ":CPS")).Sep();
        for (int k = 0; k < d.components; ++k)
            out.TextCell(id + ":" + d.block->GetComponent(k)->GetName()).Sep();
        if (d.HasModel())
            out.Word("Background").Sep().Word("Envelope").Sep().Sep();
        else
            out.Sep();
    }

    for (int i = 0; i < longest; ++i) {
        out.Eol();
        for (const BlockData& d : taking_part) {
            const int N = d.components;
            // A block shorter than the longest one still emits as many separators as a full row,
            // otherwise the tables to its right would slide left.
            if (i >= d.n) {
                out.Sep().Sep();
                for (int k = 0; k < N; ++k)
                    out.Sep();
                if (d.HasModel())
                    out.Sep().Sep().Sep();
                else
                    out.Sep();
                continue;
            }
            const int technique = d.block->GetTechnique();
            const double x = d.x[static_cast<std::size_t>(i)];
            const double T = d.time;
            const bool binding = technique == kTechniqueUPS || technique == kTechniqueXPS;
            out.Number(binding ? d.energy - x : x).Sep().Number(d.y[i] / T).Sep();
            const double b = d.HasModel() ? d.background[i] : 0.0;
            double sum = 0.0;
            for (int k = 0; k < N; ++k) {
                const double peak = d.block->GetComponent(k)->GetPeakValue(x);
                sum += peak;
                out.Number(peak + b / T).Sep();
            }
            if (!d.HasModel())
                out.Sep();
            else
                out.Number(b / T).Sep().Number(sum + b / T).Sep().Sep();
        }
    }
    return 1;
}
