// The main frame's "Image Processing" sheet: opened by the Options menu's
// "Image Processing ..." command, restored and raised when it is open; the
// view's read-outs reach its "Colour Scales" page.
#include "shell/MainFrame.h"

#include "commands/CommandIds.h"
#include "images/ui/ImagePhSheet.h"
#include "platform/DesktopServices.h"

void CMainFrame::AddImageCommands()
{
    AddCommand(cmd::kImageProcessing, [this] { OpenImageProcessingSheet(); });
}

int CMainFrame::OpenImageProcessingSheet()
{
    if (m_image_sheet) {
        m_image_sheet->BringToTop();
        return 0;
    }
    m_image_sheet = std::make_unique<CImagePhSheet>(&m_image_link);
    CImagePhSheet* sheet = m_image_sheet.get();
    // The sheet's own window code is still running when it reports closing:
    // it is deleted after that has returned.
    m_image_sheet->on_closed = [this, sheet] {
        if (m_image_sheet.get() != sheet)
            return;
        m_closed_image_sheets.push_back(std::move(m_image_sheet));
        qx::Desktop().Post([this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock())
                m_closed_image_sheets.clear();
        });
    };
    if (!m_image_sheet->Create()) {
        m_image_sheet.reset();
        return -1;
    }
    return 0;
}

void CMainFrame::UpdateImageProcessingSheet(const std::string& text, double x, double y)
{
    if (!m_image_sheet)
        return;
    m_image_sheet->UpdateColourScalesPage(text, x, y);
    if (text.empty())
        m_image_sheet->UpdateVamasInfoPage();
}

void CMainFrame::CloseImageSheet()
{
    if (m_image_sheet) {
        m_image_sheet->on_closed = nullptr;
        m_image_sheet->DestroyWindow();
        m_image_sheet.reset();
    }
    m_closed_image_sheets.clear();
}
