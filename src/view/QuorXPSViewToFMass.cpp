// The view's mass-window commands for time-of-flight spectra (the mass
// interval widths 5, 10, 25, 50, 100 in turn, and steps of one mass unit)
// the list-file commands that rebuild images, look-up-zone spectra,
// profiles and layer spectra from the list file a document was converted
// from, and the profiles and folder conversions of file series.
#include "view/QuorXPSView.h"

#include "app/ApplicationShell.h"
#include "commands/CommandIds.h"
#include "formats/sims/TRIFTFile.h"
#include "pages/elements/MSThresholdDlg.h"
#include "pages/sims/KoreProfileParamDlg.h"
#include "platform/DesktopReporter.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "tiles/TileDisplay.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "view/ToFProfileReaders.h"
#include "view/ViewDocument.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Kept for the run of the program, shared by all views.
int g_mass_interval_step = 0;

}  // namespace

// The last four commands share the with_readers update handler, since they work through
// ToFProfileReaders. The list-file commands need no such handler: they build their own CTRIFTFile
// reader.
void CQuorXPSView::RegisterToFMassCommands()
{
    AddCommand(cmd::kSetMassInterval, [this] { OnSetMassInterval(); });
    AddCommand(cmd::kStepLeftOneAmu, [this] { StepActiveTileMass(-1.0); });
    AddCommand(cmd::kStepRightOneAmu, [this] { StepActiveTileMass(1.0); });
    AddCommand(cmd::kListFileToImages, [this] { OnListFileCommand(ListFileOperation::Images); });
    AddCommand(cmd::kListFileToLutSpectra, [this] { OnListFileCommand(ListFileOperation::LutSpectra); });
    AddCommand(cmd::kListFileToProfile, [this] { OnListFileCommand(ListFileOperation::Profile); });
    AddCommand(cmd::kListFileToLayerSpectra, [this] { OnListFileCommand(ListFileOperation::LayerSpectra); });
    // The pointer is tested whenever the handler runs, not at registration, so readers set later
    // still enable the commands. The commands test it again themselves before using it.
    const auto with_readers = [](qx::CCmdUI& ui) { ui.Enable(ToFProfileReaders != nullptr); };
    AddCommand(cmd::kProfileFromFiles, [this] { OnProfileFromFiles(); }, with_readers);
    AddCommand(cmd::kDirectoryToLutSpectra, [this] { OnDirectoryCommand(false); }, with_readers);
    AddCommand(cmd::kDirectoryToImageFile, [this] { OnDirectoryCommand(true); }, with_readers);
    AddCommand(cmd::kConvertMergeDirectory, [] {
        std::string path = ChooseSeriesFile("Convert and Merge Directory of Spectra");
        // An empty path means that the dialog was cancelled or that the chosen name has no usable
        // extension; both end the command without a message.
        if (path.empty() || ToFProfileReaders == nullptr)
            return;
        qx::WaitCursor wait;
        try {
            ToFProfileReaders->ConvertMergeFolder(path);
        } catch (...) {
            // The readers report their own failures; the command ends.
        }
    }, with_readers);
}

// Static, so one set of readers serves all views. While it is null the file-series commands are
// disabled and return early.
IToFProfileReaders* CQuorXPSView::ToFProfileReaders = nullptr;

// Returns the first chosen path unchanged, with its case kept, or an empty string. A non-empty
// result is sure to contain a '.' after its first character, and the callers rely on this when
// they cut off the extension.
std::string CQuorXPSView::ChooseSeriesFile(const std::string& title)
{
    qx::FileDialogSpec spec;
    spec.title = title;
    spec.filter = "All Files (*.*)|*.*||";
    const std::optional<std::vector<std::string>> chosen = qx::Desktop().ChooseOpenFiles(spec);
    if (!chosen || chosen->empty())
        return std::string();
    // The extension, lower-cased; none when the last '.' is missing or first.
    const std::string& path = chosen->front();
    // For "run.xyt" the dot is at 3 and the path is accepted; "run" has none and ".xyt" has it at
    // 0, so both give an empty string.
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return std::string();
    return path;
}

// Picks the reader by the extension of the chosen file, then opens the result as a document if the
// reader reports a non-zero count. A block in the active tile is required for every extension,
// even those whose reader is not given it.
void CQuorXPSView::OnProfileFromFiles()
{
    CVamasFile* file = m_view_document ? m_view_document->GetVamasFile() : nullptr;
    std::vector<int> indices;
    if (ToFProfileReaders == nullptr || file == nullptr || !GetActiveTileBlockIndices(indices) || indices.empty())
        return;
    // Only the first block of the tile is used, however many it displays. It is looked up before
    // the dialog, so the user is not asked for a file that could not be processed.
    const CVamasBlock* block = file->GetBlock(indices[0]);
    if (block == nullptr)
        return;
    std::string path = ChooseSeriesFile("Convert Data to Profile file");
    if (path.empty())
        return;
    // ChooseSeriesFile has made sure that a dot exists, so the text after it can be cut without
    // another test. "Run.SPC" gives "spc", and the comparisons below need lower case only.
    const std::string extension = qx::ToLower(path.substr(path.find_last_of('.') + 1));
    IToFProfileReaders& readers = *ToFProfileReaders;
    // Leaves the value untouched and returns false on cancel, which ends the command before any
    // reader runs. After OK the number comes from the dialog class's static member, not from the
    // dialog object.
    const auto threshold = [](double& value) {
        CMSThresholdDlg dialog;
        if (dialog.DoModal() != qx::IDOK)
            return false;
        value = CMSThresholdDlg::s_threshold;
        return true;
    };
    double value = 0.0;
    int written = 0;
    bool open = true;
    if (extension == "spc" || extension == "xyt") {
        // Asked before the wait cursor is set, so that the cursor covers the reading and not the
        // time spent in the dialog.
        if (!threshold(value))
            return;
        qx::WaitCursor wait;
        written = extension == "spc" ? readers.ProfileFromFiles(path, block, value)
                                     : readers.ProfileFromXytFiles(path, block, value, 1);
    } else {
        qx::WaitCursor wait;
        // Uses the same reader as "xyt", but with threshold 0.0 and a last argument of 0, and
        // without asking. Its result is ignored and clearing the flag keeps any document from
        // being opened.
        if (extension == "wmc") {
            readers.ProfileFromXytFiles(path, block, 0.0, 0);
            open = false;
        } else if (extension == "amu" || extension == "ion") {
            written = readers.ProfileReportFromFiles(path, file);
        } else if (extension == "trf") {
            written = readers.ProfileReportFromTrfFiles(path, file);
        } else if (extension == "fit") {
            written = readers.ProfileReportFromSums(path, file);
        } else if (extension == "vfc") {
            // An extension that matches none of the branches leaves the count at 0, so the command
            // ends without opening anything.
            written = readers.ProfileReportFromComponents(path);
        }
    }
    if (open && written != 0) {
        OpenAppVamasDocument(path);
    }
}

// With image set, the first block of the active tile is needed and passed on to the reader.
// Without it no document or tile is required, as the look-up-zone conversion takes the path alone.
void CQuorXPSView::OnDirectoryCommand(bool image)
{
    if (ToFProfileReaders == nullptr)
        return;
    const CVamasBlock* block = nullptr;
    if (image) {
        CVamasFile* file = m_view_document ? m_view_document->GetVamasFile() : nullptr;
        std::vector<int> indices;
        // The order of these tests matters: indices[0] may be read only once the list is known to
        // be filled, and the block is assigned last, so a null block also ends the command.
        if (file == nullptr || !GetActiveTileBlockIndices(indices) || indices.empty() ||
            (block = file->GetBlock(indices[0])) == nullptr)
            return;
    }
    std::string path = ChooseSeriesFile("Convert Image LUT Data to Profile file");
    // Only "xyt" files are accepted, in upper or lower case; another choice ends the command
    // silently.
    if (path.empty() || qx::ToLower(path.substr(path.find_last_of('.') + 1)) != "xyt")
        return;
    qx::WaitCursor wait;
    if (image)
        ToFProfileReaders->ConvertFolderToImage(path, block);
    else
        ToFProfileReaders->ConvertFolderToLutSpectra(path);
}

// Returns the current width and moves on to the next. Five calls from the start give 5, 10, 25, 50
// and 100, and the sixth gives 5 again. The position is shared, so a call made for one view
// advances the others too.
double CQuorXPSView::NextMassIntervalWidth()
{
    static constexpr double kWidths[] = {5.0, 10.0, 25.0, 50.0, 100.0};
    // Keeps the index inside the five-entry table before it is read.
    if (g_mass_interval_step < 0 || g_mass_interval_step > 4)
        g_mass_interval_step = 0;
    const double width = kWidths[g_mass_interval_step];
    // The remainder closes the cycle: after index 4, (4 + 1) % 5 is 0.
    g_mass_interval_step = (g_mass_interval_step + 1) % 5;
    return width;
}

// Runs the action only when there is both an active tile and a drawing context. Unlike
// WithActiveTile it returns no result and leaves the tile's m_zoomed alone.
void CQuorXPSView::WithActiveTileMass(const std::function<void(CTileDisplay&, CVamasFile*, qx::CDrawContext*)>& action)
{
    if (m_view_document == nullptr)
        return;
    CVamasFile* file = nullptr;
    CTileDisplay* tile = GetActiveTile();
    // The local owns the context; the action gets a bare pointer that must not be kept after it
    // returns.
    auto dc = PreparedClientDC();
    if (tile != nullptr && dc != nullptr) {
        GetVamasFile(file);
        action(*tile, file, dc.get());
    }
    // The whole view, with or without an active tile.
    Invalidate();
}

void CQuorXPSView::OnSetMassInterval()
{
    // The width is fetched inside the action, so a command given without an active tile does not
    // use up a step of the cycle.
    WithActiveTileMass([](CTileDisplay& tile, CVamasFile* file, qx::CDrawContext* dc) {
        tile.SetAbscissaInterval(file, dc, NextMassIntervalWidth(), 1, 0, 1.0);
    });
}

void CQuorXPSView::StepActiveTileMass(double step)
{
    WithActiveTileMass([step](CTileDisplay& tile, CVamasFile* file, qx::CDrawContext* dc) {
        tile.StepMass(file, dc, step, 1, 1, 0.0);
    });
}

// Chooses the reader call by the list file's tag first and the operation second, and returns that
// call's result. The path is passed by reference, and OnListFileCommand opens whatever it holds
// afterwards. The header is used for two image conversions only, those of the kGrdTag and kSaiTag
// files.
int CQuorXPSView::RunListFileOperation(ListFileOperation operation, const std::string& tag, std::string& path,
                                       const CVamasExp& header, const CVamasBlock* source)
{
    // These two values are used by the profiles of kLstTag and kIniTag files alone. For kLstTag
    // the dialog in OnListFileCommand has just stored them; for kIniTag the values remembered so
    // far apply.
    const int cycles = CKoreProfileParamDlg::RememberedCyclesPerLayer();
    // The factor turns the remembered number into seconds: 2500000 becomes 2.5.
    const double etch_seconds = CKoreProfileParamDlg::RememberedEtchTime() * 1e-6;
    // Declared before the reader that is built on it, so that it is destroyed after the reader.
    qx::CDesktopReporter reporter;
    CTRIFTFile reader(reporter);
    if (tag == CTRIFTFile::kLstTag) {
        switch (operation) {
        case ListFileOperation::Images: return reader.KoreRegionsToImages(path, source);
        case ListFileOperation::LutSpectra: return reader.KoreToLutSpectra(path);
        case ListFileOperation::Profile: return reader.KoreToProfile(path, source, cycles, etch_seconds);
        case ListFileOperation::LayerSpectra: return reader.KoreToLayerSpectra(path, source);
        }
    } else if (tag == CTRIFTFile::kXytTag) {
        switch (operation) {
        case ListFileOperation::Images: return reader.XytRegionsToImages(path, source, false);
        case ListFileOperation::LutSpectra: return reader.XytToLutSpectra(path);
        // There is no profile or layer conversion for this tag; 0 tells the caller that there is
        // nothing to open.
        default: return 0;
        }
    } else if (tag == CTRIFTFile::kGrdTag) {
        switch (operation) {
        case ListFileOperation::Images: return reader.IonToFRegionsToImages(path, header, source);
        case ListFileOperation::LutSpectra: return reader.IonToFToLutSpectra(path);
        case ListFileOperation::Profile: return reader.IonToFToProfile(path, source, 1);
        case ListFileOperation::LayerSpectra: return reader.IonToFToLayerSpectra(path, source);
        }
    } else if (tag == CTRIFTFile::kIniTag) {
        switch (operation) {
        case ListFileOperation::Images: return reader.IniRegionsToImages(path, source);
        case ListFileOperation::LutSpectra: return reader.IniToLutSpectra(path);
        case ListFileOperation::Profile: return reader.IniToProfile(path, source, cycles, etch_seconds);
        case ListFileOperation::LayerSpectra: return reader.IniToLayerSpectra(path, source);
        }
    } else if (tag == CTRIFTFile::kSaiTag) {
        switch (operation) {
        case ListFileOperation::Images: return reader.SaiRegionsToImages(path, header, source);
        case ListFileOperation::LutSpectra: return reader.SaiToLutSpectra(path, source);
        case ListFileOperation::Profile: return reader.SaiToProfile(path, source);
        case ListFileOperation::LayerSpectra: return reader.SaiToLayerSpectra(path, source);
        }
    }
    // Reached for a tag that matches no branch, with the same meaning of nothing written.
    return 0;
}

// Finds the list file through the experiment identifier, asks for profile parameters where they
// are needed, runs the conversion and opens the result. The first block of the active tile goes
// along as the source.
void CQuorXPSView::OnListFileCommand(ListFileOperation operation)
{
    CVamasFile* file = m_view_document ? m_view_document->GetVamasFile() : nullptr;
    std::vector<int> indices;
    if (file == nullptr || !GetActiveTileBlockIndices(indices) || indices.empty())
        return;
    const CVamasBlock* source = file->GetBlock(indices[0]);
    // Layer spectra count as a profile when the list file is looked up, though they need no
    // parameters from the dialog.
    const bool profile = operation == ListFileOperation::Profile || operation == ListFileOperation::LayerSpectra;
    std::string identifier;
    file->GetExperiment().GetExperimentIdentifier(identifier);
    std::string tag;
    std::string path;
    // Fills in both the tag and the path. When no list file is found the command ends quietly.
    if (!CTRIFTFile::FindListFile(identifier, profile, tag, path))
        return;
    if (operation == ListFileOperation::Profile && tag == CTRIFTFile::kLstTag) {
        CKoreProfileParamDlg dialog;
        if (dialog.DoModal() != qx::IDOK)
            return;
        // Must come before RunListFileOperation, which reads the parameters back through the
        // dialog class's static functions and not from this object.
        dialog.Remember();
    }
    int written = 0;
    {
        // The inner block ends the wait cursor before the new document is opened.
        qx::WaitCursor wait;
        written = RunListFileOperation(operation, tag, path, file->GetExperiment(), source);
    }
    if (written != 0) {
        OpenAppVamasDocument(path);
    }
}
