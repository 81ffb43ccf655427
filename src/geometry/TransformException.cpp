/*
 * Shows the exception's text to the user, or an empty message without one.
 */
#include "geometry/TransformException.h"

#include "platform/DesktopServices.h"

void CTransformException::ReportError() const
{
    qx::Desktop().Message(m_message != nullptr ? m_message : "");
}
