// The resampling column readers: uneven two-column blocks (".irr" by
// interpolation, ".irm" by binning), beamline scans (".irs") and
// multi-column tables (".irl"), each stored on a regular grid.
#include "formats/standard/NistSTDFiles.h"

#include "formats/standard/AscendingInterpolator.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using standard_formats::CAscendingInterpolator;

// Both texts are passed to Fail after ReadRows has consumed the block, so they speak of the block
// ending here and not of one bad line.
const char* const kTooFewPoints = "the block ending here has fewer than three points";
const char* const kOneAbscissa = "the block ending here has one abscissa value only";

// A whole grid index of a double, or -1 when it lies outside [0, limit).
long long GridIndex(double value, long long limit)
{
    // The negated test also turns away NaN, which BinPoints produces as 0/0 when all abscissae are
    // equal. The range has to be checked before the cast, because converting a double that does
    // not fit the integer type is undefined.
    if (!(value >= 0.0) || value >= static_cast<double>(limit))
        return -1;
    return static_cast<long long>(value);
}

// Overwrites one variable's ordinates with the interpolated table times `scale`. The number of
// points comes from the block, so AllocateOrdinates must have run before. Callers pass a positive
// step, so the abscissae asked for ascend like the table.
bool FillVariable(CVamasBlock& block, int index, CAscendingInterpolator interpolate, double start, double step,
                  double scale)
{
    int count = 0;
    double* out = nullptr;
    if (block.GetOrdinateArray(index, count, out) == 0 || out == nullptr)
        return false;
    // Each abscissa is computed from the start, not by repeated addition, so rounding errors do
    // not pile up along the grid.
    for (int k = 0; k < count; ++k)
        out[k] = interpolate.At(start + k * step) * scale;
    return true;
}

// A data line of two numbers separated by white space or a comma.
bool ReadPair(std::string_view line, double& x, double& y)
{
    // The second attempt starts again at the beginning of the line and overwrites whatever the
    // first one stored in x and y.
    return qx::ScanPair(line, 0, x, y) == 2 || qx::ScanPair(line, ',', x, y) == 2;
}

// Field `index` of a multi-column row, after commas and tabs became blanks
// and leading white space went: fields are separated by a blank and the
// white space after it; the last field is the rest of the row. False when
// the row has no abscissa field or too few fields.
bool RowField(std::string_view row, int index, double& value)
{
    std::string_view rest = row;
    for (int i = 0;; ++i) {
        const std::size_t blank = rest.find(' ');
        // A blank at the very start means that the abscissa is missing. Without this test the
        // row's first value would pass for it.
        if (i == 0 && blank == 0)
            return false;
        if (i == index) {
            const std::string_view field = blank == std::string_view::npos ? rest : rest.substr(0, blank);
            std::size_t pos = 0;
            return qx::ScanNumber(field, pos, value);
        }
        if (blank == std::string_view::npos)
            return false;
        // The whole run of white space goes, so fields are never empty in between: "1  5" has 5 as
        // field 1, and so has "1,,5" once its commas are blanks.
        rest = rest.substr(blank + 1);
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
            rest.remove_prefix(1);
    }
}

// Works on its own copy, so the caller's row keeps its separators.
std::string SeparatorsToBlanks(std::string text)
{
    std::replace(text.begin(), text.end(), ',', ' ');
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

// A row's abscissa (field 0) and value (field `pass`).
bool ReadRow(std::string_view row, int pass, double& x, double& y)
{
    return RowField(row, 0, x) && RowField(row, pass, y);
}

// Reads data rows after the first until a short line (or the point limit:
// kMoreBlocks) or the end of the text (kFileEnded); kFailed for a row that
// `parse` does not take. `parse` fills the abscissa and one value a column.
template <typename Parse>
int ReadRows(CColumnStream& in, std::vector<double>& xs, std::vector<std::vector<double>>& columns, Parse parse)
{
    // One slot for the abscissa and one for each column; `parse` must write no more than that.
    std::vector<double> row(columns.size() + 1);
    std::string_view line;
    // The caller has already stored the first row, so that row counts towards the limit. `xs` and
    // every column must have equal lengths on entry, and each accepted row adds one element to all
    // of them.
    while (static_cast<int>(xs.size()) < CNistSTDFiles::kMaxPoints) {
        if (!in.Line(line))
            return CNistSTDFiles::kFileEnded;
        // A line of one character still counts as short, so a stray carriage return ends a block
        // just as an empty line does.
        if (line.size() < 2)
            return CNistSTDFiles::kMoreBlocks;
        if (!parse(line, row.data()))
            return CNistSTDFiles::kFailed;
        xs.push_back(row[0]);
        for (std::size_t c = 0; c < columns.size(); ++c)
            columns[c].push_back(row[c + 1]);
    }
    return CNistSTDFiles::kMoreBlocks;
}

bool ParsePair(std::string_view line, double* row)
{
    return ReadPair(line, row[0], row[1]);
}

}  // namespace

// Copies the reader's current members into the block. A reader that changes labels must do so
// before this call, and one that finds new values later must set them in the block itself, as
// ReadIrsBlock does. Three variables are the beamline layout; any other count names only variable
// 0.
void CNistSTDFiles::SetUpResampledBlock(CVamasExp& header, CVamasBlock& block, int variables) const
{
    header.SetScanMode(kScanRegular);
    header.SetExperimentMode(kModeNORM);
    block.SetNumberOfCorrespondingVariables(variables);
    if (variables == 3) {
        block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
        block.SetCorrespondingVariable(1, "Beam Current 1", kUnitsDimensionless);
        block.SetCorrespondingVariable(2, "Beam Current 2", kUnitsDimensionless);
    } else {
        block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
    }
    block.SetTechnique(m_technique);
    block.SetAnalyserMode(0);
    block.SetSignalCollectionTime(m_dwell_time);
    block.SetNumberOfScans(m_number_of_scans);
    block.SetAbscissaLabel(m_abscissa_label);
    block.SetAbscissaUnits(m_abscissa_units);
    block.SetSourceEnergy(m_source_energy);
    block.SetAnalysisSourceLabel(m_source_label);
}

// Averages the points that fall in each of `bins` equal bins, then interpolates over the filled
// bins to give every grid point a value. The points may come in any order. With abscissae 0, 1.9,
// 2.2 and 6 and four bins the step is 2; 1.9 and 2.2 share bin 1, bin 2 stays empty, and its value
// at 4 is interpolated between those at 2 and 6.
bool CNistSTDFiles::BinPoints(CVamasBlock& block, const std::vector<double>& xs,
                              const std::vector<std::vector<double>>& columns, double min, double max, int bins) const
{
    if (bins <= 2)
        return false;
    // There is one interval fewer than bins, so the first bin is centred on min and the last on
    // max.
    const double step = (max - min) / (bins - 1);
    std::vector<int> counts(static_cast<std::size_t>(bins), 0);
    std::vector<std::vector<double>> sums(columns.size(), std::vector<double>(static_cast<std::size_t>(bins), 0.0));
    for (std::size_t i = 0; i < xs.size(); ++i) {
        // Adding 0.5 before the floor picks the nearest bin centre: with min 0 and step 2, 2.9
        // gives 1.95 and so bin 1.
        const long long k = GridIndex(std::floor((xs[i] - min) / step + 0.5), bins);
        if (k < 0)
            continue;
        ++counts[static_cast<std::size_t>(k)];
        for (std::size_t c = 0; c < columns.size(); ++c)
            sums[c][static_cast<std::size_t>(k)] += columns[c][i];
    }
    // The filled bins, in order, as the table to interpolate in.
    std::vector<double> kept_x;
    std::vector<std::vector<double>> kept(columns.size());
    for (int k = 0; k < bins && static_cast<int>(kept_x.size()) < kMaxPoints; ++k) {
        const int count = counts[static_cast<std::size_t>(k)];
        if (count <= 0)
            continue;
        // The table holds the bin's centre, not the mean abscissa of its points, so a filled bin's
        // average belongs exactly to its grid point.
        kept_x.push_back(min + k * step);
        for (std::size_t c = 0; c < columns.size(); ++c)
            kept[c].push_back(sums[c][static_cast<std::size_t>(k)] / count);
    }
    // All abscissae equal: no bin is filled and there is nothing to interpolate in.
    if (kept_x.size() < 2)
        return false;
    block.SetAbscissaStart(min);
    block.SetAbscissaIncrement(step);
    // The grid has all the bins, while the interpolation table below has only the filled ones.
    block.AllocateOrdinates(bins);
    const int n = static_cast<int>(kept_x.size());
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (!FillVariable(block, static_cast<int>(c), CAscendingInterpolator(kept_x.data(), kept[c].data(), n), min,
                          step, ScaleFactor()))
            return false;
    return true;
}

// Stores an uneven block on a grid whose step is about a third of its narrowest gap. Two points
// are read first to give a starting step and direction, then ReadRows takes the rest.
int CNistSTDFiles::ReadIrrBlock(CColumnStream& in, CVamasExp& header, CVamasBlock& block)
{
    SetUpResampledBlock(header, block, 1);
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0, step = 0.0;
    // A pair of points with equal abscissae gives no step or direction, so both points are dropped
    // and the next two are tried.
    do {
        if (!in.Number(x0) || !in.Number(y0) || !in.Number(x1) || !in.Number(y1))
            return kNoBlock;
        in.SkipRestOfLine();
        step = (x1 - x0) / 3.0;
    } while (std::fabs(step) <= 1e-20);

    std::vector<double> xs{x0, x1};
    std::vector<std::vector<double>> columns{{y0, y1}};
    const int ended = ReadRows(in, xs, columns, ParsePair);
    if (ended == kFailed)
        return Fail(in, kNotAPair);
    // A block cut at the point limit ends as at a short line.
    const bool short_line = ended == kMoreBlocks;
    const std::vector<double>& ys = columns[0];
    const std::size_t m = xs.size();
    if (short_line) {
        // In an ascending block the narrowest gap wins: abscissae 0, 3, 4 and 7 start with step 1,
        // and the gap from 3 to 4 lowers it to 1/3.
        for (std::size_t k = 1; k < m; ++k)
            step = std::min(step, (xs[k] - xs[k - 1]) / 3.0);
    } else {
        // At the end of the file a gap counts only if the one after it also gives less than the
        // current step. Abscissae 0, 3, 4 and 7 keep step 1 here, because the gap from 4 to 7
        // gives 1, which is not less.
        for (std::size_t k = 1; k + 1 < m; ++k) {
            const double t = (xs[k] - xs[k - 1]) / 3.0;
            if (step > t && step > (xs[k + 1] - xs[k]) / 3.0)
                step = t;
        }
    }
    if (!(std::fabs(step) >= 1e-4))
        return Fail(in, "the block ending here has abscissa steps below 0.0003");
    // The grid is bounded like every block, at either end of the block.
    const double span = std::trunc((xs[m - 1] - x0) / step);
    // Both differences carry the block's direction, so the quotient is positive for ascending and
    // descending blocks alike. A last abscissa on the other side of x0 gives a negative span and
    // fails here, as does NaN.
    if (!(span > 2.0))
        return Fail(in, "the block ending here gives fewer than three grid points");
    if (span > kMaxPoints)
        return Fail(in, qx::Format("the block ending here gives more than %d grid points", kMaxPoints));
    // The grid stops short of the last abscissa: 0, 3, 6 and 9 with step 1 give nine points, 0 to
    // 8. The limit was checked on the double, so the cast cannot overflow.
    const int n = static_cast<int>(span);
    // The block runs from x0 by the signed step; a descending block is
    // interpolated over the negated abscissae, which ascend.
    block.SetAbscissaStart(x0);
    block.SetAbscissaIncrement(step);
    // The block keeps x0 and the signed step; only the interpolation uses the mirrored values, so
    // point k still belongs to x0 + k * step.
    double start = x0, grid_step = step;
    if (step < 0.0) {
        for (double& x : xs)
            x = -x;
        start = -x0;
        grid_step = -step;
    }
    block.AllocateOrdinates(n);
    if (!FillVariable(block, 0, CAscendingInterpolator(xs.data(), ys.data(), static_cast<int>(m)), start, grid_step,
                      ScaleFactor()))
        return kFailed;
    return short_line ? kMoreBlocks : kFileEnded;
}

// Takes unordered points, since binning needs only their range. ReadRows's result is handed on, so
// the caller learns whether the text has ended.
int CNistSTDFiles::ReadIrmBlock(CColumnStream& in, CVamasExp& header, CVamasBlock& block)
{
    SetUpResampledBlock(header, block, 1);
    double x0 = 0.0, y0 = 0.0;
    if (!in.Number(x0) || !in.Number(y0))
        return kNoBlock;
    in.SkipRestOfLine();
    std::vector<double> xs{x0};
    std::vector<std::vector<double>> columns{{y0}};
    const int result = ReadRows(in, xs, columns, ParsePair);
    if (result == kFailed)
        return Fail(in, kNotAPair);
    const auto [min, max] = std::minmax_element(xs.begin(), xs.end());
    const int m = static_cast<int>(xs.size());
    if (m < 2)
        return Fail(in, kTooFewPoints);
    int bins = m;
    if (m_expand_factor > 1.0 && m_expand_factor <= 50.0) {
        // The product is cut to a whole number: factor 2.5 with 4 points gives 10 bins, while 1.1
        // with 5 points gives 5, which is no gain and leaves one bin a point.
        const int expanded = static_cast<int>(m_expand_factor * m);
        if (expanded > m)
            bins = expanded;
    }
    if (bins <= 2)
        return Fail(in, kTooFewPoints);
    return BinPoints(block, xs, columns, *min, *max, bins) ? result : Fail(in, kOneAbscissa);
}

// Reads one scan: header lines up to "#L", then rows of an abscissa and three values, binned into
// as many grid points as there are rows.
int CNistSTDFiles::ReadIrsBlock(CColumnStream& in, CVamasExp& header, CVamasBlock& block)
{
    // Both labels must be set before SetUpResampledBlock, which copies them into the block.
    m_abscissa_label = "Kinetic Energy";
    m_source_label = "Sync";
    SetUpResampledBlock(header, block, 3);
    std::string_view line;
    for (bool first = true;; first = false) {
        if (!in.Line(line))
            // A file that ends where a scan could begin has no further scan.
            return first ? kNoBlock : Fail(in, "the file ends inside a scan header (no line beginning \"#L\")");
        if (!line.empty())
            block.AddCommentLine(std::string(line));
        // Scan needs a terminated string, which a view into the text does not promise.
        const std::string text(line);
        double value = 0.0;
        if (qx::StartsWith(text, "#L"))
            break;
        if (qx::StartsWith(text, "#P0")) {
            if (qx::Scan(text.c_str(), "#P0 %lg ", &value) == 1) {
                m_source_energy = value;
                block.SetSourceEnergy(value);
            }
        } else if (qx::StartsWith(text, "#T") && qx::Scan(text.c_str(), "#T %lg ", &value) == 1) {
            // The member and the block are both set, because the block received the old dwell time
            // before the header was read. "#T 500" gives 0.5.
            m_dwell_time = value / 1000.0;
            block.SetSignalCollectionTime(m_dwell_time);
            block.SetNumberOfScans(1);
        }
    }
    double row[4] = {};
    for (double& v : row)
        if (!in.Number(v))
            return kNoBlock;
    // ReadRows works on whole lines, so what remains of the first row's line must go or it would
    // be taken for the next row.
    in.SkipRestOfLine();
    std::vector<double> xs{row[0]};
    std::vector<std::vector<double>> columns{{row[1]}, {row[2]}, {row[3]}};
    const int result = ReadRows(in, xs, columns, [](std::string_view line, double* r) {
        const std::string text(line);
        return qx::Scan(text.c_str(), " %lg %lg %lg %lg ", &r[0], &r[1], &r[2], &r[3]) == 4 ||
               qx::Scan(text.c_str(), " %lg , %lg , %lg , %lg ", &r[0], &r[1], &r[2], &r[3]) == 4;
    });
    if (result == kFailed)
        return Fail(in, "it is not four numbers (separated by white space or commas)");
    const auto [min, max] = std::minmax_element(xs.begin(), xs.end());
    if (xs.size() < 3)
        return Fail(in, "the scan ending here has fewer than three rows");
    return BinPoints(block, xs, columns, *min, *max, static_cast<int>(xs.size())) ? result : Fail(in, kOneAbscissa);
}

// Reads the abscissa and value column `pass` of a table; one call yields one column, with as many
// grid points as rows.
int CNistSTDFiles::ReadIrlBlock(CColumnStream& in, CVamasExp& header, CVamasBlock& block, int pass)
{
    SetUpResampledBlock(header, block, 1);
    std::string_view line;
    std::string row;
    do {
        if (!in.Line(line))
            return kNoBlock;
        row = qx::TrimLeft(line);
    } while (row.empty());
    double x = 0.0, y = 0.0;
    // A first row without column `pass` means there is no block, not a failure. The same gap in a
    // later row is an error.
    if (!ReadRow(SeparatorsToBlanks(row), pass, x, y))
        return kNoBlock;
    std::vector<double> xs{x};
    std::vector<std::vector<double>> columns{{y}};
    const int ended = ReadRows(in, xs, columns, [pass](std::string_view line, double* r) {
        return ReadRow(qx::TrimLeft(SeparatorsToBlanks(std::string(line))), pass, r[0], r[1]);
    });
    if (ended == kFailed)
        return Fail(in, qx::Format("it has no abscissa or no number in value column %d", pass));
    const auto [min, max] = std::minmax_element(xs.begin(), xs.end());
    if (xs.size() < 3)
        return Fail(in, kTooFewPoints);
    // Success is reported as kMoreBlocks even when the text has ended; a further call on the
    // used-up stream then returns kNoBlock from the loop above.
    return BinPoints(block, xs, columns, *min, *max, static_cast<int>(xs.size())) ? kMoreBlocks
                                                                                   : Fail(in, kOneAbscissa);
}
