// The widgets of the child edits of a view or a list control: a line or
// multi-line edit per CChildEdit over the parent widget, kept in step with
// the model; typing, keys and focus loss go back to the model.
#pragma once

#include "platform/ChildEdit.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

namespace qx::qt {

class CQtChildEdits : public QObject {
public:
    // `to_parent` maps the model's client pixels to the parent widget's.
    CQtChildEdits(QWidget* parent, std::function<QPoint(CPoint)> to_parent);
    ~CQtChildEdits() override;

    void Changed(CChildEdit& edit);
    void Destroyed(CChildEdit& edit);
    // The models are going away: drop every widget.
    void Clear();
    QWidget* Widget(const CChildEdit& edit) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CChildEdit* ModelOf(QObject* widget) const;

    QPointer<QWidget> m_parent;
    std::function<QPoint(CPoint)> m_to_parent;
    std::map<CChildEdit*, QPointer<QWidget>> m_edits;
    bool m_syncing = false;
};

}  // namespace qx::qt
