// The pre-scan that tells whether a dump is usable and how many blocks it
// gives, and the parse step that fills them and updates their transmission.
#include "app/ApplicationLinks.h"
#include "convert/ConversionFailure.h"
#include "convert/ConvertPaths.h"
#include "formats/avantage/AvantageDump.h"
#include "formats/avantage/AvantageSpectrumAxes.h"
#include "formats/lab/LabStream.h"
#include "formats/avantage/VGAvantage.h"
#include "platform/StringUtil.h"
#include "quant/blocks/BlockTransmission.h"
#include "settings/Settings.h"
#include "vamas/ConversionOutputs.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <exception>

namespace {

constexpr long long kBlockCountCap = 1000000000;

long long CappedBlockCount(long long value)
{
    return std::clamp(value, 0LL, kBlockCountCap);
}

// The blocks of the space-axis entries by the rule of the dump kind.
struct PrescanRule {
    int kind;
    int flag;
    int data_axes = 0;
    bool has_data_axes = false;
    long long product = 0;      // kind 2
    long long image_count = 1;  // kind 3
    long long two_axis = 0;     // kinds 4 and 5
    CAvantageSpectrumAxes spectra{0};

    void Axis(const CAvantageSpaceAxis& axis)
    {
        if (kind == 3) {
            if (axis.name == "ENERGY" || axis.name == "POSITION")
                image_count = CappedBlockCount(axis.count);
        } else if (kind == 4 || kind == 5) {
            if (axis.name == (flag ? "X" : "Y"))
                two_axis = CappedBlockCount(axis.count);
        } else if (kind != 2) {
            spectra.Apply(axis);
        }
    }
    long long Blocks() const
    {
        switch (kind) {
        case 2: return product;
        case 3: return image_count;
        case 4:
        case 5: return two_axis;
        default: return CappedBlockCount(spectra.Blocks());
        }
    }
};

}  // namespace

int CVGAvantage::Prescan(CLabStream& in, int& count, int kind, int flag)
{
    if (kind < 1 || kind > 5)
        kind = 1;
    PrescanRule rule{kind, flag};
    bool standard = false, summary = false;
    std::vector<CAvantageDataAxis> axes;
    char name[2048];
    for (;;) {
        const std::string& line = in.Next();
        if (qx::Contains(line, "$DATAAXES=")) {
            if (!standard || !summary) {
                m_failure = in.Failure("\"$DATAAXES=\" comes before the \"$PROPERTIES=STD\" and \"$PROPERTIES=SUM\" "
                                       "sections");
                return 0;
            }
            int n = 0;
            if (qx::Scan(line.c_str(), "$DATAAXES= %d ", &n) != 1 || n < 1 || n > 999)
                continue;
            rule.has_data_axes = true;
            rule.data_axes = n;
            rule.spectra = CAvantageSpectrumAxes(n);
            if (kind == 3 && n != 2 && n != 3)
                return 1;
            rule.product = 1;
            rule.image_count = 1;
            axes.assign(static_cast<std::size_t>(n), CAvantageDataAxis{});
            for (int i = 0; i < n; ++i) {
                const std::string& entry = in.Next();
                int index = 0, first = 0, last = 0, space = 0;
                if (qx::Scan(entry.c_str(), " %d = %d , %d, %d ", &index, &first, &last, &space) != 4 || index < 0 ||
                    index >= n)
                    continue;
                axes[static_cast<std::size_t>(index)] = {first, last, std::max(space, 0)};
                const long long range = static_cast<long long>(last) - first + 1;
                if (kind == 2 && index > 0)
                    rule.product = CappedBlockCount(rule.product * CappedBlockCount(range));
                if (kind == 3 && n == 3 && i == 0)
                    rule.image_count = CappedBlockCount(range);
            }
        } else if (qx::Contains(line, "$PROPERTIES=STD")) {
            standard = true;
        } else if (qx::Contains(line, "$PROPERTIES=SUM")) {
            summary = true;
        } else if (qx::Contains(line, "DS_GEPROPID_VALUE_SYMBOL")) {
            if (qx::Contains(line, "VT_BSTR = 'RGB'"))
                return 1;
        } else if (qx::Contains(line, "DS_GEPROPID_VALUE_TYPE")) {
            const std::size_t at = line.find("= 21");
            if (at != std::string::npos && at > 0)
                return 1;
        } else if (qx::Contains(line, "$SPACEAXES=")) {
            int m = 0;
            const bool read = qx::Scan(line.c_str(), "$SPACEAXES= %d ", &m) == 1;
            if (!read || m < 1 || m > 999) {
                if (axes.empty() || (read && m == 0))
                    return 1;
                continue;
            }
            if (kind == 3 && m != 2 && m != 3)
                return 1;
            if ((kind == 4 || kind == 5) && rule.has_data_axes && rule.data_axes != 3) {
                m_failure = in.Failure(qx::Format("a two-axis dump has three data axes, not %d", rule.data_axes));
                return 0;
            }
            for (const CAvantageDataAxis& data : axes) {
                for (int i = 0; i < data.space_axes; ++i) {
                    const std::string& entry = in.Next();
                    CAvantageSpaceAxis axis;
                    const int fields =
                        kind == 3 ? qx::Scan(entry.c_str(), " %d = %lg , %lg , %d , %2047s %c", &axis.index, &axis.start,
                                             &axis.step, &axis.count, name, &axis.trailing)
                                  : qx::Scan(entry.c_str(), " %d = %lg , %lg , %d , %2047s ", &axis.index, &axis.start,
                                             &axis.step, &axis.count, name);
                    if (fields != (kind == 3 ? 6 : 5))
                        continue;
                    axis.name = name;
                    axis.name.erase(std::remove(axis.name.begin(), axis.name.end(), ','), axis.name.end());
                    rule.Axis(axis);
                }
            }
            count = static_cast<int>(std::min<long long>(CappedBlockCount(count + rule.Blocks()), 2147483647LL));
            return 1;
        }
    }
}

int CVGAvantage::PrescanFile(const char* path, int& count, int /*variant*/, int kind)
{
    const int flag = kind == 4 ? 1 : 0;
    m_failure.clear();
    m_failure_file = path != nullptr ? path : "";
    return lab::ReadWith(path, [&](CLabStream& in) { return Prescan(in, count, kind, flag); }, nullptr,
                         lab::OpenMissing::kSuccess, false, &m_failure);
}

int CVGAvantage::ParseFile(CVamasExp& exp, std::vector<CVamasBlock>& blocks, int k, int& cursor, int variant, int kind)
{
    if (k < 0 || k >= static_cast<int>(m_block_files.size()))
        return 0;
    const std::string& path = m_block_files[static_cast<std::size_t>(k)];
    if (path.empty())
        return 0;
    m_failure.clear();
    m_failure_file = path;
    return lab::ReadWith(path.c_str(), [&](CLabStream& in) {
        const int first = cursor;
        switch (kind) {
        case 2: ParseIterationDump(in, exp, blocks, cursor, k, variant); break;
        case 3: ParseImageDump(in, exp, blocks, cursor, k, variant); break;
        case 4: ParseTwoAxisDump(in, exp, blocks, cursor, k, 1); break;
        case 5: ParseTwoAxisDump(in, exp, blocks, cursor, k, 0); break;
        default: ParseSpectrumDump(in, exp, blocks, cursor, k, variant); break;
        }
        // What was read short, and a last line without its line feed (read
        // as a line, since the values before its end are the dump's).
        std::vector<std::string> notes = in.Notes();
        if (in.ReadUnendedLastLine())
            notes.push_back(qx::Format("line %d, the last, has no line end: the file may be cut inside its last value",
                                       in.LastLineNumber()));
        if (!notes.empty()) {
            // The dump is named unless it is the file converted.
            const CConversionOutputs* running = CConversionOutputs::Active();
            std::string told;
            if (running != nullptr && qx::FileNamePart(running->Input()) != qx::FileNamePart(path))
                told = qx::FileNamePart(path) + ", ";
            for (std::size_t i = 0; i < notes.size(); ++i)
                told += (i ? "; " : "") + notes[i];
            TellConversionNote(m_reporter, path, told);
        }
        const CSettings* settings = GetSettings();
        if (first < 0 || first >= static_cast<int>(blocks.size()) || settings == nullptr)
            return 1;
        std::string instrument;
        exp.GetInstrumentModelIdentifier(instrument);
        for (int b = first; b < cursor && b < static_cast<int>(blocks.size()); ++b) {
            CVamasBlock& block = blocks[static_cast<std::size_t>(b)];
            block.SetTransmissionIndex(block.GetNumberOfCorrespondingVariables() - 1);
            std::string table;
            GetTHTTransmissionFileName(block, table, instrument, GetAppHelpPath());
            if (table.empty() || LoadTransmissionFromVamas(block, table) != 1)
                continue;
            const std::size_t at = qx::ToLower(table).find("quorxps.tht");
            block.AddCommentLine("Thermo Transmission Updated from : " +
                                 (at == std::string::npos ? std::string("Unknown") : table.substr(at)));
        }
        return 1;
    }, nullptr, lab::OpenMissing::kSuccess, true, &m_failure);
}
