// Spectrum and profile dumps: a grid of blocks along an outer and an inner
// axis, one spectrum (or several "Counts" variables) per block.
#include "formats/avantage/AvantageDump.h"
#include "formats/avantage/AvantageSpectrumAxes.h"
#include "formats/lab/LabStream.h"
#include "formats/avantage/VGAvantage.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

namespace {

// The section indices of a "$DATA=" line by the number of data axes.
void SpectrumSectionIndices(const std::string& line, int n, int outer_count, int& outer, int& ordinate, int& inner)
{
    // Indices that the line does not give stay 0. A dump with fewer than two data axes, or more
    // than four, therefore addresses block 0 and ordinate 0.
    outer = ordinate = inner = 0;
    if (n == 2) {
        qx::Scan(line.c_str(), "$DATA=* , %d ", &inner);
    } else if (n == 3) {
        // With three axes the first index is ambiguous and outer_count settles it. For indices 2
        // and 5, a single outer value gives ordinate 2, inner 5; several outer values give outer
        // 2, inner 5.
        qx::Scan(line.c_str(), "$DATA=* , %d , %d ", outer_count == 1 ? &ordinate : &outer, &inner);
    } else if (n == 4) {
        qx::Scan(line.c_str(), "$DATA=* , %d , %d , %d ", &outer, &ordinate, &inner);
    }
}

}  // namespace

// The match is on lower-cased substrings, so case and surrounding words do not matter. A name with
// "alpha110" counts only if it also has "nexsa".
bool CVGAvantage::IsAlphaOrNexsaInstrument(const std::string& instrument)
{
    const std::string name = qx::ToLower(instrument);
    return qx::Contains(name, "nexsa") || (qx::Contains(name, "alpha") && !qx::Contains(name, "alpha110"));
}

// Fills the blocks from cursor on, which the caller must have sized beforehand. Returns 0 on
// failure and 1 otherwise; the cursor moves only after every section was stored.
int CVGAvantage::ParseSpectrumDump(CLabStream& in, CVamasExp& exp, std::vector<CVamasBlock>& blocks, int& cursor,
                                   int dump_index, int /*flag*/)
{
    CAvantageDump dump;
    CAvantageSpectrumAxes axes(0);
    bool axes_ready = false;
    // The layout depends on the number of data axes, so it is built when the first space axis
    // arrives, and the later axes are applied to the same object.
    const auto result = avantage::ReadHeader(in, exp, dump_index, dump, false, [&](const CAvantageSpaceAxis& axis) {
        if (!axes_ready) {
            axes = CAvantageSpectrumAxes(static_cast<int>(dump.data_axes.size()));
            axes_ready = true;
        }
        axes.Apply(axis);
    });
    if (result == avantage::HeaderResult::kFailed)
        return 0;
    if (result == avantage::HeaderResult::kNoBlocks)
        return 1;
    // A header without a space axis never ran the callback, so the layout is built here from the
    // data axes alone.
    if (!axes_ready)
        axes = CAvantageSpectrumAxes(static_cast<int>(dump.data_axes.size()));
    const int n = axes.n;
    const long long count = axes.Blocks();
    if (cursor < 0 || static_cast<long long>(cursor) + count > static_cast<long long>(blocks.size()))
        return 0;
    // Each ordinate of each block has a section of its own: 12 blocks with 2 ordinates need 24
    // sections.
    const long long sections = count * axes.ordinates;
    avantage::RequireSections(in, sections, dump.energy_count);
    const int inner_count = axes.inner_count;
    std::vector<std::vector<double>> scales(static_cast<std::size_t>(count));
    // All blocks are prepared before the first section is read, since a section finds its block by
    // its own indices and not by its turn in the file. scales is indexed by k, without the cursor.
    for (long long k = 0; k < count; ++k) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(cursor + k)];
        avantage::ApplyBlockTemplate(block, exp, dump, dump_index, axes.ordinates, axes.transmission);
        scales[static_cast<std::size_t>(k)] = avantage::PointScale(block, dump, axes.transmission);
    }
    // A failed section leaves no half-filled blocks for the next dump.
    auto fail = [&]() {
        for (long long k = 0; k < count; ++k)
            blocks[static_cast<std::size_t>(cursor + k)] = CVamasBlock();
        return 0;
    };
    const long long lines = avantage::ListLines(dump.energy_count);
    // A negative energy count would become a huge size in the cast, so it is raised to 0.
    std::vector<double> values(static_cast<std::size_t>(std::max(dump.energy_count, 0)));
    for (long long s = 0; s < sections; ++s) {
        CAvantageAxisValues axis_values;
        const std::string data = avantage::ReadSectionStart(in, axis_values, false);
        int outer = 0, ordinate = 0, inner = 0;
        SpectrumSectionIndices(data, n, axes.outer_count, outer, ordinate, inner);
        // The inner index runs fastest: with 5 inner values, outer 2 and inner 3 give block 2 * 5
        // + 3 = 13.
        const long long k = static_cast<long long>(outer) * inner_count + inner;
        if (outer < 0 || inner < 0 || k >= count)
            return fail();
        CVamasBlock& block = blocks[static_cast<std::size_t>(cursor + k)];
        // Axis values follow from start and step: a start of 10, a step of 2.5 and index 3 give
        // 17.5.
        const double outer_value = axes.outer_start + outer * axes.outer_step;
        const double inner_value = axes.inner_start + inner * axes.inner_step;
        block.SetTransitionLabel(n == 4 && axes.outer_count > 1 ? qx::Format("[%lg]", outer_value) : std::string());
        if (ordinate < 0 || ordinate >= axes.ordinates || block.GetPointsPerOrdinate() <= 0)
            return fail();
        // Only ordinate 0 adds the grid values, otherwise each further ordinate of the block would
        // append them to the identifier again.
        if (axes.outer_count > 1 && ordinate == 0) {
            const std::string id =
                block.GetSampleIdentifier() +
                qx::Format(axes.position ? " [%lg , %lg]" : " X Y [%lg , %lg]", inner_value, outer_value);
            block.SetSampleIdentifier(id);
            block.InsertCommentLine(id);
        }
        // A position given by the section itself replaces the identifier, including the one just
        // built from the grid values.
        if (!axis_values.position.empty() && ordinate == 0) {
            block.SetSampleIdentifier(axis_values.position);
            std::string first = axis_values.position;
            if (axis_values.has_x && axis_values.has_y)
                first += qx::Format(" X Y [%lg , %lg]", axis_values.x, axis_values.y);
            block.InsertCommentLine(first);
        }
        block.SetNumberOfExperimentalVariables(2);
        // An etch time read with the section takes precedence over the value computed from the
        // inner axis.
        block.SetExperimentalVariableValueAt(0, axis_values.has_etch_time ? axis_values.etch_time : inner_value);
        block.SetExperimentalVariableValueAt(1, axes.outer_set ? outer_value : kAvantageUnset);
        // The buffer is shared by all sections, so the number of values filled this time is handed
        // on with it.
        const int filled = avantage::ReadListLines(in, lines, values, true);
        avantage::StoreSection(in, block, ordinate, values, filled, scales[static_cast<std::size_t>(k)]);
    }
    cursor += static_cast<int>(count);
    return 1;
}
