// The annotation sheet of the main frame: opened by "Annotation ..." of the
// Options menu (F9), at most one, deleted once its window has closed.
#include "shell/MainFrame.h"

#include "annotations/Annotate.h"
#include "commands/CommandIds.h"
#include "pages/annotations/AnnotationPrSh.h"
#include "platform/FrameWnd.h"
#include "platform/DesktopServices.h"

void CMainFrame::AddAnnotationCommands()
{
    AddCommand(cmd::kAnnotation, [this] { OpenAnnotationSheet(); });
    CAnnotate::SetQuantTableSource(&m_annotation_link);
}

int CMainFrame::OpenAnnotationSheet()
{
    if (m_annotation_sheet) {
        m_annotation_sheet->BringToTop();
        return 0;
    }
    m_annotation_sheet = std::make_unique<CAnnotationPrSh>(&m_annotation_link);
    CAnnotationPrSh* sheet = m_annotation_sheet.get();
    // The sheet's own window code is still running when it reports closing:
    // it is deleted after that has returned.
    m_annotation_sheet->on_closed = [this, sheet] {
        if (m_annotation_sheet.get() != sheet)
            return;
        m_closed_annotation_sheets.push_back(std::move(m_annotation_sheet));
        // The spectrum pane it held square takes the split ratio again.
        if (qx::CFrameWnd* frame = GetActiveFrame())
            frame->RecalcLayout();
        qx::Desktop().Post([this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock())
                m_closed_annotation_sheets.clear();
        });
    };
    if (!m_annotation_sheet->Create()) {
        m_annotation_sheet.reset();
        return -1;
    }
    return 0;
}

void CMainFrame::RefreshAnnotationSheet()
{
    if (m_annotation_sheet)
        m_annotation_sheet->RefreshFromActiveBlock();
}

void CMainFrame::CloseAnnotationSheet()
{
    if (m_annotation_sheet) {
        m_annotation_sheet->on_closed = nullptr;
        m_annotation_sheet->DestroyWindow();
        m_annotation_sheet.reset();
    }
    m_closed_annotation_sheets.clear();
}
