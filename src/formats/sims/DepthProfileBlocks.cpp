/*
 * Gives the depth-profile parsers their common frame: it loads the file, runs the parser, tells
 * the person the outcome and prepares headers and blocks. A parser reports through its return
 * value and one reason string, which Refuse fills when it gives up. SetupProfileBlock has to
 * precede the storing of values, since it returns pointers to the block's own arrays.
 */
#include "formats/sims/DepthProfileBlocks.h"

#include "convert/ConversionFailure.h"
#include "formats/sims/ListFileBlocks.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <fstream>
#include <iterator>
#include <new>

namespace dsims {

int RunProfileConversion(const std::string& path, const ProfileParser& parser, qx::IReporter& reporter)
{
    if (path.empty())
        return 0;
    std::string text;
    if (!sims::ReadWholeFile(path, text)) {
        reporter.Warn("Cannot open file : " + path);
        return 0;
    }
    try {
        std::string why;
        // The reason has two uses: after success it is a note on what was left out, after failure
        // the cause. A failure without one is told as a failed write.
        if (parser(text, path + ".vms", &why)) {
            if (!why.empty())
                TellConversionNote(reporter, path, why);
            return 1;
        }
        if (!why.empty())
            TellConversionFailure(reporter, path, why);
        else
            reporter.Warn("Failed to write VAMAS file");
    } catch (const std::exception&) {
        // Exceptions from the parser end here, so they reach the caller as a plain 0.
        reporter.Warn("System : Standard library error");
    } catch (...) {
        reporter.Warn("System : Unknown error");
    }
    return 0;
}

int Refuse(std::string* why, std::string text)
{
    if (why != nullptr)
        *why = std::move(text);
    return 0;
}

long long LineAt(const std::string& text, std::size_t at)
{
    // Offsets past the end count as the end. An offset on a line feed belongs to the line it
    // closes.
    at = std::min(at, text.size());
    return 1 + static_cast<long long>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

void InitProfileHeader(CVamasExp& header, const std::string& model)
{
    header = CVamasExp();
    header.SetInstrumentModelIdentifier(model);
    header.ResetForProfile(header);
}

std::vector<double*> SetupProfileBlock(CVamasBlock& block, int points, double collection_time)
{
    // Callers pick arrays by the index constants, so the order of this table has to match them.
    static const struct {
        const char* label;
        e_units units;
    } kVariables[kProfileVariables] = {
        {"Cycles", kUnitsDimensionless},         {"Counts", kUnitsDimensionless},
        {"Etch Time", kUnitsSecond},             {"RSF (atoms/cc)", kUnitsDimensionless},
        {"Cycle Etch-time (Sec)", kUnitsDimensionless}, {"Sputter Rate cm/Sec", kUnitsDimensionless},
        {"Matrix Index", kUnitsDimensionless},   {"Interface Index", kUnitsDimensionless},
        {"Cycle Collection-time (Sec)", kUnitsDimensionless},
    };
    block.SetNumberOfCorrespondingVariables(kProfileVariables);
    for (int v = 0; v < kProfileVariables; ++v)
        block.SetCorrespondingVariable(v, kVariables[v].label, kVariables[v].units);
    block.SetActiveVariableIndex(kCounts);
    block.SetAbscissaVariableIndex(kCycles);
    block.SetTechnique(kTechniqueSIMS);
    block.SetAnalysisSourceLabel("Ion Gun");
    block.SetSignalCollectionTime(collection_time);
    block.SetNumberOfScans(1);
    // An empty result is the failure signal, used for no points, too little memory or an array of
    // the wrong size.
    std::vector<double*> arrays;
    if (points < 1)
        return arrays;
    try {
        block.AllocateOrdinates(points);
    } catch (const std::bad_alloc&) {
        return arrays;
    }
    for (int v = 0; v < kProfileVariables; ++v) {
        int count = 0;
        double* values = nullptr;
        if (!block.GetOrdinateArray(v, count, values) || values == nullptr || count != points)
            return {};
        // Starting values for what a parser does not set: the row number from 0 as cycle, 1 for
        // RSF and sputter rate, 0 elsewhere.
        for (int i = 0; i < points; ++i)
            values[i] = v == kCycles ? i : (v == kRsf || v == kSputterRate) ? 1.0 : 0.0;
        arrays.push_back(values);
    }
    return arrays;
}

void ApplySpeciesLabels(CVamasBlock& block, const std::string& name, const std::string& fallback)
{
    const std::string trimmed = qx::Trim(name);
    std::size_t digits = 0;
    while (digits < trimmed.size() && std::isdigit(static_cast<unsigned char>(trimmed[digits])))
        ++digits;
    // "11B" becomes transition "11" and species "B". "B" has no digits, so its transition is a
    // blank and its species the fallback, or "B" itself when that is empty.
    if (trimmed.empty() || digits > 0) {
        block.SetTransitionLabel(trimmed.substr(0, digits));
        block.SetSpeciesLabel(trimmed.substr(digits));
    } else {
        block.SetTransitionLabel(" ");
        block.SetSpeciesLabel(fallback.empty() ? trimmed : fallback);
    }
    block.SetBlockIdentifier(trimmed);
}

}  // namespace dsims
