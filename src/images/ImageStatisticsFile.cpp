/*
 * Prepares the output of image statistics: preview text, a time-stamped name, and a file that
 * plots each statistic against the images' label values. The three functions share no state; the
 * caller passes text and names between them. BuildImageStatisticsFile measures all images through
 * ImageStatistics before it creates a file, then fills four blocks that differ in their names and
 * second variable.
 */
#include "images/ImageStatisticsFile.h"

#include "images/ImageStatistics.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

namespace images {

// With `single` no line break is added to any of `lines`, so several entries would run together.
std::string CommentPreviewText(const CVamasBlock& block, const std::vector<std::string>& lines, bool single)
{
    std::vector<std::string> comments;
    block.GetCommentLines(comments);
    std::string text;
    for (const std::string& line : comments)
        text += line + "\r\n";
    for (const std::string& line : lines)
        text += single ? line : line + "\r\n";
    return text;
}

// Reduces the path to its base name and appends the time. The caller provides `when`, so the same
// arguments give the same name.
std::string StatisticsFileName(const std::string& source_path, const std::tm& when)
{
    static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    std::string name = source_path;
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos && slash > 0)
        name = name.substr(slash + 1);
    // A dot in first place is not taken as the start of an extension, so a name such as ".vms" is
    // not cut to nothing.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    // An index out of range falls back to the first name, which keeps the table lookups within
    // bounds.
    const int day = when.tm_wday >= 0 && when.tm_wday < 7 ? when.tm_wday : 0;
    const int month = when.tm_mon >= 0 && when.tm_mon < 12 ? when.tm_mon : 0;
    // tm_year counts from 1900, so the offset restores the full year.
    name += qx::Format("-%s-%s-%02d-%d-%02dh%02dm%02ds-", kDays[day], kMonths[month], when.tm_mday,
                       when.tm_year + 1900, when.tm_hour, when.tm_min, when.tm_sec);
    name += "stats";
    // Runs over the finished name, so a colon left from the source path is replaced too, as in a
    // drive-relative path without a folder separator.
    for (char& c : name)
        if (c == ':')
            c = '_';
    return name;
}

std::unique_ptr<CVamasFile> BuildImageStatisticsFile(const CVamasFile& source, const std::vector<int>& blocks,
                                                     const std::string& name)
{
    if (blocks.size() < 2)
        return nullptr;
    const int n = static_cast<int>(blocks.size());
    // Starts at 0, which is the value plotted for an image when the lookup below supplies none.
    std::vector<double> labels(blocks.size(), 0.0);
    std::vector<CImageStats> stats(blocks.size());
    // All images are measured before the file is created, so one failure returns null with no
    // partial work to undo.
    for (int j = 0; j < n; ++j) {
        if (!ImageStatistics(&source, blocks[j], stats[j]))
            return nullptr;
        source.GetBlockLabelVariableValue(blocks[j], &labels[j]);
    }
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment().ResetForProfile(source.GetExperiment());
    file->GetExperiment().SetExperimentalVariable("Energy", kUnitsDimensionless);
    if (!file->SetNumberOfBlocks(4))
        return nullptr;
    std::string label;
    // A missing or empty label name becomes "Energy", since the name is used both for the first
    // variable and for the abscissa.
    if (!source.GetLabelVariableName(label) || label.empty())
        label = "Energy";
    e_units units = kUnitsDimensionless;
    if (!source.GetLabelVariableUnits(units))
        units = kUnitsDimensionless;
    const std::string description = source.GetFileDescription();
    std::string sample = description;
    // Each tab becomes " : ", and the search resumes 3 characters on, just past the inserted text.
    // "a", tab, "b" becomes "a : b".
    for (std::size_t at = sample.find('\t'); at != std::string::npos; at = sample.find('\t', at + 3))
        sample.replace(at, 1, " : ");
    const char* const kNames[4] = {"Mean", "StDev", "Min", "Max"};
    // Each block holds n points, one per image: variable 0 repeats the label values and variable 1
    // has the statistic chosen by b.
    for (int b = 0; b < 4; ++b) {
        CVamasBlock& block = *file->GetBlock(b);
        block.SetNumberOfCorrespondingVariables(2);
        block.SetCorrespondingVariable(0, label, units);
        block.SetCorrespondingVariable(1, kNames[b], units);
        block.AllocateOrdinates(n);
        block.SetActiveVariableIndex(1);
        block.SetAbscissaVariableIndex(0);
        block.SetAbscissaFromVariable(1);
        block.SetSignalCollectionTime(1.0);
        block.SetNumberOfScans(1);
        block.SetAbscissaLabel(label);
        block.SetAbscissaUnits(units);
        block.SetBlockIdentifier(kNames[b]);
        block.SetSpeciesLabel(kNames[b]);
        block.SetTransitionLabel(" ");
        // The comment keeps the description with its tabs, while the sample identifier takes the
        // form without them. An empty description sets neither.
        if (!description.empty()) {
            block.AddCommentLine(description);
            block.SetSampleIdentifier(sample);
        }
        if (!source.GetFileName().empty())
            block.AddCommentLine(source.GetFileName());
        // Both arrays must hold exactly n values before the loop writes to them by index.
        int cx = 0;
        int cy = 0;
        double* x = nullptr;
        double* y = nullptr;
        if (!block.GetOrdinateArray(0, cx, x) || !block.GetOrdinateArray(1, cy, y) || cx != n || cy != n)
            return nullptr;
        for (int j = 0; j < n; ++j) {
            const CImageStats& s = stats[j];
            x[j] = labels[j];
            // This order must match kNames, which titles the blocks: 0 is the mean and 3 the
            // maximum.
            y[j] = b == 0 ? s.mean : b == 1 ? s.deviation : b == 2 ? s.minimum : s.maximum;
        }
    }
    file->SetPath(name + ".vms");
    // The region list and the numbering are derived once all four blocks are complete.
    file->BuildSpectralRegionList();
    file->RenumberBlocks();
    return file;
}

}  // namespace images
