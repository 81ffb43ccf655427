/*
 * Exchanges one edit control's text with m_text, as dx directs.
 */
#include "pages/display/FeedBackBox.h"

#include "platform/DataExchange.h"

void CFeedBackBox::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, m_id, m_text);
}
