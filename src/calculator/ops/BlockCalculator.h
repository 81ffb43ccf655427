// The block calculator: a text of expression lines over the blocks of one
// file (vb0, vb1, .. for the data, vb$N the abscissa, vb#N the background)
// turned into new blocks, one per line that yields values. Lines may carry
// the keywords "cps", "sync" and "sum", "//" comments, "<name>" macros and
// (for a new file) "interpolate vbA : vbB : S" series. The source file is
// never changed; a failed calculation builds nothing.
#pragma once

#include "dataops/NewFileResult.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

class CVamasBlock;
class CVamasFile;

class CBlockCalculator {
public:
    // Lines cut from one text; after this many cuts the rest is one line.
    static constexpr int kMaxLines = 10000;
    static constexpr int kMaxMacroReplacements = 1000;
    // A macro expansion that would make a line longer stops there.
    static constexpr std::size_t kMaxLineLength = 1 << 20;
    static constexpr const char* kErrorPrefix = "An Error occured whilst calculating expression.\n";

    // "vb-1" names `reference` (the program's reference spectrum; it stays
    // the caller's), nothing when null.
    explicit CBlockCalculator(CVamasBlock* reference = nullptr) : m_reference(reference) {}
    virtual ~CBlockCalculator() = default;

    // Cuts `text` at each carriage return, trims the pieces and keeps those
    // not empty (`limit` cuts at most, below 0 no limit). Returns the count.
    static int SplitExpressionLines(const std::string& text, std::vector<std::string>& lines,
                                    int limit = kMaxLines);
    // Empties "//" lines, applies the "<name>" macros and drops empty lines.
    static bool ExpandExpressionMacros(std::vector<std::string>& lines);
    // The list after "sum" ("vbA : vbB : S + vbC ..") as one sum of terms
    // and the block indices; false for a step below 1 or more terms than a
    // file can hold blocks.
    static bool ExpandBlockSum(const std::string& list, std::string& expression, std::vector<int>& indices);

    // The lines of `text` over `file` as a new "_CALC" file named after
    // `title`; no file on failure (see GetErrorText).
    CNewFileResult CalculateExpressionList(CVamasFile& file, const std::string& title, const std::string& text,
                                           std::time_t when = 0);
    // An empty result file of `blocks` blocks with the header of `file` and
    // one experimental variable "Exp Variable"; null when it cannot be made.
    static std::unique_ptr<CVamasFile> NewResultFile(const CVamasFile& file, int blocks);
    // Names a finished result after `title` ("_CALC" and the time `when`),
    // notes the text in its experiment comment and lists its regions.
    static void FinishResult(CNewFileResult& result, std::unique_ptr<CVamasFile> out, const std::string& title,
                             const std::string& text, std::time_t when = 0);
    // The lines of `text` written into the blocks of `out` from `next` on
    // (advanced for every block written); `out` takes the source header.
    bool CalculateExpressionListInto(CVamasFile& file, const std::string& text, CVamasFile& out, int& next);
    // The lines of `text` over the images of a "MAPSV" file, one new image
    // per line; the new file has no name.
    CNewFileResult CalculateImageExpression(CVamasFile& file, const std::string& text);

    // The line whose evaluation failed (empty for other failures).
    const std::string& GetMessageText() const { return m_message; }
    // What the user is shown after a failure.
    std::string GetErrorText() const { return kErrorPrefix + m_message; }

private:
    // One line into block `target`; `generated_from` is the block of an
    // interpolate line (-1 otherwise). 1 written, 0 no values, -1 failure.
    int EvaluateDataLine(CVamasFile& file, const std::string& line, int generated_from, CVamasFile& out,
                         int target);
    static bool ExpandInterpolateLines(const CVamasFile& file, std::vector<std::string>& lines,
                                       std::vector<int>& generated_from);

    CVamasBlock* m_reference;
    std::string m_message;
};
