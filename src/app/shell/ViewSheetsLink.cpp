#include "app/shell/ViewSheetsLink.h"

#include "app/shell/MainFrame.h"

bool CViewSheetsLink::TakeDifferentDocumentActivated()
{
    const bool changed = m_frame.m_document_changed != 0;
    m_frame.m_document_changed = 0;
    return changed;
}
