/*
 * Keeps a Qt edit widget for each model edit and carries changes both ways. Changed makes the
 * widget when needed and pushes position, font, text and selection into it; typing comes back
 * through the signals connected in Make, keys and focus loss through eventFilter. m_syncing is set
 * during a push so that its side effects are not taken for user input. Destroyed and Clear detach
 * a widget from its model before it goes.
 */
#include "platform/qt/QtChildEdits.h"

#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDrawContext.h"
#include "platform/qt/QtKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace qx::qt {

CQtChildEdits::CQtChildEdits(QWidget* parent, std::function<QPoint(CPoint)> to_parent, Kind kind)
    : m_parent(parent), m_to_parent(std::move(to_parent)), m_kind(kind)
{
}

CQtChildEdits::~CQtChildEdits()
{
    // The widgets are children of the parent widget, so they would otherwise stay on it after this
    // object is gone.
    Clear();
}

void CQtChildEdits::Clear()
{
    for (auto& [edit, shown] : m_edits)
        if (QWidget* widget = shown.widget) {
            // Goes first, because hiding a focused widget raises a focus loss that would still
            // reach the model.
            widget->removeEventFilter(this);
            widget->hide();
            // Deferred, since the call may come from inside one of the widget's own signals or
            // events.
            widget->deleteLater();
        }
    m_edits.clear();
}

CChildEdit* CQtChildEdits::ModelOf(QObject* widget) const
{
    for (const auto& [edit, shown] : m_edits)
        if (shown.widget == widget)
            return edit;
    return nullptr;
}

QWidget* CQtChildEdits::Make(CChildEdit& edit)
{
    CChildEdit* model = &edit;
    QWidget* made = nullptr;
    if (edit.IsMultiline() && m_kind == Kind::Boxes) {
        auto* w = new QPlainTextEdit(m_parent);
        // textChanged also fires for setPlainText, hence the m_syncing test. The lookup in m_edits
        // matters because the widget lives on for a while after its model is erased; the pointer
        // is used only if it is still listed.
        connect(w, &QPlainTextEdit::textChanged, this, [this, model, w] {
            if (!m_syncing && m_edits.count(model))
                model->UserSetText(FromQString(w->toPlainText()));
        });
        made = w;
    } else {
        auto* w = new QLineEdit(m_parent);
        connect(w, &QLineEdit::textEdited, this, [this, model](const QString& text) {
            if (!m_syncing && m_edits.count(model))
                model->UserSetText(FromQString(text));
        });
        if (m_kind == Kind::CellEditors) {
            w->setFrame(false);
            w->setAutoFillBackground(true);
            w->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        made = w;
    }
    made->installEventFilter(this);
    return made;
}

void CQtChildEdits::Changed(CChildEdit& edit)
{
    if (!m_parent)
        return;
    Shown& shown = m_edits[&edit];
    // Also true when Qt has deleted the widget along with its parent; the fresh Shown then forgets
    // the old selection.
    if (!shown.widget)
        shown = Shown{Make(edit)};
    m_syncing = true;
    QWidget* w = shown.widget;
    const CRect& r = edit.Rect();
    const QRect geometry(m_to_parent(r.TopLeft()), QSize(r.Width(), r.Height()));
    if (w->geometry() != geometry)
        w->setGeometry(geometry);
    if (const LogFont* font = edit.GetFont()) {
        const QFont shown = CQtDrawContext::MakeFont(*font, font->height, w->logicalDpiY());
        if (w->font() != shown)
            w->setFont(shown);
    }
    const QString text = ToQString(edit.GetText());
    const bool new_selection = edit.SelStart() != shown.sel_start || edit.SelEnd() != shown.sel_end;
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        const bool new_text = line->text() != text;
        // setText moves the caret to the end, so text that came from the user's own typing must
        // not be written back.
        if (new_text)
            line->setText(text);
        line->setReadOnly(edit.IsReadOnly());
        // New text has reset the caret, so the selection is set again even if the model's is
        // unchanged. Start 2 and end 5 become position 2, length 3.
        if (new_text || new_selection)
            line->setSelection(edit.SelStart(), edit.SelEnd() - edit.SelStart());
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) {
        const bool new_text = multi->toPlainText() != text;
        if (new_text)
            multi->setPlainText(text);
        multi->setReadOnly(edit.IsReadOnly());
        if (new_text || new_selection) {
            QTextCursor cursor = multi->textCursor();
            // The first call moves anchor and caret together; the second moves the caret alone,
            // which selects the range between.
            cursor.setPosition(edit.SelStart());
            cursor.setPosition(edit.SelEnd(), QTextCursor::KeepAnchor);
            multi->setTextCursor(cursor);
        }
    }
    shown.sel_start = edit.SelStart();
    shown.sel_end = edit.SelEnd();
    // Asks about the widget's own state relative to the parent, so a hidden parent does not cause
    // a show on each change.
    if (!w->isVisibleTo(m_parent))
        w->show();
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
    if (QWidget* widget = it->second.widget) {
        // Removed before the focus moves, so the model being destroyed gets no focus loss.
        widget->removeEventFilter(this);
        // A cell editor that had the keyboard hands it to the table it sits on.
        if (widget->hasFocus() && m_kind == Kind::CellEditors) {
            QWidget* table = m_parent;
            // The parent may be an inner area that takes no focus, so climb to the first ancestor
            // that does.
            while (table && table->focusPolicy() == Qt::NoFocus)
                table = table->parentWidget();
            if (table)
                table->setFocus(Qt::OtherFocusReason);
        }
        widget->hide();
        widget->deleteLater();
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
        // True swallows the key before the widget sees it; false lets the widget handle it as
        // usual.
        return model->UserKey(ToVirtualKey(key->key()), ToModifiers(key->modifiers()));
    }
    // Reported but not consumed: the widget needs the event too. The model is not touched after
    // this call.
    if (event->type() == QEvent::FocusOut)
        model->UserKillFocus();
    return false;
}

}  // namespace qx::qt
