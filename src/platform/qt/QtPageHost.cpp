/*
 * Passes a property page's host calls on to one control set, which builds the page's widgets in
 * the container once, at construction.
 */
#include "platform/qt/QtPageHost.h"

#include "platform/Dialog.h"
#include "platform/qt/QtControlSet.h"

#include <QWidget>

namespace qx::qt {

CQtPageHost::CQtPageHost(CDialog& page, QWidget* container)
    : m_controls(std::make_unique<CQtControlSet>(page, container))
{
    m_size = m_controls->Build();
    // An invalid size leaves the container's own minimum as it was.
    if (m_size.isValid())
        container->setMinimumSize(m_size);
}

CQtPageHost::~CQtPageHost()
{
    m_controls->Detach();
}

void CQtPageHost::ControlChanged(int id)
{
    m_controls->Update(id);
}

std::vector<QWidget*> CQtPageHost::TabStops() const
{
    return m_controls->TabStops();
}

void CQtPageHost::SetFocus(int id)
{
    m_controls->Focus(id);
}

}  // namespace qx::qt
