// The convert and merge commands.
#include "shell/ConvertCommands.h"

#include "app/ApplicationLinks.h"
#include "convert/ConvertDispatcher.h"
#include "convert/ConvertPaths.h"
#include "platform/DesktopReporter.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "vamas/DefaultAngleQuestion.h"
#include "vamas/VamasExp.h"

#include <algorithm>

// The filters are pairs of description and pattern, split by bars and closed by a double bar; a
// half pair would shift those after it. They only narrow what the dialog shows: the chosen filter
// is not passed on, so the dispatcher gets nothing but the path.
const char* const CConvertCommands::kConvertTitle = "Convert to VAMAS file";
const char* const CConvertCommands::kConvertFilter =
    "All Files (*.*)|*.*|SpecsLab I Files (*.exp)|*.exp|SuperESCA Files (*_allx)|*_allx|Plinex Files (*.pzr)|*.pzr"
    "|PHI MultiPak Files (*.spe)|*.spe|PHI MultiPak Files (*.pro)|*.pro|PHI MultiPak Files (*.ang)|*.ang"
    "|Scienta ASCII Files (*.sci)|*.sci|Scienta ASCII Files (*.txt)|*.txt|Scienta Files (*.pxt)|*.pxt"
    "|PX440 Files (*.mpa)|*.mpa|Hiden  (*.csv)|*.csv|Eclipse Files (*.dts)|*.dts|Eclipse Files (*.dti)|*.dti"
    "|Avantage Files (*.avg)|*.avg|PCSurf Files (*.sp0)|*.sp0|PCSurf Files (*.run)|*.run|SSI Files (*.mrs)|*.mrs"
    "|SSI Files (*.dpr)|*.dpr|PHI ASCII Files (*.asc)|*.asc|RBD ASCII Files (*.txt)|*.txt"
    "|Bristol Files (*.seq)|*.seq|Kore Files (*.lst)|*.lst|PSU Files (*.xyt)|*.xyt|JCAMP Files (*.dx)|*.dx"
    "|Vamas Files (*.vms)|*.vms||";
// The list for merging leaves out *.lst and *.xyt, which the plain convert list offers.
const char* const CConvertCommands::kConvertAndMergeFilter =
    "All Files (*.*)|*.*|SpecsLab I Files (*.exp)|*.exp|SuperESCA Files (*_allx)|*_allx|Plinex Files (*.pzr)|*.pzr"
    "|PHI MultiPak Files (*.spe)|*.spe|PHI MultiPak Files (*.pro)|*.pro|PHI MultiPak Files (*.ang)|*.ang"
    "|Scienta ASCII Files (*.sci)|*.sci|Scienta ASCII Files (*.txt)|*.txt|Scienta Files (*.pxt)|*.pxt"
    "|Hiden  (*.csv)|*.csv|PX440 Files (*.mpa)|*.mpa|Eclipse Files (*.dts)|*.dts|Eclipse Files (*.dti)|*.dti"
    "|Avantage Files (*.avg)|*.avg|PCSurf Files (*.sp0)|*.sp0|PCSurf Files (*.run)|*.run|SSI Files (*.mrs)|*.mrs"
    "|SSI Files (*.dpr)|*.dpr|PHI ASCII Files (*.asc)|*.asc|RBD ASCII Files (*.txt)|*.txt"
    "|Bristol Files (*.seq)|*.seq|JCAMP Files (*.dx)|*.dx|Vamas Files (*.vms)|*.vms||";
const char* const CConvertCommands::kMergeTitle = "Merge VAMAS files";
const char* const CConvertCommands::kMergeFilter =
    "Vamas Files (*.vms)|*.vms|VAMAS List Files (.xyt.vms)|*.xyt.vms|VAMAS Image Files (_image.vms)|*_image.vms"
    "|VAMAS LUT Files (_LUTSpectra.vms)|*_LUTSpectra.vms|All Files (*.*)|*.*||";

CConvertCommands::CConvertCommands(CConvertDispatcher& dispatcher, IConversionHost& host)
    : m_dispatcher(dispatcher), m_host(host)
{
}

void CConvertCommands::SortPaths(std::vector<std::string>& paths, bool ignoreCase)
{
    if (!ignoreCase) {
        std::stable_sort(paths.begin(), paths.end());
        return;
    }
    // Each path is lower-cased once, not at every comparison. For "B.vms" and "a.vms" the keys
    // "b.vms" and "a.vms" put a.vms first, while the byte-wise order above keeps B.vms first.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(paths.size());
    // std::move is only a cast here: the path is emptied when the pair is built, after ToLower has
    // read it. From then on the strings live in the pairs until the last loop moves them back.
    for (std::string& path : paths)
        keyed.emplace_back(qx::ToLower(path), std::move(path));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < paths.size(); ++i)
        paths[i] = std::move(keyed[i].second);
}

bool CConvertCommands::ChooseFiles(const char* title, const char* filter, std::vector<std::string>& paths) const
{
    qx::FileDialogSpec spec;
    spec.title = title;
    spec.filter = filter;
    spec.multiple = true;
    const auto chosen = qx::Desktop().ChooseOpenFiles(spec);
    // A cancelled dialog leaves the caller's list untouched; it is cleared only once there is a
    // choice.
    if (!chosen)
        return false;
    paths.clear();
    for (const std::string& path : *chosen)
        if (!path.empty())
            paths.push_back(path);
    return true;
}

bool CConvertCommands::ConvertForOpening(std::string& path, int listFileOnly, std::vector<std::string>& report,
                                         int filterOption)
{
    qx::CDesktopReporter reporter;
    // The path goes in by reference, and callers go on with whatever the dispatcher leaves in it,
    // not with the name the user chose.
    const qx::CFileResult result = m_dispatcher.ConvertFile(path, listFileOnly, filterOption, reporter);
    if (!result.Ok() && !result.reason.empty())
        report.push_back(result.reason);
    // Warnings are added after a success too, so a filled report does not mean that a conversion
    // failed.
    report.insert(report.end(), result.warnings.begin(), result.warnings.end());
    return result.Ok();
}

void CConvertCommands::ShowReport(const std::vector<std::string>& report)
{
    if (report.empty())
        return;
    std::string text;
    // A blank line separates the entries, with none before the first: "a" and "b" become "a", an
    // empty line, "b".
    for (const std::string& line : report)
        text += (text.empty() ? "" : "\n\n") + line;
    qx::Desktop().Message(text);
}

void CConvertCommands::ConvertFiles(int listFileOnly)
{
    std::vector<std::string> paths;
    if (!ChooseFiles(kConvertTitle, kConvertFilter, paths))
        return;
    qx::WaitCursor wait;
    // One name with ".vvg" in it turns off opening for the whole choice, though each file is still
    // converted. Only the file name is searched, so a folder called "x.vvg" has no effect.
    bool open = true;
    for (const std::string& path : paths)
        if (qx::ToLower(qx::FileNamePart(path)).find(".vvg") != std::string::npos)
            open = false;
    // Sorted without regard to case; the paths keep theirs, since file
    // names here are case-sensitive.
    SortPaths(paths, true);
    // Rearmed once for the command, ahead of the loop, and not again for each file.
    if (CDefaultAngleQuestion* angle = GetAppAngleQuestion())
        angle->Rearm();
    // Whatever path the dispatcher left is opened, also after a failure: the
    // document then shows why the file does not read as VAMAS.
    std::vector<std::string> report;
    for (std::string& path : paths) {
        // The result is dropped on purpose: a failure must not stop the files after it, and its
        // reason, if it has one, is already in the report.
        static_cast<void>(ConvertForOpening(path, listFileOnly, report));
        if (open && !path.empty())
            m_host.OpenVamasDocument(path);
    }
    ShowReport(report);
}

void CConvertCommands::OnConvertAndMerge()
{
    std::vector<std::string> paths;
    if (!ChooseFiles(kConvertTitle, kConvertAndMergeFilter, paths))
        return;
    qx::WaitCursor wait;
    // The sorted order is the order in which the files reach the merge. It is byte-wise here, so
    // capitals come before small letters.
    SortPaths(paths, false);
    bool failed = false;
    std::vector<std::string> report;
    // The conversion stands to the left of ||, so it runs for each file even after an earlier one
    // failed. The other way round, the first failure would skip the rest and their reasons would
    // be missing from the report.
    for (std::string& path : paths)
        failed = !ConvertForOpening(path, 0, report) || failed;
    ShowReport(report);
    // One failure holds back the merge of all the files, those that did convert included. The
    // report has been shown by then, so the user knows why nothing opens.
    if (failed)
        return;
    if (CDefaultAngleQuestion* angle = GetAppAngleQuestion())
        angle->Rearm();
    OpenOrMerge(paths);
}

void CConvertCommands::OnOpenAndMerge()
{
    std::vector<std::string> paths;
    if (!ChooseFiles(kMergeTitle, kMergeFilter, paths))
        return;
    qx::WaitCursor wait;
    SortPaths(paths, false);
    if (CDefaultAngleQuestion* angle = GetAppAngleQuestion())
        angle->Rearm();
    OpenOrMerge(paths);
}

void CConvertCommands::OpenOrMerge(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    // A single file is opened as it is, without the row-label question, which matters only to a
    // merge.
    if (paths.size() == 1) {
        m_host.OpenVamasDocument(paths.front());
        return;
    }
    const bool labels = qx::Desktop().Ask("Transfer existing row labels?");
    // The false selects merging by original block index rather than by experimental variable.
    m_host.MergeIntoNewDocument(paths, false, labels);
}
