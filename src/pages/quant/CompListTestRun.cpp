// Test Peak Model: how well the peak model of the active block is
// determined, from 31 copies of the block refitted with noise added, with a
// line-shape parameter stepped, or with one parameter of a component fixed
// at values across its limits. The copies are fitted in turn under the wait
// cursor.
#include "pages/quant/CompList.h"

#include "app/AppLibraries.h"
#include "geometry/BlockTransform.h"
#include "fit/LineShape.h"
#include "pages/quant/LineShapeParamScan.h"
#include "pages/quant/QuantContext.h"
#include "pages/quant/QuantPrompts.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "processing/BlockPropagation.h"
#include "processing/Processing.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <cmath>
#include <memory>
#include <optional>

namespace {

enum class TestMode { MonteCarlo, LineShape, Area, Fwhm, Position };

// Both the value row and the constraint row of a parameter lead to the same test, so the user may
// click either. A row outside the seven listed falls to MonteCarlo, which needs no particular
// parameter.
TestMode ModeOfRow(int row)
{
    switch (row) {
    case CComponent::ROW_LINE_SHAPE: return TestMode::LineShape;
    case CComponent::ROW_AREA:
    case CComponent::ROW_AREA_CONSTRAINT: return TestMode::Area;
    case CComponent::ROW_FWHM:
    case CComponent::ROW_FWHM_CONSTRAINT: return TestMode::Fwhm;
    case CComponent::ROW_POSITION:
    case CComponent::ROW_POSITION_CONSTRAINT: return TestMode::Position;
    default: return TestMode::MonteCarlo;
    }
}

// Reads the chi-square that the last fit left on the block, so it is meaningful only after that
// fit. Kind 1 gives the root of its magnitude: 9 becomes 3. Other kinds divide by the degrees of
// freedom first: 200 with 50 degrees gives 2.
double FigureOfMerit(const CVamasBlock& block, int kind)
{
    const double chi = block.GetFitChiSquare();
    if (kind == 1)
        return std::sqrt(std::fabs(chi));
    const double dof = block.GetFitDegreesOfFreedom();
    // With no degrees of freedom to divide by, the plain chi-square is returned, without a root,
    // instead of a division by zero.
    return dof > 1e-200 ? std::sqrt(chi / dof) : chi;
}

// The scanned line shape for every other component of the scanned one's
// Comp Index; a two-part ("SB"/"TB") shape keeps its first part when the
// scanned text has none.
void ShareScannedLineShape(CVamasBlock& copy, int scanned, const std::string& text)
{
    const CComponent* source = copy.GetComponent(scanned);
    if (!source)
        return;
    // The Comp Index is the grouping key: components that carry a different one keep their own
    // line shape.
    const int group = source->GetCompIndex();
    const bool two_part = text.find("SB") != std::string::npos || text.find("TB") != std::string::npos;
    CBlockTransform transform;
    for (int k = 0; k < copy.GetNumberOfComponents(); ++k) {
        CComponent* other = copy.GetComponent(k);
        if (k == scanned || other->GetCompIndex() != group)
            continue;
        const std::string own = other->GetLineShapeText();
        std::string shared = text;
        if (!two_part && (own.find("SB") != std::string::npos || own.find("TB") != std::string::npos)) {
            // The first closing bracket ends the part that is kept. With an own shape of
            // "SB(1)GL(30)" and a scanned text of "GL(50)", the first five characters stay and the
            // result is "SB(1)GL(50)".
            const std::size_t close = own.find(')');
            if (close != std::string::npos)
                shared = own.substr(0, close + 1) + text;
        }
        other->SetFieldText(CComponent::ROW_LINE_SHAPE, shared, 0, transform, false);
    }
}

}  // namespace

// Table column 1 holds component 0, hence the subtraction. With no block, or with the cursor
// outside the component columns, row 0 and component 0 are passed on instead, and TestPeakModel
// does its own check for a missing block.
bool CCompList::TestCurrentCell()
{
    CVamasBlock* block = GetActiveBlock();
    if (block && m_current_column >= 1 && m_current_column < m_column_count)
        return TestPeakModel(m_current_row, m_current_column - 1);
    return TestPeakModel(0, 0);
}

// Builds a new file of fitted copies plus one results block and hands it over as a document; the
// active block itself is only read. Returns false when there is nothing to test, when the table is
// blocked or when the user declines, and the copies made so far are then discarded with their
// owner.
bool CCompList::TestPeakModel(int row, int component_index)
{
    CVamasBlock* block = GetActiveBlock();
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    const CElementLibraries libraries = GetAppElementLibraries();
    if (!block || !file || Blocked())
        return false;
    constexpr int n = kTestCopies;
    auto copies = std::make_unique<CVamasFile>();
    copies->GetExperiment() = file->GetExperiment();
    copies->CopyFileInfo(file);
    // The extra block at index n holds the results curve. The vector is sized once, before
    // references and ordinate pointers into its blocks are taken, and must not be resized while
    // they are in use.
    copies->m_blocks.resize(n + 1);
    const int kind = block->GetFitStatisticType();
    for (int i = 0; i <= n; ++i) {
        CVamasBlock& copy = copies->m_blocks[static_cast<std::size_t>(i)];
        copy.CopyFrom(*block, file->GetExperiment(), i, 0, 1, 1);
        if (i < n) {
            // The first n copies also need the processing, regions, components and annotations of
            // the active block, because each is refitted separately. The results block skips this,
            // since it holds a curve and not a spectrum.
            PropagateFrom(copy, block, {.processing = true, .regions = true, .components = true}, &libraries);
            PropagateAnnotationsFrom(copy, block);
            copy.SetFitStatisticType(kind);
        } else {
            copy.ResetCalibrationShifts();
        }
    }

    TestMode mode = ModeOfRow(row);
    bool update_all = false;
    std::string parameter = "Unknown", name = "Unknown", scan_text, prefix, suffix;
    // Without a component both limits stay 0, so the step is 0 as well and the loop refits the
    // copies with their parameters untouched.
    double lower = 0.0, upper = 0.0;
    const CComponent* component = block->GetComponent(component_index);
    if (!component && mode == TestMode::MonteCarlo)
        mode = TestMode::Area;  // no component: a uniqueness run of nothing
    if (component) {
        name = component->m_name;
        switch (mode) {
        case TestMode::MonteCarlo:
            parameter = "Sim Index";
            name = block->GetBlockIdentifier();
            break;
        case TestMode::LineShape: {
            // The chooser fills in the scan text and both ends of the interval. A false return
            // ends the test before any question is asked.
            if (!LineShapeParamScan::ChooseInterval(component->GetLineShapeText(), scan_text, lower, upper))
                return false;
            // The bracketed part of the scan text marks the number being stepped; what stands
            // around it is kept. A text of "GL([m])" splits into "GL(" and ")", so a value of 30
            // gives "GL(30)".
            prefix = scan_text.substr(0, scan_text.find('['));
            suffix = scan_text.substr(scan_text.find(']') + 1);
            parameter = scan_text;
            update_all = LineShapeParamScan::s_update_same_index != 0;
            break;
        }
        case TestMode::Area:
            // The component's own limits become the ends of the scan, so narrow limits give a
            // finely stepped curve and equal limits give the same value for each copy.
            parameter = "Area";
            lower = component->m_area_min;
            upper = component->m_area_max;
            break;
        case TestMode::Fwhm:
            parameter = "FWHM";
            lower = component->m_fwhm_min;
            upper = component->m_fwhm_max;
            break;
        case TestMode::Position:
            parameter = "Position";
            lower = component->m_position_min;
            upper = component->m_position_max;
            break;
        }
        // Names the two values that each copy stores at indices 0 and 1 further down. Keep the
        // order here in line with those calls.
        if (mode == TestMode::Area || mode == TestMode::Fwhm || mode == TestMode::Position) {
            copies->GetExperiment().SetExperimentalVariable(mode == TestMode::Position ? "Position (KE)" : parameter,
                                                            kUnitsDimensionless);
            copies->GetExperiment().AddExperimentalVariable("Figure of Merit", kUnitsDimensionless);
        }
    }
    std::string question;
    if (mode == TestMode::MonteCarlo)
        question = "No Component Parameter selected.\n\nPerform Monte Carlo for " + name + "?";
    else if (mode == TestMode::LineShape)
        question = std::string("Component Line Shape Selected.") +
                   (update_all ? "\n\n Applying Scan to ALL Components with same Comp Index."
                               : "\n\n Scan Selected Line Shape ONLY.") +
                   "\n\n Generate Scan for " + name + " " + scan_text + "?";
    else
        question = "Component Parameter Selected. \n\nGenerate Uniqueness Plot for " + name + " " + parameter + "?";
    // The question comes before the fits, as the run can be long. A No drops the prepared copies
    // and leaves the document as it was.
    if (!quant_pages::AskYesNo(question))
        return false;

    // The results block: one figure of merit per copy.
    const double step = (upper - lower) / (n - 1);
    CVamasBlock& results = copies->m_blocks[n];
    const bool monte_carlo = mode == TestMode::MonteCarlo;
    // On an irregular abscissa the scanned values go into a variable of their own.
    const bool abscissa_variable = results.HasAbscissaVariable() != 0;
    results.SetNumberOfCorrespondingVariables(abscissa_variable ? 2 : 1);
    results.InitialiseOrdinates(n);
    results.SetActiveVariableIndex(0);
    // A Monte Carlo run is plotted against the copy number, 0, 1, 2 and so on; the other modes are
    // plotted against the scanned value.
    results.SetAbscissaStart(monte_carlo ? 0.0 : lower);
    results.SetAbscissaIncrement(monte_carlo ? 1.0 : step);
    results.SetNumberOfScans(1);
    results.SetSignalCollectionTime(1.0);
    results.SetBlockIdentifier(mode == TestMode::LineShape || monte_carlo ? "Figure of Merit" : "Uniqueness Plot");
    results.SetSpeciesLabel(parameter);
    results.SetTransitionLabel(name);
    results.SetTechnique(1);
    results.SetAbscissaLabel(parameter);
    results.SetAbscissaUnits(kUnitsDimensionless);
    results.SetNumberOfExperimentalVariables(2);
    results.SetExperimentalVariableValueAt(0, monte_carlo ? 0.0 : lower);
    results.SetExperimentalVariableValueAt(1, 0.0);
    results.SetCorrespondingVariable(0, kind == 1 ? "RMS" : "Chi Square", kUnitsDimensionless);
    double* merit = nullptr;
    double* scanned = nullptr;
    int points = 0;
    // The loop writes merit[j] for j up to n - 1 without further checks, so an array of another
    // length has to stop the run here.
    if (!results.GetOrdinateArray(0, points, merit) || points != n)
        return false;
    // The second variable carries the scanned values themselves. When it is not set up, scanned
    // stays null and the loop skips that write.
    if (abscissa_variable) {
        results.SetAbscissaVariableIndex(1);
        results.SetCorrespondingVariable(1, parameter, kUnitsDimensionless);
        if (!results.GetOrdinateArray(1, points, scanned) || points != n)
            return false;
    }

    const bool envelope_noise = block->FindMonteCarloEnvelopeVariable() > 0;
    const bool irregular = file->GetExperiment().GetScanMode() == 1;
    // Starting from the component's present shape gives the first copy something to fall back on
    // if its stepped text is rejected.
    std::string last_good = component ? component->GetLineShapeText() : std::string();
    // After each copy, once two whole minutes have passed, the user may stop
    // the run; the copies left then stay unfitted.
    auto asked_at = test_clock();
    int fitted = 0;
    // Held in an optional so that the wait cursor can be ended by hand before the document is
    // opened, without another scope around the long loop.
    std::optional<qx::WaitCursor> wait(std::in_place);
    for (int j = 0; j < n; ++j) {
        CVamasBlock& copy = copies->m_blocks[static_cast<std::size_t>(j)];
        const double value = monte_carlo ? j : lower + j * step;
        CComponent* c = copy.GetComponent(component_index);
        // A fresh engine for each copy keeps processing state from one spectrum out of the next.
        CProcessing engine;
        // The data are replaced by the model envelope before noise is added, so the copies scatter
        // about the fitted model and not about the measured spectrum. The noise routine depends on
        // whether the active block has an envelope variable at an index above 0.
        if (monte_carlo) {
            if (irregular)
                engine.ReplaceByEnvelopeIrregular(&copy);
            else
                engine.ReplaceByEnvelope(&copy);
            if (envelope_noise)
                engine.AddNoiseToEnvelope(&copy);
            else
                engine.AddPoissonNoise(&copy);
            copy.UpdateOriginalData();
        } else if (mode == TestMode::LineShape && c) {
            // The %lg format keeps six significant digits, so 12.3456789 is entered as 12.3457,
            // while the copy and the results curve record the unrounded value.
            const std::string text = prefix + qx::Format("%lg", value) + suffix;
            CBlockTransform transform;
            // Up to three texts are tried in turn: the stepped one, the one the component reported
            // on rejecting it, and the last stepped one that was accepted. Only a success at the
            // first try moves last_good on.
            if (c->SetFieldText(CComponent::ROW_LINE_SHAPE, text, 0, transform, false))
                last_good = c->GetLineShapeText();
            else if (!c->SetFieldText(CComponent::ROW_LINE_SHAPE, c->m_rejected_lineshape_report, 0, transform,
                                      false)) {
                c->SetFieldText(CComponent::ROW_LINE_SHAPE, last_good, 0, transform, false);
                copy.SetBlockIdentifier("Invalid Lineshape:" + scan_text);
            }
            if (update_all)
                ShareScannedLineShape(copy, component_index, last_good);
            copy.SetSampleIdentifier(scan_text);
            // Equal limits on area, width and position leave the line shape as the one thing that
            // differs between such copies.
            if (copy.GetNumberOfComponents() == 1 && c->m_area_min == c->m_area_max &&
                c->m_fwhm_min == c->m_fwhm_max && c->m_position_min == c->m_position_max) {
                // A fixed lone component: the copy's data become the line shape itself.
                std::string step_text = irregular ? "Replace by Irregular" : "Replace";
                engine.ApplyHistoryEntry(step_text, &copy);
                copy.SetBlockIdentifier(text);
                copy.SetSpeciesLabel(scan_text);
                copy.SetTransitionLabel("");
            }
        } else if (c) {
            // The scanned parameter is fixed at the value and follows no other component.
            const int code = mode == TestMode::Area ? 3 : mode == TestMode::Fwhm ? 5 : 7;
            c->SetLinkIndex(code, -1);
            c->SetParameter(code + 1, value, value);
            c->SetParameter(code, value, 0.0);
        }
        int failing = -1;
        // Links are flattened after the parameter has been changed and before the fit, so the fit
        // works on the altered model.
        copy.FlattenComponentLinks(failing);
        // The copy is both source and target: it is refitted with its own model, in place. The
        // background, the region areas and the concentrations are then brought up to date in that
        // order.
        PropagateFrom(copy, &copy, {.fit = true, .iterate = true, .prefit = true});
        CalculateBackground(copy, 0);
        CalculateRegionAreas(copy);
        CalculateComponentConcentrations(copy);
        const double fom = FigureOfMerit(copy, kind);
        copy.SetNumberOfExperimentalVariables(2);
        copy.SetExperimentalVariableValueAt(0, value);
        copy.SetExperimentalVariableValueAt(1, fom);
        merit[j] = fom;
        if (scanned)
            scanned[j] = value;
        // Counted before the question below, so that a No keeps the copy just fitted and leaves
        // only the later ones to be cleared.
        fitted = j + 1;
        const auto now = test_clock();
        // The cast drops part minutes: 1 min 59 s counts as 1 and does not ask, while 2 min does.
        if (std::chrono::duration_cast<std::chrono::minutes>(now - asked_at).count() >= 2) {
            const std::string question =
                qx::Format("%d of %d VAMAS blocks processed.\n\n Would you like to continue analysis?", j + 1, n);
            if (!quant_pages::AskYesNo(question))
                break;
            // The clock restarts after the answer, so time spent in the message box does not count
            // towards the next question.
            asked_at = test_clock();
        }
    }
    wait.reset();
    // Copies left by a No lose their components and show -1, -1.
    for (int j = fitted; j < n; ++j) {
        CVamasBlock& copy = copies->m_blocks[static_cast<std::size_t>(j)];
        copy.ClearComponents();
        copy.SetNumberOfExperimentalVariables(2);
        copy.SetExperimentalVariableValueAt(0, -1.0);
        copy.SetExperimentalVariableValueAt(1, -1.0);
    }

    std::string title = m_context->GetDocumentTitle();
    // A dot at the very start is not taken for an extension: "Sample.vms" becomes "Sample", while
    // ".vms" keeps its whole name.
    if (const std::size_t dot = title.rfind('.'); dot != std::string::npos && dot > 0)
        title.resize(dot);
    const std::string tag = monte_carlo ? "_MonteCarlo" : "_Uniqueness";
    // A title that already holds the tag is left alone, so testing a block of
    // "Sample_MonteCarlo.vms" gives "Sample_MonteCarlo" again and not a doubled tag.
    const std::size_t found = title.find(tag);
    if (found == std::string::npos || found == 0)
        title += tag;
    // Ownership of the copies passes to the context here, so the results, merit and scanned
    // handles must not be used after this call.
    return m_context->OpenNewDocument(std::move(copies), title);
}
