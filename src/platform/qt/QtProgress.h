// A progress bar placed in a view's window, or a free-standing progress
// dialog with a text and a Cancel button: the Qt form of IProgress. The
// window goes when the object is destroyed.
#pragma once

#include "platform/DesktopServices.h"
#include "platform/qt/QtConvert.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace qx::qt {

class CQtProgress : public IProgress {
public:
    // `window` is the bar itself or the dialog holding it and `label`.
    CQtProgress(QProgressBar* bar, QWidget* window = nullptr, QLabel* label = nullptr)
        : m_bar(bar), m_window(window ? window : bar), m_label(label), m_value(bar ? bar->value() : 0)
    {
    }
    ~CQtProgress() override
    {
        if (m_window) {
            m_window->hide();
            m_window->deleteLater();
        }
    }
    void SetRange(int lower, int upper) override
    {
        if (!m_bar)
            return;
        m_bar->setRange(lower, upper);
        // A value outside the new range resets the bar, as Qt does.
        if (m_value < lower || m_value > upper)
            m_value = m_bar->value();
    }
    void SetPos(int pos) override { Show(pos); }
    void SetStep(int step) override { m_step = step; }
    void StepIt() override
    {
        if (!m_bar)
            return;
        int v = m_value + m_step;
        if (v > m_bar->maximum())
            v = m_bar->minimum() + (v - m_bar->maximum());
        Show(v);
    }
    void SetText(const std::string& text) override
    {
        if (m_label)
            m_label->setText(ToQString(text));
    }
    bool IsCancelled() const override { return m_cancelled; }
    void Cancel() { m_cancelled = true; }
    // Connections to the dialog made with this context end with the object.
    QObject* Context() { return &m_context; }

private:
    // A bar repaints at once when its value changes: a long run of small
    // steps shows at most one value a frame, and always its ends.
    void Show(int value)
    {
        if (!m_bar)
            return;
        m_value = value;
        const bool end = value <= m_bar->minimum() || value >= m_bar->maximum();
        if (!end && m_shown.isValid() && m_shown.elapsed() < kFrameMs)
            return;
        m_bar->setValue(value);
        m_shown.start();
    }

    static constexpr qint64 kFrameMs = 16;
    QObject m_context;
    QElapsedTimer m_shown;
    QPointer<QProgressBar> m_bar;
    QPointer<QWidget> m_window;
    QPointer<QLabel> m_label;
    int m_value = 0;
    int m_step = 10;
    bool m_cancelled = false;
};

}  // namespace qx::qt
