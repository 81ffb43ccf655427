/*
 * Hosts the four image processing pages and carries out several of their commands. The pages share
 * one IImageContext pointer, through which the commands reach the active tile, file and selection.
 * Commands that change blocks in place then mark the document modified, while the calculator opens
 * its result as a new document. Calculator text passes through a small macro expansion before it
 * is evaluated.
 */
#include "images/ui/ImagePhSheet.h"

#include "app/AppReferenceBlock.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "settings/DisplaySettings.h"
#include "calculator/ops/BlockCalculator.h"
#include "images/ImageFrame.h"
#include "images/ui/ImageContext.h"
#include "pages/calculator/CalcExpression.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "tiles/TileDisplay.h"
#include "vamas/VamasBlock.h"

#include <vector>

CImagePhSheet::CImagePhSheet(IImageContext* context)
    : CPropertySheet("Image Processing"),
      m_context(context),
      m_processing(context),
      m_scales(context),
      m_quantification(context),
      m_vamas_info(context)
{
    AddPage(m_processing);
    AddPage(m_scales);
    AddPage(m_quantification);
    AddPage(m_vamas_info);
    m_show_buttons = false;
    m_minimize_box = true;
}

void CImagePhSheet::OnInitDialog()
{
    // A font size outside 1 to 200, or absent settings, leaves m_grow_pixels as it was.
    const CDisplaySettings* settings = GetDisplaySettings();
    const int n = settings ? settings->m_dialog_font_size : 0;
    if (n >= 1 && n <= 200)
        m_grow_pixels = n;
}

void CImagePhSheet::OnClose()
{
    if (on_closed)
        on_closed();
    if (m_context)
        m_context->InvalidateView(true);
    CPropertySheet::OnClose();
}

void CImagePhSheet::UpdateColourScalesPage(const std::string& text, double x, double y)
{
    // Updates are ignored while the page has no window.
    if (m_scales.HasWindow())
        m_scales.UpdateFromActiveTile(text, x, y);
}

void CImagePhSheet::UpdateVamasInfoPage()
{
    m_vamas_info.RefreshFieldOfView();
}

bool CImagePhSheet::SetTileMaskScale(IImageContext* context)
{
    // The tile's settings are read, changed in one field and written back whole, so the other
    // settings survive.
    CTileDisplay tile;
    if (!context || !context->GetActiveTileDisplay(tile))
        return false;
    tile.m_colour_scale_type = 7;
    return context->SetActiveTileDisplay(tile);
}

int CImagePhSheet::ExpandExpressionDefinitions(std::string& text)
{
    // Lines end at "\r"; a "\r" at the start of the rest ends the cutting.
    std::vector<std::string> lines;
    // A line holding just a tag defines it, and the next line is its value. "<a>", "1+2", "<a>*3"
    // becomes "(1+2)*3"; the brackets keep the value together inside the larger expression.
    std::string rest = text;
    for (;;) {
        const std::size_t cr = rest.find('\r');
        if (cr == std::string::npos || cr == 0)
            break;
        lines.push_back(rest.substr(0, cr));
        rest = rest.substr(cr + 1);
    }
    lines.push_back(rest);
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        const std::string trimmed = qx::Trim(line);
        if (!trimmed.empty())
            kept.push_back(trimmed);
    }
    // With nothing but blank lines the text is left untouched, and the caller goes on with its own
    // copy.
    if (kept.empty())
        return 0;
    const std::size_t n = kept.size();
    // The loop stops before the last line, so that line is never taken as a definition or removed
    // as a comment.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        std::string& line = kept[i];
        if (qx::StartsWith(line, "//")) {
            line.clear();
            continue;
        }
        if (!qx::StartsWith(line, "<"))
            continue;
        const std::size_t close = line.find('>');
        if (close != std::string::npos && close == line.size() - 1) {
            const std::string& tag = line;
            const std::string replacement = "(" + kept[i + 1] + ")";
            // Substitution starts after the value line and covers later definitions too, so a
            // value may use tags defined above it: with "<a>" as 2, a later "<b>" as "<a>+1"
            // becomes "(2)+1".
            for (std::size_t j = i + 2; j < n; ++j) {
                std::string& target = kept[j];
                std::size_t at = 0;
                for (int count = 0; count < 1000; ++count) {
                    at = target.find(tag, at);
                    if (at == std::string::npos)
                        break;
                    // The length is checked before replacing; a line that would grow past the
                    // limit keeps its remaining tags.
                    if (target.size() - tag.size() + replacement.size() > kMaxExpandedLine)
                        break;
                    target.replace(at, tag.size(), replacement);
                    // The search resumes after the inserted text, so a value containing its own
                    // tag is not expanded again.
                    at += replacement.size();
                }
            }
        }
        // The definition and its value are blanked rather than erased, which keeps the indices of
        // the remaining lines valid.
        kept[i].clear();
        kept[i + 1].clear();
    }
    text.clear();
    for (const std::string& line : kept)
        if (!line.empty())
            text += line + "\r";
    return 1;
}

bool CImagePhSheet::ResetSelectedBlocks(IImageContext* context)
{
    CVamasFile* file = context && context->HasBrowser() ? context->GetCurrentFile() : nullptr;
    if (!file)
        return false;
    const std::vector<int> selected = context->GetSelectedBlocks();
    if (selected.empty())
        return false;
    for (int index : selected) {
        CVamasBlock* block = file->GetBlock(index);
        if (!block)
            continue;
        // The data is restored first, since the background and region areas below are recalculated
        // from it. Clearing the history keeps it in step with the restored values.
        block->RestoreOriginalData();
        block->UpdateTransmissionVariableIndex();
        block->SetCalibrationShift(0.0, 1, 1, 0);
        block->ClearProcessingHistory();
        CalculateBackground(*block);
        CalculateRegionAreas(*block);
    }
    context->SetDocumentModified();
    context->UpdateProcessingSheet();
    context->RescaleAllTiles();
    return true;
}

void CImagePhSheet::RunImageCalculator(IImageContext* context, std::string& text)
{
    images::CImageSource source;
    if (!context || !context->GetImageSource(source) || !source.file)
        return;
    CCalcExpression dialog;
    dialog.m_caption = "Image Calculator";
    dialog.m_expression_text = text;
    const int answer = dialog.DoModal();
    // The text is handed back before the answer is tested, so edits survive a cancelled dialog.
    text = dialog.m_expression_text;
    if (answer != qx::IDOK || text.empty())
        return;
    // Expansion works on a copy, so the caller's text keeps its definitions for the next run.
    std::string expanded = text;
    if (!ExpandExpressionDefinitions(expanded))
        expanded = text;
    CBlockCalculator calculator(GetAppReferenceBlock());
    CNewFileResult result = calculator.CalculateImageExpression(*source.file, expanded);
    // A failure to open the document leads to the same error message as a failed calculation.
    if (result && source.documents && source.documents->OpenNewDocument(std::move(result.file), result.name))
        return;
    if (qx::HasDesktop())
        qx::Desktop().MessageBox(calculator.GetErrorText(), qx::kProgramName, qx::MsgButtons::Ok,
                                 qx::MsgIcon::Error);
}

void CImagePhSheet::RecordInPlaceChange(IImageContext* context, const std::vector<int>& blocks)
{
    if (!context)
        return;
    context->KeepShownValuesOnSave(blocks);
    context->SetDocumentModified();
}

void CImagePhSheet::ShowMessage(const std::string& text)
{
    // Empty text means there is nothing to report, so callers can pass on an optional message
    // without testing it.
    if (!text.empty() && qx::HasDesktop())
        qx::Desktop().MessageBox(text, qx::kProgramName, qx::MsgButtons::Ok, qx::MsgIcon::Warning);
}
