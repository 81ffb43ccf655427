// The processing sheet's transmission-function commands on the browser
// selection, and the coefficient computations behind the Intensity Calib.
// page.
#include "pages/processing/ProcessingPrSh.h"

#include "pages/processing/ProcessingContext.h"
#include "platform/DesktopReporter.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "processing/TransmissionCurve.h"
#include "processing/TransmissionFunctionFile.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "quant/blocks/BlockTransmission.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <ctime>

namespace {

void Inform(const std::string& text)
{
    qx::Desktop().MessageBox(text, "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Information);
}

// A block's transmission variable: added (filled with 1) when it has one
// variable only, then re-derived.
void PrepareTransmission(CVamasBlock& block)
{
    if (block.GetNumberOfCorrespondingVariables() == 1)
        AddTransmissionVariable(block, 1.0);
    block.UpdateTransmissionVariableIndex();
}

// Run after a block's transmission values change, so that its stored areas and concentrations
// agree with them.
void RecomputeQuantities(CVamasBlock& block)
{
    CalculateRegionAreas(block);
    CalculateComponentConcentrations(block);
}

}  // namespace

// Works block by block on the browser selection, leaving a comment line in each block to tell
// whether the file held a function for it.
bool CProcessingPrSh::AddTransmissionFromFile(const std::string& path)
{
    CVamasFile* file = GetCurrentFile();
    std::vector<int> selection;
    if (!file || !GetBrowserSelection(selection))
        return false;
    // The warning does not end the call: the loop then has nothing to do, the views are refreshed
    // and the result is true.
    if (selection.empty())
        qx::Desktop().MessageBox("Warning: No Blocks Selected.\n Please select VAMAS blocks in right-hand-side.",
                                 "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
    for (int index : selection) {
        CVamasBlock* block = file->GetBlock(index);
        if (!block)
            continue;
        // A block with a single variable has nowhere to hold a transmission function, so one
        // filled with 1 is added before loading.
        if (block->GetNumberOfCorrespondingVariables() == 1)
            AddTransmissionVariable(*block, 1.0);
        const int result = LoadTransmissionFunction(*block, path, qx::DesktopReporter());
        // 0 ends the whole command. Blocks handled earlier keep their new function and later ones
        // are not reached. 1 means the function was loaded, and other values mean the file had
        // none for this block.
        if (result == 0)
            return false;
        if (result == 1) {
            m_context->SetModified();
            block->AddCommentLine("Transmission file: " + path);
            RecomputeQuantities(*block);
        } else {
            block->AddCommentLine("TF Not Found in Transmission file: " + path);
        }
    }
    m_context->RefreshActiveTile();
    RefreshQuantificationSheet();
    return true;
}

bool CProcessingPrSh::SetPhiTransmission(double a, double b)
{
    CVamasFile* file = GetCurrentFile();
    std::vector<int> selection;
    if (!file || !GetBrowserSelection(selection))
        return false;
    for (int index : selection) {
        CVamasBlock* block = file->GetBlock(index);
        if (!block)
            continue;
        PrepareTransmission(*block);
        // The leading :: is required. Without it the name would resolve to this method, which
        // takes no block, and the call would not compile.
        if (!::SetPhiTransmission(*block, a, b))
            return false;
        // The values stay readable in the block's comments: a = 0.5 and b = 2 end the line with "a
        // = 0.5, b = 2".
        block->AddCommentLine(qx::Format("New PHI Transmission Function: Coefficients a = %lg, b = %lg", a, b));
        RecomputeQuantities(*block);
        m_context->SetModified();
    }
    m_context->RefreshActiveTile();
    RefreshQuantificationSheet();
    return true;
}

namespace {

// Fills the selected blocks' transmission variables from the log-log
// polynomial, with the comment line `heading` and the coefficients.
bool SetPolynomialOnSelection(CProcessingPrSh& sheet, const std::vector<double>& coefficients, const char* heading)
{
    // The context may still be null here. It is used only after GetCurrentFile has returned a
    // file, which implies a context.
    IProcessingContext* context = sheet.Context();
    CVamasFile* file = sheet.GetCurrentFile();
    std::vector<int> selection;
    if (!file || !sheet.GetBrowserSelection(selection))
        return false;
    bool failed = false;
    const int count = static_cast<int>(coefficients.size());
    for (int index : selection) {
        CVamasBlock* block = file->GetBlock(index);
        if (!block)
            continue;
        PrepareTransmission(*block);
        if (!SetLogPolynomialTransmission(*block, coefficients.data(), count)) {
            // A failure is remembered but does not stop the loop, so the remaining blocks still
            // get their function. The failed block gets no comment line and no recomputation.
            failed = true;
            continue;
        }
        std::string line = heading;
        // Every coefficient but the last is followed by a comma. Coefficients 1, 0.5 and -0.2 give
        // "C0 = 1, C1 = 0.5, C2 = -0.2 " after the heading.
        for (int k = 0; k < count; ++k)
            line += qx::Format(k + 1 < count ? "C%d = %lg, " : "C%d = %lg ", k, coefficients[k]);
        block->AddCommentLine(line);
        RecomputeQuantities(*block);
    }
    if (failed) {
        Inform("At least one transmission function failed to be updated.");
    } else {
        context->SetModified();
        Inform(qx::Format("Transmission function was updated in %d selected VAMAS block(s).",
                          static_cast<int>(selection.size())));
    }
    context->RefreshActiveTile();
    sheet.RefreshQuantificationSheet();
    return true;
}

}  // namespace

bool CProcessingPrSh::SetVGTransmission(const std::vector<double>& coefficients)
{
    return SetPolynomialOnSelection(*this, coefficients, "New VG Transmission Function: ");
}

bool CProcessingPrSh::UpdateBlockTransmissionFunctions()
{
    // Depends on an earlier ComputeTransmissionCoefficients in mode 0, 2 or 4. The other modes,
    // and failed computations, leave the list empty, and this returns false.
    if (m_tc_coefficients.size() < 3)
        return false;
    const std::vector<double> coefficients = m_tc_coefficients;
    return SetPolynomialOnSelection(*this, coefficients, "New Transmission Function: ");
}

// Holds real values only if the last curve had exactly four coefficients; for a curve of another
// length, or before the first one, all four are 0.
void CProcessingPrSh::GetCubicCoefficients(double& c0, double& c1, double& c2, double& c3) const
{
    c0 = m_tc_cubic_coefficients[0];
    c1 = m_tc_cubic_coefficients[1];
    c2 = m_tc_cubic_coefficients[2];
    c3 = m_tc_cubic_coefficients[3];
}

// Returning false lets the caller report and leave in one statement. An empty `why` clears
// m_message and shows no box.
bool CProcessingPrSh::CoefficientsFailed(const std::string& why)
{
    m_message = why;
    if (!m_message.empty())
        qx::Desktop().MessageBox(m_message, "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
    return false;
}

// Checks the input, runs the computation for `mode`, keeps the coefficients if it produced a
// curve, and opens the resulting file as a new document.
bool CProcessingPrSh::ComputeTransmissionCoefficients(int mode, int degree)
{
    CVamasFile* file = GetCurrentFile();
    std::vector<int> selection;
    if (!file || !GetBrowserSelection(selection))
        return false;
    // Cleared before the mode and degree are checked, so even a call rejected below discards the
    // previous coefficients. The cubic ones are replaced only once a new curve has been made.
    m_tc_coefficients.clear();
    m_message.clear();
    // An unknown mode is treated as 1, so mode 7 creates a transmission-function file.
    if (mode != 0 && mode != 2 && mode != 3 && mode != 4)
        mode = 1;
    // Degrees 3 to 14 are accepted, so 2 and 15 are both refused. Mode 1 skips this test and takes
    // whatever degree is given.
    if (mode != 1 && (degree < 3 || degree > 14))
        return false;
    std::vector<int> tile;
    // Mode 4 takes the first block of the active tile as its reference, so tile.front() below
    // needs a tile that is not empty.
    if (mode == 4 && (!GetActiveTileBlocks(tile) || tile.empty()))
        return false;
    CTransmissionCurve::Result result;
    const char* suffix = nullptr;
    bool curve = true;  // a transmission curve: its coefficients are kept
    bool ok = false;
    switch (mode) {
    case 0:
        ok = CTransmissionCurve::FromRegions(*file, selection, degree, result);
        suffix = "_TransCurve";
        break;
    // `suffix` stays null in this mode. That is allowed because the name is then built by
    // SpectraResultName, which takes no suffix; a new mode that goes through ResultName must set
    // one.
    case 2:
        ok = CTransmissionCurve::FromSpectra(*file, selection, degree, result);
        break;
    case 3:
        ok = CTransmissionFunctionFile::FitCurves(*file, selection, degree, result);
        suffix = "_RR_TF";
        curve = false;
        break;
    case 4:
        ok = CTransmissionCurve::FromReferenceRegions(*file, tile.front(), selection, degree, result);
        suffix = "_TransCurve";
        break;
    default:
        ok = CTransmissionFunctionFile::Create(*file, selection, degree, result);
        suffix = "_TF";
        curve = false;
        break;
    }
    // Only the curve from spectra says why it failed (bins that differ); the
    // other computations fail quietly and the page clears its fields.
    if (!ok)
        return CoefficientsFailed(mode == 2 ? result.failure : std::string());
    // Modes 1 and 3 leave m_tc_coefficients empty, so UpdateBlockTransmissionFunctions has nothing
    // to apply after them.
    if (curve) {
        m_tc_cubic_coefficients.fill(0.0);
        m_tc_coefficients = result.coefficients;
        // The test for exactly four keeps the copy within the fixed array. Five coefficients are
        // kept in m_tc_coefficients, while the cubic ones stay 0.
        if (m_tc_coefficients.size() == 4)
            std::copy(m_tc_coefficients.begin(), m_tc_coefficients.end(), m_tc_cubic_coefficients.begin());
    }
    std::string model;
    file->GetExperiment().GetInstrumentModelIdentifier(model);
    const std::string stamp = CTransmissionCurve::TimeStamp(std::time(nullptr));
    const std::string title = m_context->GetDocumentTitle();
    const std::string name = mode == 2 ? CTransmissionCurve::SpectraResultName(title, model, result.lens_mode, stamp)
                                       : CTransmissionCurve::ResultName(title, suffix, model, result.lens_mode, stamp);
    // The path has to be set before the file is moved away. The coefficients stored above are kept
    // even if the document cannot be opened and this returns false.
    result.file->SetPath(name);
    return m_context->OpenNewDocument(std::move(result.file), name);
}
