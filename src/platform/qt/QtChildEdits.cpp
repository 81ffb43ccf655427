#include "platform/qt/QtChildEdits.h"

#include "platform/qt/QtConvert.h"
#include "platform/qt/QtKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qx::qt {

CQtChildEdits::CQtChildEdits(QWidget* parent, std::function<QPoint(CPoint)> to_parent)
    : m_parent(parent), m_to_parent(std::move(to_parent))
{
}

CQtChildEdits::~CQtChildEdits()
{
    Clear();
}

void CQtChildEdits::Clear()
{
    for (auto& [edit, widget] : m_edits)
        if (widget) {
            widget->removeEventFilter(this);
            widget->hide();
            widget->deleteLater();
        }
    m_edits.clear();
}

QWidget* CQtChildEdits::Widget(const CChildEdit& edit) const
{
    auto it = m_edits.find(const_cast<CChildEdit*>(&edit));
    return it == m_edits.end() ? nullptr : it->second.data();
}

CChildEdit* CQtChildEdits::ModelOf(QObject* widget) const
{
    for (const auto& [edit, w] : m_edits)
        if (w == widget)
            return edit;
    return nullptr;
}

void CQtChildEdits::Changed(CChildEdit& edit)
{
    if (!m_parent)
        return;
    QPointer<QWidget>& slot = m_edits[&edit];
    CChildEdit* model = &edit;
    if (!slot) {
        if (edit.IsMultiline()) {
            auto* w = new QPlainTextEdit(m_parent);
            connect(w, &QPlainTextEdit::textChanged, this, [this, model, w] {
                if (!m_syncing && m_edits.count(model))
                    model->UserSetText(FromQString(w->toPlainText()));
            });
            slot = w;
        } else {
            auto* w = new QLineEdit(m_parent);
            connect(w, &QLineEdit::textEdited, this, [this, model](const QString& text) {
                if (!m_syncing && m_edits.count(model))
                    model->UserSetText(FromQString(text));
            });
            slot = w;
        }
        slot->installEventFilter(this);
    }
    m_syncing = true;
    QWidget* w = slot;
    const CRect& r = edit.Rect();
    w->setGeometry(QRect(m_to_parent(r.TopLeft()), QSize(r.Width(), r.Height())));
    const QString text = ToQString(edit.GetText());
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        if (line->text() != text)
            line->setText(text);
        line->setReadOnly(edit.IsReadOnly());
        line->setSelection(edit.SelStart(), edit.SelEnd() - edit.SelStart());
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) {
        if (multi->toPlainText() != text)
            multi->setPlainText(text);
        multi->setReadOnly(edit.IsReadOnly());
    }
    w->setVisible(edit.IsVisible());
    if (edit.WantsFocus()) {
        edit.FocusTaken();
        w->setFocus(Qt::OtherFocusReason);
    }
    m_syncing = false;
}

void CQtChildEdits::Destroyed(CChildEdit& edit)
{
    auto it = m_edits.find(&edit);
    if (it == m_edits.end())
        return;
    if (it->second) {
        it->second->removeEventFilter(this);
        it->second->hide();
        it->second->deleteLater();
    }
    m_edits.erase(it);
}

bool CQtChildEdits::eventFilter(QObject* watched, QEvent* event)
{
    CChildEdit* model = ModelOf(watched);
    if (!model || m_syncing)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        return model->UserKey(ToVirtualKey(key->key()), ToModifiers(key->modifiers()));
    }
    if (event->type() == QEvent::FocusOut)
        model->UserKillFocus();
    return false;
}

}  // namespace qx::qt
