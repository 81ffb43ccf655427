/*
 * Evaluates typed arithmetic over a file's blocks and stores each outcome in a block of a second
 * file. Text is cut into lines, macros are applied, interpolate series are unrolled, and
 * EvaluateDataLine then handles one line at a time: it strips keywords, picks a template block,
 * computes on a fine regular grid and samples that grid back at the template's abscissa. Images
 * take a shorter path that works point by point without a grid. Results are handed over only after
 * the last line succeeds, so an early return gives the caller an empty result; m_message keeps the
 * line whose evaluation failed.
 */
#include "calculator/ops/BlockCalculator.h"

#include "calculator/ops/CalcData.h"
#include "calculator/ops/CalcFileSource.h"
#include "calculator/CalcImage.h"
#include "calculator/ops/RotateSpectra.h"
#include "dataops/ResultName.h"
#include "platform/StringUtil.h"
#include "numerics/Interpolate.h"
#include "processing/BlockPropagation.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasException.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <memory>
#include <new>

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string Trim(const std::string& text)
{
    std::size_t a = 0, b = text.size();
    while (a < b && IsBlank(text[a]))
        ++a;
    while (b > a && IsBlank(text[b - 1]))
        --b;
    return text.substr(a, b - a);
}

// Reads `text` as sscanf reads `pattern` (blanks, literal characters and
// "%d"): returns how many numbers were read before the first mismatch.
int ScanIntegers(std::string_view text, std::string_view pattern, std::vector<int>& numbers)
{
    numbers.clear();
    std::size_t t = 0;
    for (std::size_t p = 0; p < pattern.size(); ++p) {
        // A blank in the pattern matches any run of blanks, including none, so " vb%d : vb%d "
        // reads both "vb2:vb5" and " vb2 : vb5" as 2 and 5.
        if (IsBlank(pattern[p])) {
            while (t < text.size() && IsBlank(text[t]))
                ++t;
        } else if (pattern[p] == '%' && p + 1 < pattern.size() && pattern[p + 1] == 'd') {
            ++p;
            while (t < text.size() && IsBlank(text[t]))
                ++t;
            std::size_t i = t;
            const bool negative = i < text.size() && text[i] == '-';
            if (i < text.size() && (text[i] == '-' || text[i] == '+'))
                ++i;
            const std::size_t digits = i;
            long long value = 0;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                // The value saturates one past INT_MAX, so a long run of digits cannot overflow
                // the long long. A positive number of that size then fails the range test below
                // and ends the scan.
                value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
                ++i;
            }
            if (i == digits)
                break;
            value = negative ? -value : value;
            if (value > INT_MAX || value < INT_MIN)
                break;
            numbers.push_back(static_cast<int>(value));
            t = i;
        } else {
            // Text left over after the pattern is used up is not a mismatch: "vb2 * 3" still
            // yields 2 for " vb%d ". Callers therefore have to try longer patterns before shorter
            // ones.
            if (t >= text.size() || text[t] != pattern[p])
                break;
            ++t;
        }
    }
    return static_cast<int>(numbers.size());
}

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with)
{
    // The search resumes behind the inserted text, so a replacement that contains `what` is not
    // replaced again.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::vector<std::string> DataNames(int blocks)
{
    std::vector<std::string> names;
    // Two blocks give vb0, vb1, vb$0, vb$1, vb#0, vb#1.
    for (const char* prefix : {"vb", "vb$", "vb#"})
        for (int i = 0; i < blocks; ++i)
            names.push_back(prefix + std::to_string(i));
    return names;
}

// The image calculator noting a name that resolved to nothing (an image of
// another size), which would otherwise pass the other operand through.
class CCheckedCalcImage : public CCalcImage {
public:
    using CCalcImage::CCalcImage;
    bool LookupVariable(const std::string& name, int& count, const double*& values) override
    {
        const bool found = CCalcImage::LookupVariable(name, count, values);
        // The flag is never reset here, so one bad name marks the whole evaluation; use a fresh
        // object for each expression.
        if (!found || count == 0)
            m_unresolved = true;
        return found;
    }
    bool m_unresolved = false;
};

}  // namespace

std::unique_ptr<CVamasFile> CBlockCalculator::NewResultFile(const CVamasFile& file, int blocks)
{
    auto out = std::make_unique<CVamasFile>();
    out->GetExperiment() = file.GetExperiment();
    out->CopyFileInfo(&file);
    // A count of zero or less skips the sizing and returns a file that has only its header.
    if (blocks > 0 && !out->SetNumberOfBlocks(blocks))
        return nullptr;
    out->GetExperiment().SetExperimentalVariable("Exp Variable", kUnitsDimensionless);
    return out;
}

void CBlockCalculator::FinishResult(CNewFileResult& result, std::unique_ptr<CVamasFile> out, const std::string& title,
                                   const std::string& text, std::time_t when)
{
    const std::string name = dataops::CutExtension(title) + calculator::LongTimeStamp(when) + "_CALC";
    out->GetExperiment().AddCommentLine("Calculated File = " + ReplaceAll(text, "\r\n", "; "));
    // The region list is built while `out` is still owned here; the next statement gives the file
    // away.
    out->BuildSpectralRegionList();
    result.Take(std::move(out), name, name);
}

int CBlockCalculator::SplitExpressionLines(const std::string& text, std::vector<std::string>& lines, int limit)
{
    lines.clear();
    std::size_t from = 0;
    int cuts = 0;
    while (limit < 0 || cuts < limit) {
        const std::size_t cr = text.find('\r', from);
        if (cr == std::string::npos)
            break;
        // Only the carriage return cuts, and Trim removes the line feed that follows it in Windows
        // text. "vb0\r\n\r\nvb1" gives the two lines vb0 and vb1, though the empty piece still
        // counts as a cut.
        std::string piece = Trim(text.substr(from, cr - from));
        if (!piece.empty())
            lines.push_back(std::move(piece));
        from = cr + 1;
        ++cuts;
    }
    // The remainder may still contain carriage returns when the limit stopped the loop.
    std::string last = Trim(text.substr(std::min(from, text.size())));
    if (!last.empty())
        lines.push_back(std::move(last));
    return static_cast<int>(lines.size());
}

bool CBlockCalculator::ExpandExpressionMacros(std::vector<std::string>& lines)
{
    const std::size_t n = lines.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (lines[i].rfind("//", 0) == 0) {
            lines[i].clear();
            continue;
        }
        // A definition takes two lines, the "<name>" and its body, so a '<' line at the very end
        // has no body and is kept as an ordinary line.
        if (lines[i].empty() || lines[i][0] != '<' || i + 1 >= n)
            continue;
        std::string name = lines[i];
        while (!name.empty() && IsBlank(name.back()))
            name.pop_back();
        const std::string body = "(" + lines[i + 1] + ")";
        if (!name.empty() && name.find('>') == name.size() - 1) {
            // Replacement starts behind the body and covers all later lines, including later
            // definitions, so a macro may use those defined above it but not those below.
            for (std::size_t j = i + 2; j < n; ++j) {
                std::string& line = lines[j];
                std::size_t at = line.find(name);
                for (int k = 0; at != std::string::npos && k < kMaxMacroReplacements; ++k) {
                    if (line.size() - name.size() + body.size() > kMaxLineLength)
                        break;
                    line.replace(at, name.size(), body);
                    // Continuing behind the body keeps a macro that mentions its own name from
                    // expanding without end.
                    at = line.find(name, at + body.size());
                }
            }
        }
        lines[i].clear();
        lines[i + 1].clear();
        // Skips the body line, which has been consumed and must not be read as a definition
        // itself.
        ++i;
    }
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const std::string& l) { return l.empty(); }),
                lines.end());
    return true;
}

bool CBlockCalculator::ExpandBlockSum(const std::string& list, std::string& expression, std::vector<int>& indices)
{
    expression.clear();
    indices.clear();
    std::vector<std::string> items;
    std::size_t from = 0;
    while (static_cast<int>(items.size()) < kMaxLines) {
        const std::size_t plus = list.find('+', from);
        items.push_back(list.substr(from, plus == std::string::npos ? std::string::npos : plus - from));
        if (plus == std::string::npos)
            break;
        from = plus + 1;
    }
    std::vector<int> n;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& item = items[i];
        const bool last = i + 1 == items.size();
        int first = 0, end = 0, step = 1;
        bool range = false;
        // The three-number form is tried first because the shorter patterns also match the
        // beginning of a longer range and would lose its step.
        if (ScanIntegers(item, " vb%d : vb%d : %d ", n) == 3) {
            // A step of zero would never reach the end of the range, and a negative one would run
            // away from it.
            if (n[2] < 1)
                return false;
            first = n[0];
            end = n[1];
            step = n[2];
            range = true;
        } else if (ScanIntegers(item, " vb%d : vb%d ", n) == 2) {
            first = n[0];
            end = n[1];
            range = true;
        }
        if (range) {
            // The counter is wider than int so that adding the step near INT_MAX cannot wrap
            // around and restart the loop.
            for (long long k = first; k <= end; k += step) {
                // More terms than a file has blocks name a missing block (or
                // repeat ones): the sum cannot be made.
                if (indices.size() >= static_cast<std::size_t>(CVamasFile::kMaxBlocks))
                    return false;
                // Only the very last term goes without a plus. "vb0 : vb4 : 2" alone gives " vb0 +
                // vb2 + vb4"; followed by another item, vb4 gets its plus too.
                const bool final_term = last && k + step > end;
                expression += qx::Format(final_term ? " vb%d" : " vb%d +", static_cast<int>(k));
                indices.push_back(static_cast<int>(k));
            }
        } else if (ScanIntegers(item, " vb%d ", n) == 1) {
            // A single item is copied as typed, so a factor written after the block, as in vb3*2,
            // stays in the sum.
            expression += item;
            if (!last)
                expression += "+";
            indices.push_back(n[0]);
        }
    }
    return true;
}

bool CBlockCalculator::ExpandInterpolateLines(const CVamasFile& file, std::vector<std::string>& lines,
                                              std::vector<int>& generated_from)
{
    std::vector<std::string> out;
    generated_from.clear();
    std::vector<int> n;
    const int blocks = file.GetNumberOfBlocks();
    for (const std::string& line : lines) {
        int read = ScanIntegers(line, "interpolate vb%d : vb%d : %d ", n);
        if (read == 3 && n[2] < 1)
            return false;
        if (read < 3)
            read = ScanIntegers(line, "interpolate vb%d : vb%d ", n);
        if (read < 2) {
            out.push_back(line);
            // The two vectors must stay the same length, since the caller reads them with one
            // index; -1 marks a line that was typed as it stands.
            generated_from.push_back(-1);
            continue;
        }
        const int a = n[0], b = n[1], step = read == 3 ? n[2] : 1;
        // A range that is reversed, of one block or outside the file is dropped without failing
        // the calculation. What passes names only existing blocks, as k stays between a and b.
        if (!(a >= 0 && a < b && b < blocks))
            continue;
        for (long long k = a; k <= b; k += step) {
            // Naming block a first makes it the template, and its data then cancel out, leaving
            // block k resampled onto the abscissa of block a. "interpolate vb0 : vb4 : 2" makes
            // three such lines, for k of 0, 2 and 4.
            out.push_back(qx::Format("vb%d - vb%d + vb%d", a, a, static_cast<int>(k)));
            generated_from.push_back(static_cast<int>(k));
        }
    }
    lines = std::move(out);
    return true;
}

int CBlockCalculator::EvaluateDataLine(CVamasFile& file, const std::string& typed, int generated_from,
                                       CVamasFile& out, int target_index)
{
    std::string line = typed;
    const std::size_t cps_at = line.find("cps");
    const std::size_t sync_at = line.find("sync");
    const bool cps = cps_at != std::string::npos;
    const bool sync = sync_at != std::string::npos;
    if (cps || sync) {
        std::size_t end = 0;
        if (cps)
            end = std::max(end, cps_at + 3);
        if (sync)
            end = std::max(end, sync_at + 4);
        // Everything up to the end of the later keyword goes, so "cps sync vb0" and "sync cps vb0"
        // both leave " vb0".
        line.erase(0, end);
    }
    int summed = 0;
    double summed_dwell = 0.0;
    const std::size_t sum_at = line.find("sum");
    if (sum_at != std::string::npos) {
        std::string expression;
        std::vector<int> indices;
        if (!ExpandBlockSum(line.substr(sum_at + 3), expression, indices))
            return -1;
        // The expanded sum replaces the whole line, including whatever stood before the keyword.
        line = expression;
        for (int index : indices) {
            const CVamasBlock* block = file.GetBlock(index);
            double dwell = 0.0;
            // Written as a negation so that a NaN dwell time fails as well. Each listed block
            // needs a usable time, because the mean is stored with the result; a block listed
            // twice counts twice.
            if (block == nullptr || !block->GetTotalDwellTime(dwell) || !(dwell >= 1e-200))
                return -1;
            summed_dwell += dwell;
            ++summed;
        }
    }

    // The template: the block the first "vb" names.
    const std::size_t vb = line.find("vb");
    if (vb == std::string::npos)
        return -1;
    std::vector<int> number;
    const std::string_view from_vb = std::string_view(line).substr(vb);
    // The three spellings exclude each other, because the character after "vb" must be a digit, a
    // sign or a blank, a '$' or a '#'.
    if (ScanIntegers(from_vb, "vb %d", number) != 1 && ScanIntegers(from_vb, "vb$ %d", number) != 1 &&
        ScanIntegers(from_vb, "vb# %d", number) != 1)
        return -1;
    const int template_index = number[0];
    CVamasBlock* source = file.GetBlock(template_index);
    if (source == nullptr)
        return -1;

    double grid_start = 0.0;
    bool channels = false;
    if (source->HasAbscissaVariable()) {
        std::vector<double> x;
        if (!source->GetAbscissaValues(x) || x.empty())
            return -1;
        // A variable abscissa may run in either direction, so the lowest value becomes the start
        // of the grid.
        grid_start = *std::min_element(x.begin(), x.end());
    } else {
        double start = 0.0, step = 0.0;
        int count = 0;
        if (!source->GetAbscissa(start, step, count, 0))
            return -1;
        grid_start = start;
        // Recognises an abscissa that merely counts points and runs past 1000: 1002 points end at
        // 1001 and qualify, 1001 points end at 1000 and do not. It matters only for SIMS, where it
        // selects the grid step 1.0 instead of 0.001.
        channels = start == 0.0 && step == 1.0 && start + (count - 1) * step > 1000.0;
    }

    // The calculator keeps a pointer to this source, so the source is declared first and outlives
    // it.
    CCalcFileSource blocks(&file, m_reference);
    CCalcData calc(line, source->GetTechnique(), !channels, &blocks);
    // These settings are read during each look-up and must be in place before Evaluate. At the
    // default step 0.05 the 1048576 points reach 52428.75 above the start.
    calc.m_grid_start = grid_start;
    calc.m_divide_by_dwell = cps;
    calc.m_align_source_energy = sync;
    double energy = 0.0;
    source->GetSourceEnergy(energy);
    calc.m_reference_energy = energy;
    if (!calc.Evaluate(DataNames(file.GetNumberOfBlocks()))) {
        // The message holds the line as evaluated, with keywords removed and a sum expanded, which
        // can differ from what was typed.
        m_message = line;
        return -1;
    }
    int count = 0;
    const double* values = nullptr;
    if (!calc.GetResult(count, values) || count == 0)
        return 0;
    // Values that did not come out on the common grid cannot be placed along it, so another length
    // is a failure.
    if (count != calc.GetGridPoints())
        return -1;
    CInterpolate table;
    if (!table.SetRegular(calc.m_grid_start, calc.m_grid_start + (count - 1) * calc.m_grid_step, count, values))
        return -1;

    CVamasBlock* target = out.GetBlock(target_index);
    if (target == nullptr)
        return -1;
    try {
        // The copy comes first because it gives the target the abscissa and ordinate that are read
        // and overwritten below.
        target->CopyFrom(*source, out.GetExperiment(), target_index, 1, 0, 0);
    } catch (const CVamasException&) {
        return -1;
    }
    const CVamasBlock* generator = generated_from >= 0 ? file.GetBlock(generated_from) : nullptr;
    // The copy described block a of an interpolate series; the comments and identifiers of the
    // block that supplied the data take their place.
    if (generator != nullptr) {
        std::vector<std::string> lines;
        file.GetBlockComments(generated_from, lines, 0);
        target->ClearCommentLines();
        for (const std::string& comment : lines)
            target->AddCommentLine(comment);
        target->SetBlockIdentifier(generator->GetBlockIdentifier());
        target->SetSampleIdentifier(generator->GetSampleIdentifier());
    }
    std::vector<double> x;
    double* y = nullptr;
    int n = 0;
    if (!target->GetAbscissaValues(x) || !CVamasFile::GetActiveOrdinate(target, n, y) || y == nullptr ||
        n != static_cast<int>(x.size()))
        return -1;
    // Brings the fine grid back to the points of the template; a point beyond the grid becomes
    // zero.
    for (int j = 0; j < n; ++j)
        y[j] = table.InterpolateZeroOutside(x[static_cast<std::size_t>(j)]);
    target->AddCommentLine("Expression file = " + file.GetFileName());
    target->AddCommentLine("Spectrum = " + ReplaceAll(typed, "\r\n", " "));
    double label = 0.0;
    if (generator != nullptr) {
        if (file.GetBlockLabelVariableValue(generated_from, &label))
            target->SetExperimentalVariableValue(label);
    } else if (source->GetNumberOfExperimentalVariableValues() > 0) {
        target->SetExperimentalVariableValue(source->GetExperimentalVariableValueAt(0));
    }
    // A sum stores its number of terms as scans and their mean dwell as the time: dwells of 2 and
    // 4 give 2 scans of 3. This takes precedence over cps.
    if (summed > 0) {
        target->SetNumberOfScans(summed);
        target->SetSignalCollectionTime(summed_dwell / summed);
    } else if (cps) {
        // The data were already divided by their dwell time, so one scan of 1.0 keeps a later
        // division from changing them.
        target->SetNumberOfScans(1);
        target->SetSignalCollectionTime(1.0);
    }
    return 1;
}

CNewFileResult CBlockCalculator::CalculateExpressionList(CVamasFile& file, const std::string& title,
                                                         const std::string& text, std::time_t when)
{
    CNewFileResult result;
    if (file.GetNumberOfBlocks() < 1)
        return result;
    try {
        std::vector<std::string> lines;
        SplitExpressionLines(text, lines);
        ExpandExpressionMacros(lines);
        if (lines.empty())
            return result;
        std::vector<int> generated_from;
        if (!ExpandInterpolateLines(file, lines, generated_from))
            return result;
        // One block is reserved per expanded line, and line m writes block m. A line without
        // values therefore leaves its block unfilled instead of moving the following ones up.
        std::unique_ptr<CVamasFile> out = NewResultFile(file, static_cast<int>(lines.size()));
        if (!out)
            return result;
        for (std::size_t m = 0; m < lines.size(); ++m) {
            if (EvaluateDataLine(file, lines[m], generated_from[m], *out, static_cast<int>(m)) < 0)
                return result;
        }
        FinishResult(result, std::move(out), title, text, when);
    } catch (const std::bad_alloc&) {
        return CNewFileResult();
    }
    return result;
}

bool CBlockCalculator::CalculateExpressionListInto(CVamasFile& file, const std::string& text, CVamasFile& out,
                                                   int& next)
{
    // The header is replaced before anything is checked, so `out` is changed even when the call
    // returns false.
    out.GetExperiment() = file.GetExperiment();
    out.CopyFileInfo(&file);
    if (file.GetNumberOfBlocks() < 1)
        return false;
    try {
        std::vector<std::string> lines;
        SplitExpressionLines(text, lines);
        ExpandExpressionMacros(lines);
        if (lines.empty())
            return false;
        for (const std::string& line : lines) {
            // The caller must have sized `out` beforehand; running out of blocks is a failure.
            if (out.GetBlock(next) == nullptr)
                return false;
            // Interpolate series are not unrolled on this path, hence the fixed -1.
            const int written = EvaluateDataLine(file, line, -1, out, next);
            if (written < 0)
                return false;
            // A line without values adds 0, so the next line uses the same block. After a failure
            // `next` still counts the blocks already written.
            next += written;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

CNewFileResult CBlockCalculator::CalculateImageExpression(CVamasFile& file, const std::string& text)
{
    CNewFileResult result;
    std::vector<std::string> lines;
    SplitExpressionLines(text, lines, -1);
    if (lines.empty() || file.GetNumberOfBlocks() < 1)
        return result;
    try {
        std::unique_ptr<CVamasFile> out = NewResultFile(file, static_cast<int>(lines.size()));
        if (!out)
            return result;
        std::vector<std::string> names;
        for (int i = 0; i < file.GetNumberOfBlocks(); ++i)
            names.push_back("vb" + std::to_string(i));
        std::vector<int> number;
        for (std::size_t j = 0; j < lines.size(); ++j) {
            const std::string& line = lines[j];
            const std::size_t vb = line.find("vb");
            // Only the plain vbN form can name the template image; vb$N and vb#N are refused.
            if (vb == std::string::npos || ScanIntegers(std::string_view(line).substr(vb), "vb %d", number) != 1)
                return result;
            CVamasBlock* source = file.GetBlock(number[0]);
            if (source == nullptr)
                return result;
            CCalcFileSource blocks(&file, m_reference);
            CCheckedCalcImage calc(line, &blocks);
            // An unresolved name has to be tested separately, because Evaluate can succeed by
            // passing the other operand through.
            if (!calc.Evaluate(names) || calc.m_unresolved) {
                m_message = line;
                return result;
            }
            int count = 0;
            const double* values = nullptr;
            if (!calc.GetResult(count, values) || count == 0)
                continue;
            // The values are copied point for point without resampling, so they must match the
            // image size exactly.
            if (count != calc.m_image_count)
                return result;
            CVamasBlock* target = out->GetBlock(static_cast<int>(j));
            try {
                target->CopyFrom(*source, out->GetExperiment(), static_cast<int>(j), 1, 0, 0);
            } catch (const CVamasException&) {
                return result;
            }
            PropagateFrom(*target, source, {.regions = true});
            double* y = nullptr;
            int n = 0;
            if (!CVamasFile::GetActiveOrdinate(target, n, y) || y == nullptr || n != count)
                return result;
            std::copy(values, values + count, y);
            target->AddCommentLine("Expression file = " + file.GetFileName());
            target->AddCommentLine("Image = " + ReplaceAll(line, "\r\n", " "));
            target->SetNumberOfScans(1);
            target->SetSignalCollectionTime(1.0);
            if (source->GetNumberOfExperimentalVariableValues() > 0)
                target->SetExperimentalVariableValue(source->GetExperimentalVariableValueAt(0));
        }
        out->BuildSpectralRegionList();
        result.Take(std::move(out), std::string(), std::string());
    } catch (const std::bad_alloc&) {
        return CNewFileResult();
    }
    return result;
}
