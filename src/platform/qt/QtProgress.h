// A progress bar placed in a view's window (or free-standing): the Qt form
// of IProgress. The bar goes when the object is destroyed.
#pragma once

#include "platform/DesktopServices.h"

#include <QPointer>
#include <QProgressBar>

namespace qx::qt {

class CQtProgress : public IProgress {
public:
    explicit CQtProgress(QProgressBar* bar) : m_bar(bar) {}
    ~CQtProgress() override
    {
        if (m_bar)
            m_bar->deleteLater();
    }
    void SetRange(int lower, int upper) override
    {
        if (m_bar)
            m_bar->setRange(lower, upper);
    }
    void SetPos(int pos) override
    {
        if (m_bar)
            m_bar->setValue(pos);
    }
    void SetStep(int step) override { m_step = step; }
    void StepIt() override
    {
        if (!m_bar)
            return;
        int v = m_bar->value() + m_step;
        if (v > m_bar->maximum())
            v = m_bar->minimum() + (v - m_bar->maximum());
        m_bar->setValue(v);
    }

private:
    QPointer<QProgressBar> m_bar;
    int m_step = 10;
};

}  // namespace qx::qt
