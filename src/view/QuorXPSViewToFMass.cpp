// The view's mass-window commands for time-of-flight spectra (the mass
// interval widths 5, 10, 25, 50, 100 in turn, and steps of one mass unit)
// and the list-file commands that rebuild images, look-up-zone spectra,
// profiles and layer spectra from the list file a document was converted
// from.
#include "view/QuorXPSView.h"

#include "app/QuorXPSApp.h"
#include "formats/sims/TRIFTFile.h"
#include "pages/sims/KoreProfileParamDlg.h"
#include "platform/DesktopServices.h"
#include "tiles/TileDisplay.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "view/ViewDocument.h"

#include <string>
#include <vector>

namespace {

constexpr int kSetMassInterval = 32875;
constexpr int kStepRightOneAmu = 32887;
constexpr int kStepLeftOneAmu = 32888;
constexpr int kListFileToImages = 32936;
constexpr int kListFileToLutSpectra = 32937;
constexpr int kListFileToProfile = 32938;
constexpr int kListFileToLayerSpectra = 32939;

// Kept for the run of the program, shared by all views.
int g_mass_interval_step = 0;

}  // namespace

void CQuorXPSView::RegisterToFMassCommands()
{
    AddCommand(kSetMassInterval, [this] { OnSetMassInterval(); });
    AddCommand(kStepLeftOneAmu, [this] { StepActiveTileMass(-1.0); });
    AddCommand(kStepRightOneAmu, [this] { StepActiveTileMass(1.0); });
    AddCommand(kListFileToImages, [this] { OnListFileCommand(ListFileOperation::Images); });
    AddCommand(kListFileToLutSpectra, [this] { OnListFileCommand(ListFileOperation::LutSpectra); });
    AddCommand(kListFileToProfile, [this] { OnListFileCommand(ListFileOperation::Profile); });
    AddCommand(kListFileToLayerSpectra, [this] { OnListFileCommand(ListFileOperation::LayerSpectra); });
}

double CQuorXPSView::NextMassIntervalWidth()
{
    static constexpr double kWidths[] = {5.0, 10.0, 25.0, 50.0, 100.0};
    if (g_mass_interval_step < 0 || g_mass_interval_step > 4)
        g_mass_interval_step = 0;
    const double width = kWidths[g_mass_interval_step];
    g_mass_interval_step = (g_mass_interval_step + 1) % 5;
    return width;
}

void CQuorXPSView::OnSetMassInterval()
{
    if (m_view_document == nullptr)
        return;
    CVamasFile* file = nullptr;
    CTileDisplay* tile = GetActiveTile();
    auto dc = PreparedClientDC();
    if (tile != nullptr && dc != nullptr) {
        GetVamasFile(file);
        tile->SetAbscissaInterval(file, dc.get(), NextMassIntervalWidth(), 1, 0, 1.0);
    }
    Invalidate();
}

void CQuorXPSView::StepActiveTileMass(double step)
{
    if (m_view_document == nullptr)
        return;
    CVamasFile* file = nullptr;
    CTileDisplay* tile = GetActiveTile();
    auto dc = PreparedClientDC();
    if (tile != nullptr && dc != nullptr) {
        GetVamasFile(file);
        tile->StepMass(file, dc.get(), step, 1, 1, 0.0);
    }
    Invalidate();
}

int CQuorXPSView::RunListFileOperation(ListFileOperation operation, const std::string& tag, std::string& path,
                                       const CVamasExp& header, const CVamasBlock* source)
{
    const int cycles = CKoreProfileParamDlg::RememberedCyclesPerLayer();
    const double etch_seconds = CKoreProfileParamDlg::RememberedEtchTime() * 1e-6;
    CTRIFTFile reader;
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
    }
    // "SAI List Dir:" folders have no list reader yet.
    return 0;
}

void CQuorXPSView::OnListFileCommand(ListFileOperation operation)
{
    CVamasFile* file = m_view_document ? m_view_document->GetVamasFile() : nullptr;
    std::vector<int> indices;
    if (file == nullptr || !GetActiveTileBlockIndices(indices) || indices.empty())
        return;
    const CVamasBlock* source = file->GetBlock(indices[0]);
    const bool profile = operation == ListFileOperation::Profile || operation == ListFileOperation::LayerSpectra;
    std::string identifier;
    file->GetExperiment().GetExperimentIdentifier(identifier);
    std::string tag;
    std::string path;
    if (!CTRIFTFile::FindListFile(identifier, profile, tag, path))
        return;
    if (operation == ListFileOperation::Profile && tag == CTRIFTFile::kLstTag) {
        CKoreProfileParamDlg dialog;
        if (dialog.DoModal() != qx::IDOK)
            return;
        dialog.Remember();
    }
    int written = 0;
    {
        qx::WaitCursor wait;
        written = RunListFileOperation(operation, tag, path, file->GetExperiment(), source);
    }
    if (written != 0) {
        if (CQuorXPSApp* app = GetQuorXPSApp())
            app->OpenVamasDocument(path);
    }
}
