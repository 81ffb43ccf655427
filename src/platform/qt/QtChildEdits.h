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
    // How the edits look: free-standing boxes over a view, or cell editors
    // over a table, which are one line high whatever their style (Enter still
    // reaches the model), frameless and filled, their text centred vertically,
    // as the editors of Qt's item views are.
    enum class Kind { Boxes, CellEditors };

    // `to_parent` maps the model's client pixels to the parent widget's.
    CQtChildEdits(QWidget* parent, std::function<QPoint(CPoint)> to_parent, Kind kind = Kind::Boxes);
    ~CQtChildEdits() override;

    void Changed(CChildEdit& edit);
    void Destroyed(CChildEdit& edit);
    // The models are going away: drop every widget.
    void Clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shown {
        QPointer<QWidget> widget;
        // The model's selection when it was last given to the widget: the
        // user's own caret and selection stay until the model sets another.
        int sel_start = -1;
        int sel_end = -1;
    };
    QWidget* Make(CChildEdit& edit);
    CChildEdit* ModelOf(QObject* widget) const;

    QPointer<QWidget> m_parent;
    std::function<QPoint(CPoint)> m_to_parent;
    Kind m_kind;
    std::map<CChildEdit*, Shown> m_edits;
    bool m_syncing = false;
};

}  // namespace qx::qt
