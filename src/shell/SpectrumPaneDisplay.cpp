/*
 * Runs the display dialogs for the spectrum pane and answers the display pages that act on it.
 * Each command copies the current settings into a dialog or sheet, lets the user edit them and
 * then brings the tiles up to date by laying them out and repainting. The pages reach the same
 * tiles through the target functions further down, so a command that opens them registers this
 * pane as the target first. Settings objects, the active tile and the main frame can be absent,
 * and the commands then skip the work that needs them.
 */
#include "shell/SpectrumPane.h"

#include "settings/DisplaySettings.h"
#include "settings/ReportSettings.h"
#include "commands/CommandIds.h"
#include "shell/MainFrame.h"
#include "browser/BrowserView.h"
#include "pages/display/ClipboardImageSize.h"
#include "pages/display/FootnoteDlg.h"
#include "pages/display/TileDisplayPropSh.h"
#include "pages/display/TileFormatPropSh.h"
#include "pages/display/VerticalTextCompensation.h"
#include "platform/FrameWnd.h"
#include "platform/MainWindow.h"
#include "tiles/TileDisplay.h"
#include "vamas/ImageLines.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

namespace {
// "Use Image Size" (OK) takes the dialog's program-wide size for clipboard pictures.
bool ChooseClipboardImageSize(const std::string& display_text, const std::string& scale_text)
{
    // The dialog works on its own static size, so the view's size is loaded before it opens and
    // copied back only on OK. Cancel leaves the view's size untouched.
    CClipboardImageSize::m_image_width = CQuorXPSView::ClipboardImageWidth;
    CClipboardImageSize::m_image_height = CQuorXPSView::ClipboardImageHeight;
    CClipboardImageSize dialog;
    dialog.m_display_text = display_text;
    dialog.m_scale_text = scale_text;
    if (dialog.DoModal() != qx::IDOK)
        return false;
    CQuorXPSView::ClipboardImageWidth = CClipboardImageSize::m_image_width;
    CQuorXPSView::ClipboardImageHeight = CClipboardImageSize::m_image_height;
    return true;
}
}  // namespace

void CSpectrumPane::AddDisplayCommands()
{
    // Both hooks are filled only while empty, so a handler set earlier is kept when another pane
    // is constructed.
    if (!ChooseImageSize)
        ChooseImageSize = ChooseClipboardImageSize;
    if (!ChoosePropagation)
        ChoosePropagation = RunBrowserOperations;
    // The handlers capture this pane by pointer and must not run after it is destroyed.
    AddCommand(cmd::kTileDisplay, [this] { EditTileDisplayParameters(); });
    AddCommand(cmd::kPageTileFormat, [this] { EditPageTileFormat(); });
    AddCommand(cmd::kPrintFootnote, [this] { EditPrintFootnote(); });
    AddCommand(cmd::kVerticalText, [this] { EditVerticalTextCompensation(); });
}

void CSpectrumPane::EditTileDisplayParameters()
{
    CVamasFile* file = m_link.GetVamasFile();
    CTileDisplay* tile = CQuorXPSView::GetActiveTile();
    if (!file || !tile)
        return;
    // The sheet's pages work through the registered target, so this must be done before the sheet
    // opens.
    BecomeDisplayTarget();
    std::string title = tile->m_heading_text;
    CVamasBlock* block = nullptr;
    // The block's annotation replaces the tile heading as the title only when there is an active
    // block and it has one.
    if (GetActiveBlock(block) && block) {
        std::string annotation;
        if (block->GetTitleAnnotation(annotation))
            title = annotation;
    }
    CTileDisplayPropSh sheet;
    sheet.EditTile(*tile, title);
    // After OK or Cancel alike. The sheet may have re-laid out the page: look
    // the tile up again. The ranges stay as the axis pages left them.
    tile = CQuorXPSView::GetActiveTile();
    if (!tile)
        return;
    RefreshDisplaySwitch();
    StoreTileTitle(m_active_tile);
    tile->UpdateHeader(file);
    // The first tile is the model for the comment setting, so it is not matched with itself.
    if (!m_tiles.empty() && tile != &m_tiles.front())
        tile->MatchFirstTileComment(m_tiles.front());
    if (CDisplaySettings* settings = GetDisplaySettings())
        settings->m_default_font_colour = tile->m_data_area_colour;
    // Layout and ranges need a device context; without one this step is skipped and the rest still
    // runs.
    if (auto dc = GetClientDC()) {
        OnPrepareDC(*dc, nullptr);
        tile->CalcLayout(dc.get(), file);
        tile->CalcRanges(m_active_tile, dc.get(), file, 0);
    }
    tile->ReleaseImageCache();
    RelayoutTiles();
    Invalidate();
    if (qx::CFrameWnd* frame = GetParentFrame())
        if (auto* main = dynamic_cast<CMainFrame*>(frame->GetMainWindow()))
            main->RefreshAnnotationSheet();
}

void CSpectrumPane::EditPageTileFormat()
{
    BecomeDisplayTarget();
    const int preset = CTileFormatPropSh::EditPresets(m_formats, m_format_index);
    // A negative result means no preset was chosen, and the page keeps its format.
    if (preset >= 0)
        UsePageFormat(preset);
}

void CSpectrumPane::UsePageFormat(int index)
{
    UseTileFormat(index);
}

void CSpectrumPane::EditPrintFootnote()
{
    CReportSettings* settings = GetReportSettings();
    if (!settings)
        return;
    CFootnoteDlg dialog;
    dialog.m_footnote = settings->m_print_footnote;
    // The setting is stored as "off" while the dialog asks for "on", so it is inverted both ways:
    // off = true shows 0, and a 0 from the dialog stores off = true.
    dialog.m_print_file_name = settings->m_print_file_name_off ? 0 : 1;
    if (dialog.DoModal() != qx::IDOK)
        return;
    settings->SetPrintFootnote(dialog.m_footnote);
    settings->m_print_file_name_off = dialog.m_print_file_name == 0;
}

void CSpectrumPane::EditVerticalTextCompensation()
{
    CDisplaySettings* settings = GetDisplaySettings();
    if (!settings)
        return;
    CVerticalTextCompensation dialog;
    dialog.m_printer = settings->m_hp_text_compensation ? 1 : 0;
    dialog.m_emf_files = settings->m_emf_text_compensation ? 1 : 0;
    // The switch is 0 for English units and 1 otherwise.
    dialog.m_font_size_switch = settings->m_english_units ? 0 : 1;
    if (dialog.DoModal() != qx::IDOK)
        return;
    settings->m_hp_text_compensation = dialog.m_printer != 0;
    settings->m_emf_text_compensation = dialog.m_emf_files != 0;
    const bool english = dialog.m_font_size_switch == 0;
    // The two compensation flags are already stored here; only a change of units needs the new
    // layout below.
    if (english == settings->m_english_units)
        return;
    // The tiles are placed in the new drawing units.
    settings->m_english_units = english;
    // The count is unchanged; it is set again so that the pages are set up in the new units before
    // the tiles are laid out.
    SetPageCount(m_page_count);
    RelayoutTiles();
    Invalidate();
}

std::vector<CTileDisplay*> CSpectrumPane::GetPageTiles()
{
    std::vector<CTileDisplay*> tiles;
    // The pointers lead into the pane's own tiles, not to copies. Callers must fetch them again
    // after anything that may rebuild the tiles.
    for (CTileDisplay& tile : m_tiles)
        tiles.push_back(&tile);
    return tiles;
}

int CSpectrumPane::GetActiveTileBlockCount() const
{
    std::vector<int> blocks;
    return GetActiveTileBlockIndices(blocks) ? static_cast<int>(blocks.size()) : 0;
}

int CSpectrumPane::GetScanMode() const
{
    // -1 is the answer when the base view reports no scan mode.
    int mode = -1;
    return CQuorXPSView::GetScanMode(mode) ? mode : -1;
}

int CSpectrumPane::GetActiveTileImageLutColours(qx::COLORREF* colours, int count) const
{
    CVamasBlock* block = nullptr;
    // The call may succeed and still leave the block null, so both are tested; without a block no
    // colours are reported.
    return GetActiveBlock(block) && block ? image_lines::LutColours(*block, colours, count) : 0;
}

void CSpectrumPane::TilesChanged()
{
    RelayoutTiles();
    RefreshAllTiles();
    Invalidate();
}

void CSpectrumPane::SetDefaultTileDisplay(const CTileDisplay& tile)
{
    CQuorXPSView::SetDefaultTileDisplay(tile, false);
}

void CSpectrumPane::DisplayDefaultsRestored()
{
    // Browsers of every window reload their colours before this document's views are updated, so
    // that the update finds the restored values.
    for (CBrowserView* browser : CBrowserView::AllBrowserViews())
        browser->LoadSelectionColours();
    m_link.UpdateAllViews();
}

void CSpectrumPane::ApplyTileFormatPages(CTileFormatPropSh& sheet)
{
    // The edited presets must be in m_formats before one of them is applied by its index.
    sheet.ReadPages(m_formats);
    UsePageFormat(sheet.GetLastActivePreset());
}

void CSpectrumPane::RefreshQuantificationSheet()
{
    if (qx::CFrameWnd* frame = GetParentFrame())
        if (auto* main = dynamic_cast<CMainFrame*>(frame->GetMainWindow()))
            main->ViewSheets().SelectQuantificationRows(-1, -1, false);
}
