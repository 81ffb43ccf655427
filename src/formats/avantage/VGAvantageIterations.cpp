// Dumps with iterations: every data section is one spectrum, in file order,
// optionally over angle and etch time.
#include "formats/avantage/AvantageDump.h"
#include "formats/lab/LabStream.h"
#include "formats/avantage/VGAvantage.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <algorithm>

namespace {

struct IterationAxis {
    double start = 0.0, step = 0.0;
    int count = 0;
    bool set = false;
};

}  // namespace

int CVGAvantage::ParseIterationDump(CLabStream& in, CVamasExp& exp, std::vector<CVamasBlock>& blocks,
                                    int& cursor, int dump_index, int /*flag*/)
{
    CAvantageDump dump;
    IterationAxis angle, etch;
    const auto result = avantage::ReadHeader(in, exp, dump_index, dump, false, [&](const CAvantageSpaceAxis& axis) {
        IterationAxis* target = axis.name == "ANGLE" ? &angle : axis.name == "ETCHTIME" ? &etch : nullptr;
        if (target != nullptr)
            *target = {axis.start, axis.step, axis.count, true};
    });
    if (result == avantage::HeaderResult::kFailed)
        return 0;
    if (result == avantage::HeaderResult::kNoBlocks || dump.data_axes.empty())
        return 1;
    long long count = 1;
    for (std::size_t i = 1; i < dump.data_axes.size(); ++i) {
        const long long range = static_cast<long long>(dump.data_axes[i].last) - dump.data_axes[i].first + 1;
        count = std::clamp(count * std::clamp(range, 0LL, 1000000000LL), 0LL, 1000000000LL);
    }
    if (count <= 0)
        return 1;
    if (cursor < 0 || static_cast<long long>(cursor) + count > static_cast<long long>(blocks.size()))
        return 0;
    avantage::RequireSections(in, count, dump.energy_count);
    const long long lines = avantage::ListLines(dump.energy_count);
    std::vector<double> values(static_cast<std::size_t>(std::max(dump.energy_count, 0)));
    const bool three_axes = dump.data_axes.size() == 3;
    for (long long k = 0; k < count; ++k) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(cursor + k)];
        avantage::ApplyBlockTemplate(block, exp, dump, dump_index, 1, true);
    }
    for (long long k = 0; k < count; ++k) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(cursor + k)];
        const std::vector<double> scale = avantage::PointScale(block, dump, true);
        CAvantageAxisValues v;
        const std::string data = avantage::ReadSectionStart(in, v, true);
        const std::size_t star = data.find("*,");
        if (three_axes && star != std::string::npos && star > 0 && star + 2 < data.size())
            block.SetCorrespondingVariable(0, data.substr(star + 2) + " Counts", kUnitsDimensionless);
        block.SetTransitionLabel(std::string());
        if (block.GetPointsPerOrdinate() <= 0) {
            for (long long b = 0; b < count; ++b)
                blocks[static_cast<std::size_t>(cursor + b)] = CVamasBlock();
            return 0;
        }
        if (!v.position.empty()) {
            block.SetSampleIdentifier(v.position);
            std::string first = v.position;
            if (v.has_x && v.has_y)
                first += qx::Format(" X Y [%lg , %lg]", v.x, v.y);
            block.InsertCommentLine(first);
        } else if (v.has_x && v.has_y) {
            const std::string id = qx::Format(" X Y [%lg , %lg]", v.x, v.y);
            block.SetSampleIdentifier(id);
            block.InsertCommentLine(id);
        }
        const bool has_e = v.has_etch_time;
        const double e = has_e ? v.etch_time : 0.0;
        double first = e, second = static_cast<double>(k);
        if (v.has_iteration1) {
            second = e + (etch.start + etch.step * (etch.count - 1)) * v.iteration1;
        } else if (angle.set && etch.set) {
            const double a = angle.start + angle.step * (angle.count > 0 ? static_cast<double>(k % angle.count) : 0.0);
            first = has_e ? e : a;
            second = has_e ? a : static_cast<double>(k);
        } else if (etch.set) {
            const double t = etch.start + etch.step * static_cast<double>(k);
            first = has_e ? e : t;
            second = has_e ? t : static_cast<double>(k);
        }
        block.SetNumberOfExperimentalVariables(2);
        block.SetExperimentalVariableValueAt(0, first);
        block.SetExperimentalVariableValueAt(1, second);
        const int filled = avantage::ReadListLines(in, lines, values, true);
        avantage::StoreSection(in, block, 0, values, filled, scale);
    }
    cursor += static_cast<int>(count);
    return 1;
}
