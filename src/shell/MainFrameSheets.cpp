/*
 * Registers the quantification commands and runs the life of the single quantification sheet. A
 * closing sheet moves from m_quantify to m_closed_quantify and is deleted by a posted call, while
 * CloseSheets deletes both kinds directly. A refresh of the sheet is passed on to its report page,
 * the data editor and the dynamic SIMS sheet.
 */
#include "shell/MainFrame.h"

#include "settings/QuantSettings.h"
#include "commands/CommandIds.h"
#include "pages/dataops/DataEditor.h"
#include "pages/quant/QuantifyDlg.h"
#include "platform/DesktopServices.h"
#include "view/QuorXPSView.h"

void CMainFrame::AddSheetCommands()
{
    AddCommand(cmd::kQuantify, [this] { OpenQuantificationSheet(); });
    AddCommand(cmd::kWideQuantify, [this] {
        // The setting is written before the sheet opens; without settings the sheet opens all the
        // same.
        if (CQuantSettings* settings = GetQuantSettings())
            settings->m_use_quant_windows = true;
        OpenQuantificationSheet();
    });
    AddCommand(cmd::kNarrowQuantify, [this] {
        if (CQuantSettings* settings = GetQuantSettings())
            settings->m_use_quant_windows = false;
        OpenQuantificationSheet();
    });
    AddCommand(cmd::kCreatePeakModel, [this] {
        // A raised sheet also returns 0, so only a failed creation stops the command.
        if (OpenQuantificationSheet() != 0)
            return;
        if (CQuorXPSView* view = ActiveQuorXPSView()) {
            view->ApplyShortcutDisplay(13);
            UpdateQuantificationSheet();
        }
    });
}

int CMainFrame::OpenQuantificationSheet()
{
    if (m_quantify) {
        m_quantify->BringToTop();
        return 0;
    }
    m_quantify = std::make_unique<CQuantifyDlg>(&m_quant_link, CQuantifyDlg::ProvidedPages{NewDataEditorPage(), NewReportSpecPage(), NewRptReportPage()});
    m_quantify->m_show_buttons = false;
    m_quantify->m_minimize_box = true;
    CQuantifyDlg* sheet = m_quantify.get();
    // The sheet's own window code is still running when it reports closing:
    // it is deleted after that has returned.
    m_quantify->on_closed = [this, sheet] {
        // A report from a sheet that is no longer the current one is ignored.
        if (m_quantify.get() != sheet)
            return;
        m_closed_quantify.push_back(std::move(m_quantify));
        qx::Desktop().Post([this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock())
                m_closed_quantify.clear();
        });
    };
    if (!m_quantify->Create()) {
        m_quantify.reset();
        return -1;
    }
    return 0;
}

void CMainFrame::UpdateQuantificationSheet()
{
    // With no quantification sheet nothing further is refreshed, the dynamic SIMS sheet included.
    if (!m_quantify)
        return;
    m_quantify->UpdateFromActiveBlock();
    RefreshReportSpecPage();
    if (m_data_editor)
        m_data_editor->RefreshList();
    UpdateDynamicSIMSSheet();
}

void CMainFrame::CloseSheets()
{
    if (m_quantify) {
        // Without its handler the sheet stays in m_quantify until the reset below deletes it.
        m_quantify->on_closed = nullptr;
        m_quantify->DestroyWindow();
        m_quantify.reset();
    }
    m_closed_quantify.clear();
}
