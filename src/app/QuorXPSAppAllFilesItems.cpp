// Operations on all open files over the blocks' contents: copying one
// property of regions or components to the selection, expressions over each
// file's selection, and the number pairs of a source label.
#include "app/QuorXPSApp.h"
#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "sims/BlockDynamicSims.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cmath>

namespace {
// One evaluator serves all callers: the local static is built on the first call, and both the
// setter and the evaluation reach it through this reference. Until one is set it is empty, and the
// evaluation then answers ERROR.
CQuorXPSApp::DocumentExpressionEvaluator& ExpressionEvaluator()
{
    static CQuorXPSApp::DocumentExpressionEvaluator evaluator;
    return evaluator;
}

// Handles one pair of regions and leaves recalculation to CopyProperty, so a new code that changes
// limits, widths or factors must be listed there as well.
void CopyRegionItem(const CQuantRegion& from, CQuantRegion& to, int code)
{
    switch (code) {
    case 3:
        to.SetName(from.GetName());
        break;
    case 4:
        // Both factors travel together, so the target does not keep an uncorrected value that
        // belonged to its former RSF.
        to.SetParameter(CQuantRegion::PARAM_RSF, from.GetRSF());
        to.SetUncorrectedRSF(from.GetUncorrectedRSF());
        break;
    case 7:
        to.SetTag(from.GetTag());
        break;
    case 16:
        to.SetParameter(CQuantRegion::PARAM_START, from.GetStart());
        to.SetParameter(CQuantRegion::PARAM_END, from.GetEnd());
        break;
    case 17:
        to.SetAverageWidth(from.GetAverageWidth());
        break;
    default:
        break;
    }
}

// Counterpart of CopyRegionItem for components; a code without a case here leaves the component as
// it was.
void CopyComponentItem(const CComponent& from, CComponent& to, int code)
{
    switch (code) {
    case 2:
        to.SetName(from.GetName());
        break;
    case 5:
        to.SetTag(from.GetTag());
        break;
    case 6:
        to.SetParameter(CComponent::PARAM_RSF, from.GetRsf(), 0.0);
        to.SetUncorrectedRsf(from.GetUncorrectedRsf());
        break;
    case 14:
        to.SetCompIndex(from.GetCompIndex());
        break;
    default:
        break;
    }
}

// Applies `code` to one target; true when the target took the property.
bool CopyProperty(const CVamasBlock& source, CVamasBlock& target, int code)
{
    // A selected source already holds its own properties; code 15 reverses
    // it like any other target.
    if (&source == &target && code != 15)
        return code == 2 || code == 3 || code == 4 || code == 5 || code == 6 || code == 7 || code == 9 ||
               code == 10 || code == 11 || code == 14 || code == 16 || code == 17;
    switch (code) {
    case 3: case 4: case 7: case 16: case 17: {
        const int n = source.GetNumberOfRegions();
        // Regions are paired by index, so a differing count refuses the target before anything is
        // written. Two blocks without regions pass: nothing is copied, yet the target counts as
        // taken.
        if (target.GetNumberOfRegions() != n)
            return false;
        for (int r = 0; r < n; ++r)
            CopyRegionItem(*source.GetRegion(r), *target.GetRegion(r), code);
        // New limits or a new averaging width change the background, so it is redone before the
        // areas. A new RSF (code 4) needs just the areas; a name or tag needs neither.
        if (code == 16 || code == 17)
            CalculateBackground(target);
        if (code == 4 || code == 16 || code == 17)
            CalculateRegionAreas(target);
        return true;
    }
    case 2: case 5: case 6: case 14: {
        const int n = source.GetNumberOfComponents();
        if (target.GetNumberOfComponents() != n)
            return false;
        for (int c = 0; c < n; ++c)
            CopyComponentItem(*source.GetComponent(c), *target.GetComponent(c), code);
        // Of the component codes, the RSF alone enters the concentrations.
        if (code == 6)
            CalculateComponentConcentrations(target);
        return true;
    }
    case 15: {
        // The component of smallest absolute area, the first of equals.
        if (target.GetNumberOfComponents() != source.GetNumberOfComponents() || target.GetNumberOfComponents() == 0)
            return false;
        // The strict comparison keeps the earlier of two equals: with areas -2, 5 and 2 the index
        // stays 0, and the first component is negated. The source gives nothing but its component
        // count here.
        int smallest = 0;
        for (int c = 1; c < target.GetNumberOfComponents(); ++c)
            if (std::fabs(target.GetComponent(c)->GetArea()) < std::fabs(target.GetComponent(smallest)->GetArea()))
                smallest = c;
        target.GetComponent(smallest)->NegateArea();
        return true;
    }
    case 9:
        CopyRsfVariableFrom(target, &source);
        return true;
    case 10:
        // Code 10 is code 9 with a condition: the target must match the source before it takes the
        // RSF variable.
        if (!target.Matches(&source, 0))
            return false;
        CopyRsfVariableFrom(target, &source);
        return true;
    case 11:
        CopyDSimsVariableFrom(target, 5, &source);
        return true;
    default:
        return false;
    }
}
}  // namespace

int CQuorXPSApp::CopyItemPropertyToSelection(const CVamasBlock* source, int code)
{
    IOpenBrowsers* open = m_open_browsers;
    // The source may itself be among the selected blocks; CopyProperty deals with that case, and
    // it still counts as taken.
    if (source == nullptr || CountSelectedBlocks() < 1)
        return 0;
    int taken = 0;
    for (int i = 0; i < open->BrowserCount(); ++i) {
        const int document = open->BrowserDocument(i);
        CVamasFile* file = open->DocumentFile(document);
        if (file == nullptr)
            continue;
        bool changed = false;
        for (int b : open->SelectedBlocks(i)) {
            CVamasBlock* target = file->GetBlock(b);
            if (target != nullptr && CopyProperty(*source, *target, code)) {
                changed = true;
                ++taken;
            }
        }
        // Marking and repainting wait until the window's whole selection is done, so they happen
        // once per window, and a window whose targets all refused is left alone.
        if (changed) {
            open->SetDocumentModified(document);
            if (open->HasSpectrumView(i))
                open->RepaintSpectrumView(i);
        }
    }
    return taken;
}

void CQuorXPSApp::SetDocumentExpressionEvaluator(DocumentExpressionEvaluator evaluator)
{
    ExpressionEvaluator() = std::move(evaluator);
}

void CQuorXPSApp::EvaluateExpressionAllFiles(int action, CVamasFile* target, const std::string& expression,
                                             std::vector<std::string>& results)
{
    results.clear();
    IOpenBrowsers* open = m_open_browsers;
    if (open == nullptr || !open->HasVamasTemplate())
        return;
    int next_block = 0;
    for (int i = 0; i < open->BrowserCount(); ++i) {
        // Skipped windows add no entry, so a position in the results is not a browser index: if
        // the first of three windows has no selection, the second one's answer is at 0.
        if (!open->HasSpectrumView(i) || open->GetActiveBlock(i) == nullptr || open->SelectedBlocks(i).empty())
            continue;
        const int document = open->BrowserDocument(i);
        if (action == 8) {
            const std::string title = open->DocumentTitle(document);
            results.push_back(title.empty() ? std::string("No File") : title);
        } else if (action == 13) {
            const DocumentExpressionEvaluator& evaluate = ExpressionEvaluator();
            CVamasFile* file = open->DocumentFile(document);
            // The tests run left to right, so neither an empty evaluator nor a null file is used;
            // both give ERROR. An action other than 8 or 13 adds nothing.
            const bool ok = evaluate && file != nullptr && evaluate(file, expression, target, next_block);
            results.push_back(ok ? "OK" : "ERROR");
        }
    }
}
