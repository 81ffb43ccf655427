/*
 * Builds a dialog's controls as Qt widgets inside a container and keeps the two in step. Build
 * creates a widget per control, copies the model's state in through Apply, then places the widgets
 * by template rectangles or by a planned form grid. User input travels the other way: signals and
 * filtered events become User... calls on the dialog, with m_updating raised while the model
 * writes so that its own changes do not come back as input. m_order runs parallel to the
 * template's control list, so an index into one serves for the other. Detach cuts the widgets off
 * from the dialog, after which handlers, filter and Update do nothing.
 */
#include "platform/qt/QtControlSet.h"

#include "platform/Dialog.h"
#include "platform/FormLayout.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDrawContext.h"
#include "platform/qt/QtListWidget.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSlider>
#include <QTextDocument>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qx::qt {
namespace {

// A read-only text of tab-separated tables (a report to copy) shows its
// columns aligned: each tab stop lies past the widest field of its column
// in the lines with two tabs or more (the table rows).
void AlignTabColumns(QPlainTextEdit& edit, const QString& text)
{
    const QFontMetricsF fm(edit.font());
    std::vector<double> widths;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QList<QStringView> fields = line.split(u'\t');
        // Two tabs split a line into three fields, so fewer fields mean a heading or plain
        // sentence, whose long text must not push the columns apart.
        if (fields.size() < 3)
            continue;
        // The last field is left out because no tab follows it: its width moves no stop.
        for (qsizetype k = 0; k + 1 < fields.size(); ++k) {
            if (widths.size() <= static_cast<std::size_t>(k))
                widths.resize(static_cast<std::size_t>(k) + 1, 0.0);
            widths[static_cast<std::size_t>(k)] =
                std::max(widths[static_cast<std::size_t>(k)], fm.horizontalAdvance(fields[k].toString()));
        }
    }
    // The document's present option is the starting point, so its other settings survive and only
    // the tab stops are replaced. Text without table rows gives an empty list, which clears
    // earlier stops.
    QTextOption option = edit.document()->defaultTextOption();
    QList<QTextOption::Tab> tabs;
    double x = 0.0;
    for (const double w : widths) {
        // Stops are measured from the left edge, not from the previous stop, hence the running
        // sum. With columns 30 and 50 wide and an average character of 6, the stops fall at 42 and
        // 104.
        x += w + 2 * fm.averageCharWidth();
        tabs.append(QTextOption::Tab(x, QTextOption::LeftTab));
    }
    option.setTabs(tabs);
    edit.document()->setDefaultTextOption(option);
}

// Create stores the control's id on its widget under this name, and IdOf reads it back when an
// event arrives.
constexpr const char* kIdProperty = "qx_control_id";

// An owner-drawn button: the dialog paints it through a drawing context.
class CQtOwnerDraw : public QWidget {
public:
    // Keeps a pointer to the control's draw function, not a copy, so a function assigned later is
    // used at the next paint. The control must therefore stay at its address until Detach clears
    // the pointer.
    CQtOwnerDraw(QWidget* parent, std::function<void(CDrawContext&, const OwnerDrawItem&)>* draw, int id)
        : QWidget(parent), m_draw(draw), m_id(id)
    {
        // A plain QWidget takes no focus by default. Without this the button would miss the space
        // key and be left out of TabStops.
        setFocusPolicy(Qt::StrongFocus);
    }
    std::function<void()> on_click;
    void Detach() { m_draw = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The pointer is null after Detach, and the function itself may be empty while the dialog
        // has set none. In both cases nothing is painted.
        if (!m_draw || !*m_draw)
            return;
        QPainter painter(this);
        DeviceCaps caps;
        caps.dpi_x = logicalDpiX();
        caps.dpi_y = logicalDpiY();
        caps.size = CSize(width(), height());
        CQtDrawContext dc(painter, caps);
        (*m_draw)(dc, OwnerDrawItem{m_id, CRect(0, 0, width(), height()), m_pressed, hasFocus(), !isEnabled()});
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        m_pressed = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton || !m_pressed)
            return;
        m_pressed = false;
        update();
        // A press dragged off the button and released outside is cancelled. The pressed state is
        // cleared before the handler runs, so whatever the handler does meets a button already at
        // rest.
        if (rect().contains(e->position().toPoint()) && on_click)
            on_click();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Other keys go to the base class, which ignores them, so that they travel on to the
        // parent widget, where a window can act on Enter or Escape.
        if (e->key() == Qt::Key_Space && on_click)
            on_click();
        else
            QWidget::keyPressEvent(e);
    }

private:
    std::function<void(CDrawContext&, const OwnerDrawItem&)>* m_draw;
    int m_id;
    bool m_pressed = false;
};

// An edit with its up-down buddy: the buttons sit inside the edit, as in a
// Qt spin box; steps go to the spin control of the model.
class CQtSpinEdit : public QAbstractSpinBox {
public:
    explicit CQtSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) { setButtonSymbols(UpDownArrows); }
    QLineEdit* Edit() const { return lineEdit(); }
    // Changes no text here: the signed number of steps goes to on_step, which moves the position
    // in the model.
    void stepBy(int steps) override
    {
        if (on_step)
            on_step(steps);
    }
    std::function<void(int)> on_step;

protected:
    // The widget knows no range of its own, so both arrows stay enabled even at the ends of the
    // model's range.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

// A single-line edit. Read-only, it shows a message: its size hint fits the
// whole text (up to two thirds of the screen's width) so that layouts grow to
// show it, and text beyond its width ends in an ellipsis, whole in the tool tip.
class CQtLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // m_full holds the whole text while the line edit may show a shortened one. For a read-only
    // edit, compare and measure against m_full, never against text().
    void SetContents(const QString& text, bool read_only)
    {
        if (read_only) {
            // Apply calls this on each update. Eliding and asking for a new layout only on a real
            // change keeps repeated updates cheap.
            const bool changed = !isReadOnly() || text != m_full;
            m_full = text;
            setReadOnly(true);
            if (changed) {
                Elide();
                updateGeometry();
            }
            return;
        }
        // On the way back to editable the shortened text is replaced by the whole one first.
        // Otherwise the user could edit text that ends in an ellipsis.
        if (isReadOnly()) {
            setReadOnly(false);
            setToolTip({});
            updateGeometry();
            setText(m_full);
        }
        // setText moves the cursor to the end, so it is skipped when the text already matches, as
        // it does when the user's own typing comes back from the model.
        if (this->text() != text)
            setText(text);
        m_full = text;
    }
    QSize sizeHint() const override
    {
        QSize hint = QLineEdit::sizeHint();
        if (!isReadOnly() || m_full.isEmpty())
            return hint;
        // The base hint is 17 'x' wide plus the frame and margins.
        const QFontMetrics fm(font());
        // What is left after the 17 characters is the frame and margins. With a hint of 150 and an
        // 'x' 7 wide, that is 150 - 119 = 31. A text 400 wide with an average character of 7 then
        // asks for 438, while one of 2000 on a 1920 pixel screen is held to 1280.
        const int chrome = hint.width() - fm.horizontalAdvance(QLatin1Char('x')) * 17;
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        const int cap = s ? s->availableGeometry().width() * 2 / 3 : 800;
        hint.setWidth(std::max(hint.width(), std::min(cap, fm.horizontalAdvance(m_full) + chrome + fm.averageCharWidth())));
        return hint;
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QLineEdit::resizeEvent(e);
        // Elides again from m_full, so a wider edit regains text that a narrower one had cut.
        if (isReadOnly())
            Elide();
    }

private:
    void Elide()
    {
        const int room = contentsRect().width() - textMargins().left() - textMargins().right() - 6;
        // A very narrow edit can give negative room, which is raised to zero. The tool tip is set
        // only when something was cut.
        const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(0, room));
        setToolTip(shown == m_full ? QString() : m_full);
        if (text() != shown)
            setText(shown);
        // setText leaves the cursor at the end, which could scroll the start of the message out of
        // view.
        setCursorPosition(0);
    }

    QString m_full;
};

// A widget with the preferred size its dialog gives it (lists and multi-line
// edits would otherwise ask for a fixed 256 x 192).
template <class W>
class CHinted : public W {
public:
    using W::W;
    // A default QSize is invalid, so until Create assigns a value sizeHint falls back to the base
    // widget's own.
    QSize hint;
    QSize sizeHint() const override { return hint.isValid() ? hint : W::sizeHint(); }
};

}  // namespace

// Only records the dialog and the container. No widget exists until Build runs.
CQtControlSet::CQtControlSet(CDialog& dialog, QWidget* container) : m_dialog(&dialog), m_container(container) {}

CQtControlSet::~CQtControlSet()
{
    Detach();
}

// List and owner-draw widgets hold pointers into the dialog and may outlive it under their Qt
// parent, so they are told to let go before m_order is cleared. An entry whose widget is null
// fails both casts and is skipped. The null m_dialog then stops the signal handlers and the event
// filter.
void CQtControlSet::Detach()
{
    for (auto& [control, widget] : m_order) {
        if (auto* list = dynamic_cast<CQtListWidget*>(widget.data()))
            list->Detach();
        else if (auto* owner = dynamic_cast<CQtOwnerDraw*>(widget.data()))
            owner->Detach();
    }
    m_order.clear();
    m_dialog = nullptr;
}

QWidget* CQtControlSet::Widget(int id) const
{
    auto it = m_widgets.find(id);
    return it == m_widgets.end() ? nullptr : it->second.data();
}

// Climbs from the object to its ancestors until one carries an id, because events often arrive at
// an inner child, such as the line edit inside a spin edit. Returns 0 when none is found, which
// callers treat as no control.
int CQtControlSet::IdOf(QObject* widget) const
{
    for (QObject* o = widget; o; o = o->parent()) {
        const QVariant v = o->property(kIdProperty);
        if (v.isValid())
            return v.toInt();
    }
    return 0;
}

// Makes the widget for one control and connects its input, but sets no text, value or visibility:
// Apply does that. The index is the control's place in the template, needed to see whether a spin
// follows as buddy.
QWidget* CQtControlSet::Create(CDialogControl& control, std::size_t index)
{
    QWidget* parent = m_container;
    const DialogTemplate& t = m_dialog->Template();
    const QFontMetricsF fm(m_container->font());
    const int id = control.decl.id;
    // The handlers below copy this pointer, so guard() has to pass before they use it.
    CDialog* dialog = m_dialog;
    // Evaluated at the time of each signal, not at connection. It drops input once the dialog is
    // detached, and signals caused by the model's own writes.
    auto guard = [this] { return m_dialog != nullptr && !m_updating; };
    QWidget* widget = nullptr;
    switch (control.decl.kind) {
    case ControlKind::Static: {
        auto* label = new QLabel(parent);
        if (control.decl.Has(kStyleSunken))
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        widget = label;
        break;
    }
    case ControlKind::GroupBox:
        widget = new QGroupBox(parent);
        break;
    case ControlKind::Edit:
        if (control.decl.Has(kStyleMultiline)) {
            auto* edit = new CHinted<QPlainTextEdit>(parent);
            // Sizes are counted in characters and lines of the container's font, so they follow a
            // larger or smaller font.
            edit->hint = QSize(static_cast<int>(fm.averageCharWidth() * 40), static_cast<int>(fm.lineSpacing() * 6 + 12));
            // A form gives it three lines at least; a placed one keeps its declared height (one line may be all).
            if (!control.decl.HasPosition())
                edit->setMinimumSize(static_cast<int>(fm.averageCharWidth() * 16),
                                     static_cast<int>(fm.lineSpacing() * 3 + 12));
            // Tab moves on to the next control instead of entering a tab character.
            edit->setTabChangesFocus(true);
            if (control.decl.Has(kStyleAutoHScroll))
                edit->setLineWrapMode(QPlainTextEdit::NoWrap);
            // textChanged also fires when the program sets the text, unlike textEdited on a line
            // edit, so the guard matters here.
            connect(edit, &QPlainTextEdit::textChanged, this, [=, this] {
                if (guard())
                    dialog->UserSetText(id, FromQString(edit->toPlainText()));
            });
            widget = edit;
        } else if (IsSpinBuddy(t, index + 1)) {
            auto* spin = new CQtSpinEdit(parent);
            // The buddy spin is the next control in the template. Steps go to its id, typed text
            // to the edit's own id.
            const int spin_id = t.controls[index + 1].id;
            spin->on_step = [=, this](int steps) {
                // The steps are relative while the model takes a position: at 5, a page of 10
                // steps asks for 15.
                if (guard())
                    dialog->UserSetPos(spin_id, dialog->GetPos(spin_id) + steps);
            };
            QLineEdit* edit = spin->Edit();
            // The pattern accepts digits only and also the empty string, so the user can clear the
            // field. A minus sign is refused. The edit owns the validator as its parent.
            if (control.decl.Has(kStyleNumber))
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
            connect(edit, &QLineEdit::textEdited, this, [=, this](const QString& text) {
                if (guard())
                    dialog->UserSetText(id, FromQString(text));
            });
            widget = spin;
        } else {
            auto* edit = new CQtLineEdit(parent);
            if (control.decl.Has(kStyleNumber))
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
            if (control.decl.Has(kStyleCentre))
                edit->setAlignment(Qt::AlignHCenter);
            else if (control.decl.Has(kStyleRight))
                edit->setAlignment(Qt::AlignRight);
            connect(edit, &QLineEdit::textEdited, this, [=, this](const QString& text) {
                if (guard())
                    dialog->UserSetText(id, FromQString(text));
            });
            widget = edit;
        }
        break;
    case ControlKind::CheckBox: {
        auto* box = new QCheckBox(parent);
        // clicked comes from a user's action and not from setChecked, so Apply can write the state
        // without reporting a click.
        connect(box, &QCheckBox::clicked, this, [=, this] {
            if (guard())
                dialog->UserClick(id);
        });
        widget = box;
        break;
    }
    case ControlKind::RadioButton: {
        auto* radio = new QRadioButton(parent);
        radio->setAutoExclusive(false);  // the model keeps the group
        connect(radio, &QRadioButton::clicked, this, [=, this] {
            if (guard())
                dialog->UserClick(id);
        });
        widget = radio;
        break;
    }
    case ControlKind::PushButton: {
        auto* button = new QPushButton(parent);
        // In a QDialog a push button is auto-default and takes over the Enter key when focused.
        // With that off, only the button declared with kStyleDefault answers as the default.
        button->setAutoDefault(false);
        button->setDefault(control.decl.Has(kStyleDefault));
        connect(button, &QPushButton::clicked, this, [=, this] {
            if (guard())
                dialog->UserClick(id);
        });
        widget = button;
        break;
    }
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(!control.decl.Has(kStyleDropDownList));
        // Text typed by the user must not join the list, since Apply compares the entries with the
        // model's items.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // activated reports a choice by the user, even of the entry already selected, and stays
        // silent when Apply sets the index.
        connect(combo, &QComboBox::activated, this, [=, this](int index) {
            if (guard())
                dialog->UserSelect(id, index);
        });
        // Only an editable combo box has a line edit; for a drop-down list this is null.
        if (combo->lineEdit())
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, [=, this](const QString& text) {
                if (guard())
                    dialog->UserSetText(id, FromQString(text));
            });
        widget = combo;
        break;
    }
    case ControlKind::ListBox: {
        auto* list = new CHinted<QListWidget>(parent);
        list->hint = QSize(static_cast<int>(fm.averageCharWidth() * 28), static_cast<int>(fm.lineSpacing() * 8 + 8));
        list->setMinimumSize(static_cast<int>(fm.averageCharWidth() * 14), static_cast<int>(fm.lineSpacing() * 4 + 8));
        // The row is -1 when nothing is current. The signal also follows changes made by the
        // program, which the guard holds back.
        connect(list, &QListWidget::currentRowChanged, this, [=, this](int row) {
            if (guard())
                dialog->UserSelect(id, row);
        });
        widget = list;
        break;
    }
    case ControlKind::List:
        // Measuring needs only the size: no widget attaches to the list model.
        widget = m_measuring ? new QWidget(parent) : new CQtListWidget(*control.list, parent);
        // A placed list keeps the rectangle its template gives it.
        if (!IsPlacedLayout(t))
            widget->setMinimumSize(static_cast<int>(fm.averageCharWidth() * 40), static_cast<int>(fm.lineSpacing() * 8));
        break;
    case ControlKind::Spin:
        // Up-down buttons show inside the single-line edit declared before
        // them, whose widget they share (Build); declared anywhere else they
        // have nothing to show.
        widget = new QWidget(parent);
        widget->hide();
        break;
    case ControlKind::Slider: {
        auto* slider = new QSlider(control.decl.Has(kStyleVertical) ? Qt::Vertical : Qt::Horizontal, parent);
        connect(slider, &QSlider::valueChanged, this, [=, this](int value) {
            if (guard())
                dialog->UserSetPos(id, value);
        });
        widget = slider;
        break;
    }
    case ControlKind::Progress: {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        if (control.decl.Has(kStyleVertical))
            bar->setOrientation(Qt::Vertical);
        widget = bar;
        break;
    }
    case ControlKind::OwnerDraw: {
        auto* owner = new CQtOwnerDraw(parent, &control.draw, id);
        owner->on_click = [=, this] {
            if (guard())
                dialog->UserClick(id);
        };
        widget = owner;
        break;
    }
    }
    widget->setProperty(kIdProperty, id);
    // Inner children, such as a spin edit's line edit, can receive the focus themselves, so they
    // are filtered too. Labels and group boxes take no focus and need no filter here.
    if (control.decl.kind != ControlKind::Static && control.decl.kind != ControlKind::GroupBox) {
        widget->installEventFilter(this);
        for (QWidget* child : widget->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    if (control.decl.kind == ControlKind::Static && control.decl.Has(kStyleNotify))
        widget->installEventFilter(this);
    return widget;
}

void CQtControlSet::Apply(CDialogControl& c, QWidget* widget)
{
    // The blocker silences this widget's own signals only. m_updating also covers its inner
    // widgets and the event filter, for instance when disabling a focused widget sends the focus
    // elsewhere. Each way out of this method has to lower the flag again.
    const QSignalBlocker block(widget);
    m_updating = true;
    const QString text = ToQString(c.text);
    switch (c.decl.kind) {
    case ControlKind::Static:
        static_cast<QLabel*>(widget)->setText(text);
        static_cast<QLabel*>(widget)->setAlignment(
            (c.decl.Has(kStyleCentre) ? Qt::AlignHCenter : c.decl.Has(kStyleRight) ? Qt::AlignRight : Qt::AlignLeft) |
            Qt::AlignVCenter);
        break;
    case ControlKind::GroupBox:
        static_cast<QGroupBox*>(widget)->setTitle(text);
        break;
    case ControlKind::Edit:
        // An edit has one of three widget classes, chosen in Create from its style and its
        // neighbour, so the class is found out here by casts.
        if (auto* edit = dynamic_cast<CQtLineEdit*>(widget)) {
            edit->SetContents(text, c.read_only);
            // A limit of zero or less means none was set; 32767 is the default maximum of a
            // QLineEdit.
            edit->setMaxLength(c.limit_text > 0 ? c.limit_text : 32767);
        } else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) {
            // setPlainText resets the cursor and the undo history, so equal text is left alone.
            // Otherwise each update during typing would throw the cursor back to the start.
            if (multi->toPlainText() != text) {
                if (c.read_only)
                    AlignTabColumns(*multi, text);
                multi->setPlainText(text);
            }
            multi->setReadOnly(c.read_only);
        } else if (auto* spin = dynamic_cast<CQtSpinEdit*>(widget)) {
            QLineEdit* edit = spin->Edit();
            if (edit->text() != text)
                edit->setText(text);
            spin->setReadOnly(c.read_only);
            edit->setMaxLength(c.limit_text > 0 ? c.limit_text : 32767);
        }
        break;
    case ControlKind::CheckBox:
        static_cast<QCheckBox*>(widget)->setText(text);
        static_cast<QCheckBox*>(widget)->setChecked(c.check != 0);
        break;
    case ControlKind::RadioButton:
        static_cast<QRadioButton*>(widget)->setText(text);
        static_cast<QRadioButton*>(widget)->setChecked(c.check != 0);
        break;
    case ControlKind::PushButton:
        static_cast<QPushButton*>(widget)->setText(text);
        break;
    case ControlKind::ComboBox: {
        auto* combo = static_cast<QComboBox*>(widget);
        QStringList items;
        for (const std::string& s : c.items)
            items << ToQString(s);
        QStringList current;
        for (int i = 0; i < combo->count(); ++i)
            current << combo->itemText(i);
        // The entries are refilled only when they differ, so an update of the text or selection
        // leaves the list as it is.
        if (current != items) {
            combo->clear();
            combo->addItems(items);
        }
        // Choosing an index also overwrites the text of an editable combo box, so the model's text
        // has to be written after it. An index of -1 selects nothing.
        combo->setCurrentIndex(c.cur_sel);
        if (combo->isEditable() && combo->currentText() != text)
            combo->setEditText(text);
        break;
    }
    case ControlKind::ListBox: {
        auto* list = static_cast<QListWidget*>(widget);
        QStringList items;
        for (const std::string& s : c.items)
            items << ToQString(s);
        // The counts are compared first, which keeps items[i] within range in the loop below.
        bool same = list->count() == items.size();
        for (int i = 0; same && i < list->count(); ++i)
            same = list->item(i)->text() == items[i];
        if (!same) {
            list->clear();
            list->addItems(items);
        }
        list->setCurrentRow(c.cur_sel);
        break;
    }
    case ControlKind::List:
        // While measuring, Create made a plain QWidget for the list, so the cast would be wrong.
        if (!m_measuring)
            static_cast<CQtListWidget*>(widget)->ListChanged();
        break;
    case ControlKind::Spin:
        // Leaves before the common end of the method and so lowers the flag itself; left raised,
        // it would mute all further input.
        m_updating = false;
        return;  // shown inside its edit, which governs the widget, or not at all
    case ControlKind::Slider: {
        auto* slider = static_cast<QSlider*>(widget);
        // The model may hold its limits in reverse, while Qt needs the smaller first: lower 100
        // and upper 0 give a range of 0 to 100. The range comes before the value because setValue
        // clamps to the range in force.
        slider->setRange(std::min(c.lower, c.upper), std::max(c.lower, c.upper));
        slider->setValue(c.pos);
        break;
    }
    case ControlKind::Progress: {
        auto* bar = static_cast<QProgressBar*>(widget);
        // A progress bar ignores a value outside its range, so the new range has to be in place
        // first.
        bar->setRange(std::min(c.lower, c.upper), std::max(c.lower, c.upper));
        bar->setValue(c.pos);
        break;
    }
    case ControlKind::OwnerDraw:
        widget->update();
        break;
    }
    widget->setEnabled(c.enabled);
    // Visibility is judged relative to the container, which may itself still be hidden. A hidden
    // control is always hidden explicitly, even if it already counts as hidden, because Qt shows
    // children along with their parent unless they were.
    if (widget->isVisibleTo(m_container) != c.visible || !c.visible)
        widget->setVisible(c.visible);
    m_updating = false;
}

// Creates, fills and places the widgets and returns the size the dialog needs, or an empty result
// without a dialog or container.
QSize CQtControlSet::Build()
{
    if (!m_dialog || !m_container)
        return {};
    m_order.clear();
    m_widgets.clear();
    const DialogTemplate& t = m_dialog->Template();
    for (std::size_t i = 0; i < m_dialog->ControlCount(); ++i) {
        CDialogControl& c = m_dialog->ControlAt(i);
        // A spin shown inside its edit shares the edit's widget.
        QWidget* w = IsSpinBuddy(t, i) ? m_order.back().second.data() : Create(c, i);
        // Each control gets an entry, shared widgets included, so that At, the form plan and
        // m_placed can all use the template's index.
        m_order.emplace_back(&c, w);
        // Ids 0 and -1 name no single control, so such controls are reached by index only. A buddy
        // spin's id leads to its edit's widget, and a repeated id to the last control that has it.
        if (c.decl.id != 0 && c.decl.id != -1)
            m_widgets[c.decl.id] = w;
    }
    // State goes in before the layout, because size hints depend on texts and entries.
    for (auto& [control, widget] : m_order)
        Apply(*control, widget);
    m_absolute = IsPlacedLayout(t);
    // A resized container tells the dialog its new size, which may move controls.
    if (m_absolute && !m_measuring)
        m_container->installEventFilter(this);
    const QSize size = m_absolute ? LayoutAbsolute() : LayoutForm();
    if (!m_measuring) {
        const std::vector<QWidget*> stops = TabStops();
        // Linking each stop to the one before chains them all: for stops A, B and C the calls are
        // A to B, then B to C.
        for (std::size_t k = 1; k < stops.size(); ++k)
            QWidget::setTabOrder(stops[k - 1], stops[k]);
    }
    return size;
}

std::vector<QWidget*> CQtControlSet::TabStops() const
{
    std::vector<QWidget*> stops;
    if (!m_dialog)
        return stops;
    // Tab follows the reading order computed from the template, not the order of declaration.
    // Widgets without tab focus, such as labels, drop out.
    for (const std::size_t index : ReadingOrder(m_dialog->Template())) {
        QWidget* w = At(static_cast<int>(index));
        // A buddy spin shares its edit's widget.
        if (w && (w->focusPolicy() & Qt::TabFocus) && std::find(stops.begin(), stops.end(), w) == stops.end())
            stops.push_back(w);
    }
    return stops;
}

// Finds a dialog's size by building it in a hidden widget with the given font. The set is declared
// after the scratch widget and is therefore destroyed before it.
QSize CQtControlSet::Measure(CDialog& dialog, const QFont& font)
{
    QWidget scratch;
    scratch.setAttribute(Qt::WA_DontShowOnScreen);
    scratch.setFont(font);
    CQtControlSet set(dialog, &scratch);
    // Must precede Build, which otherwise would attach a widget to the list model and let the
    // scratch widget's own size stretch the growing controls.
    set.m_measuring = true;
    const QSize size = set.Build();
    set.Detach();
    return size;
}

// Gives the pixels per dialog unit: a quarter of the average letter width across and an eighth of
// the font height down. Letters 364 wide in total average 7, so with a height of 16 the unit is
// 1.75 by 2.
QSizeF CQtControlSet::DialogUnit(const QFont& font)
{
    const QFontMetricsF fm(font);
    const double letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSizeF(letters / 52.0 / 4.0, fm.height() / 8.0);
}

// Out-of-range indexes give null, so callers can pass a negative index for a label or control that
// a form node lacks.
QWidget* CQtControlSet::At(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_order.size() ? m_order[static_cast<std::size_t>(index)].second.data()
                                                                        : nullptr;
}

// Places each control anew from its declared rectangle, never from its present geometry, so
// repeated calls do not add up growth. Build, Update and the container's resize all come through
// here.
QSize CQtControlSet::LayoutAbsolute()
{
    const QSizeF unit = DialogUnit(m_container->font());
    const QFontMetricsF fm(m_container->font());
    // Rounds the edges, not the width, so neighbours that touch in the template touch on screen.
    // At 1.75 pixels a unit, a control from 3 to 10 runs from 5 to 18, and one starting at 10
    // starts at 18.
    auto px = [&](const CRect& r) {
        const int left = static_cast<int>(std::lround(r.left * unit.width()));
        const int top = static_cast<int>(std::lround(r.top * unit.height()));
        return QRect(left, top, static_cast<int>(std::lround(r.right * unit.width())) - left,
                     static_cast<int>(std::lround(r.bottom * unit.height())) - top);
    };
    const DialogTemplate& t = m_dialog->Template();
    const QSize declared(static_cast<int>(std::lround(t.size.cx * unit.width())),
                         static_cast<int>(std::lround(t.size.cy * unit.height())));
    // The growing controls take what their lists ask for beyond their
    // declared sizes, and the room a larger container gives, sharing the
    // height; what lies below or right of them moves along, and group boxes
    // around them grow (CDialog::SetGrowingControl).
    std::vector<const CDialogControl*> growing;
    for (const int id : m_dialog->GetGrowingControls())
        if (const CDialogControl* g = m_dialog->Control(id))
            growing.push_back(g);
    std::vector<int> asked_heights(growing.size(), 0);
    QSize asked(0, 0);
    for (std::size_t k = 0; k < growing.size(); ++k) {
        const CDialogControl* g = growing[k];
        if (g->decl.kind != ControlKind::List || !g->list)
            continue;
        const QRect r = px(g->decl.rect);
        const QSize preferred = CQtListWidget::PreferredSize(*g->list, m_container->font());
        asked_heights[k] = std::max(0, preferred.height() - r.height());
        // Extra heights add up, as each growing control pushes down what lies below it, while the
        // extra width is shared and only the largest counts.
        asked = QSize(std::max(asked.width(), preferred.width() - r.width()), asked.height() + asked_heights[k]);
    }
    QSize growth = asked;
    const int right_margin = m_dialog->GetGrowRightMargin();
    // Growth never falls below what the lists ask, even in a smaller container. With a right
    // margin set, the container's size is left out here and the width is worked out at the end of
    // the loop over the controls.
    if (!growing.empty() && !m_measuring && right_margin < 0)
        growth = growth.expandedTo(m_container->size() - declared);
    // Each growing control's extra height: what it asks, and an even share of the rest.
    std::vector<int> heights = asked_heights;
    for (std::size_t k = 0; k < heights.size(); ++k) {
        const int rest = growth.height() - asked.height();
        const int n = static_cast<int>(heights.size());
        // The last control takes the remainder, so no pixel is lost: a rest of 101 for two
        // controls gives 50 and 51.
        heights[k] += rest / n + (static_cast<int>(k) == n - 1 ? rest % n : 0);
    }
    m_placed.assign(m_order.size(), CRect());
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        CDialogControl* control = m_order[i].first;
        QWidget* widget = m_order[i].second;
        // Recorded before the skip below, for buddy spins as well; without its entry, Update would
        // take such a control for moved each time.
        m_placed[i] = control->decl.rect;
        if (!widget || IsSpinBuddy(t, i))
            continue;
        QRect r = px(control->decl.rect);
        QPoint shift;
        const CRect& c = control->decl.rect;
        bool widened = false, moved_right = false;
        for (std::size_t k = 0; k < growing.size(); ++k) {
            // Comparisons use declared rectangles in dialog units, so neither pixel rounding nor
            // growth already applied can change which case holds.
            const CRect& g = growing[k]->decl.rect;
            if (growing[k] == control) {
                r.setHeight(r.height() + heights[k]);
                widened = true;
            } else if (c.top >= g.bottom) {
                shift.ry() += heights[k];  // below it
            } else if (control->decl.kind == ControlKind::GroupBox && c.left <= g.left && c.right >= g.right &&
                       c.top <= g.top && c.bottom >= g.bottom) {
                r.setHeight(r.height() + heights[k]);  // a frame around it
                widened = true;
            }
            // A control spanning the same columns widens with it; one right
            // of it, or ending at its right edge, keeps to that edge.
            if (c.left == g.left && c.right == g.right)
                widened = true;
            else if (growing[k] != control && (c.left >= g.right || c.right == g.right))
                moved_right = true;
        }
        // Height is added for each growing control, but width only once, after all have been
        // looked at. Widening wins over moving: a group box ending at the growing control's right
        // edge sets both flags and must stretch, not slide.
        if (widened)
            r.setWidth(r.width() + growth.width());
        else if (moved_right)
            shift.setX(growth.width());
        switch (control->decl.kind) {
        case ControlKind::Edit:
            // The buddy's buttons go inside the edit, which takes the buddy's place too.
            if (IsSpinBuddy(t, i + 1))
                r = r.united(px(t.controls[i + 1].rect));
            break;
        case ControlKind::ComboBox: {
            // The declared height is the open list's: the closed box keeps its own.
            auto* combo = static_cast<QComboBox*>(widget);
            const int closed = combo->sizeHint().height();
            // The height beyond the closed box is counted in rows. With 200 declared, 24 closed
            // and 18 a row, 176 / 18 gives 9; results are kept between 5 and 30.
            const int rows = static_cast<int>((r.height() - closed) / std::max(1.0, fm.lineSpacing() + 2));
            combo->setMaxVisibleItems(std::clamp(rows, 5, 30));
            r.setHeight(closed);
            break;
        }
        case ControlKind::Static:
            // Text wraps where the template leaves room for more than one line.
            static_cast<QLabel*>(widget)->setWordWrap(r.height() >= 2 * fm.height());
            break;
        case ControlKind::GroupBox:
            widget->lower();  // a frame behind the controls it encloses
            break;
        default:
            break;
        }
        r.translate(shift);
        // The right edge is held at a fixed distance from the container's: width 500, margin 10
        // and left 20 give 470. This runs after the shift because it needs the final left edge.
        if (right_margin >= 0 && !m_measuring && std::find(growing.begin(), growing.end(), control) != growing.end())
            r.setWidth(std::max(0, m_container->width() - right_margin - r.left()));
        if (widget->geometry() != r)
            widget->setGeometry(r);
    }
    // Reports the size the dialog needs, not the growth taken from a container that happens to be
    // larger.
    return declared + asked;
}

// Labels go in column 0 and fields in column 1, which takes the spare width. The grid is returned
// without an owner, for the caller to install or nest.
QLayout* CQtControlSet::FormGrid(const FormNode& form, QWidget* parent)
{
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Rows holding lists and multi-line edits take the height to spare.
    for (const FormNode& child : form.children) {
        row = AddNode(grid, row, child, parent);
        // AddNode returns the next free row, so row - 1 is the last one it filled: the field's own
        // row when its label stands above it.
        if (HoldsTallField(child))
            grid->setRowStretch(row - 1, 1);
    }
    return grid;
}

// Looks through the whole subtree, so a group or a set of columns counts as tall as soon as one
// field deep inside it is.
bool CQtControlSet::HoldsTallField(const FormNode& node) const
{
    const auto& controls = m_dialog->Template().controls;
    if (node.kind == FormNode::Kind::Field && node.control >= 0 &&
        static_cast<std::size_t>(node.control) < controls.size() &&
        IsTallField(controls[static_cast<std::size_t>(node.control)]))
        return true;
    return std::any_of(node.children.begin(), node.children.end(),
                       [this](const FormNode& child) { return HoldsTallField(child); });
}

// Adds one node at the given row and returns the next free row. A node whose widget is missing
// adds nothing and returns the row unchanged.
int CQtControlSet::AddNode(QGridLayout* grid, int row, const FormNode& node, QWidget* parent)
{
    switch (node.kind) {
    case FormNode::Kind::Field: {
        QWidget* w = At(node.control);
        if (!w)
            return row;
        QWidget* label = At(node.label);
        // A label above its field takes two rows across both columns, a label beside it one row.
        // Without a label the field spans both columns, except that a push button keeps its
        // natural width at the left.
        if (label && node.below) {
            grid->addWidget(label, row++, 0, 1, 2);
            grid->addWidget(w, row++, 0, 1, 2);
        } else if (label) {
            grid->addWidget(label, row, 0);
            grid->addWidget(w, row++, 1);
        } else if (qobject_cast<QPushButton*>(w)) {
            grid->addWidget(w, row++, 0, 1, 2, Qt::AlignLeft);
        } else {
            grid->addWidget(w, row++, 0, 1, 2);
        }
        return row;
    }
    case FormNode::Kind::Group: {
        auto* box = qobject_cast<QGroupBox*>(At(node.control));
        if (!box)
            return row;
        // Installing the layout makes the box the parent of the widgets in it, which were created
        // as children of the container. Only the first child node is used as the group's form.
        box->setLayout(node.children.empty() ? new QGridLayout : FormGrid(node.children.front(), box));
        grid->addWidget(box, row++, 0, 1, 2);
        return row;
    }
    case FormNode::Kind::Columns: {
        auto* columns = new QHBoxLayout;
        for (const FormNode& column : node.children) {
            // A column with a list grows to the columns' height; others keep to their top.
            auto* stack = new QVBoxLayout;
            const bool tall = HoldsTallField(column);
            stack->addLayout(FormGrid(column, parent), tall ? 1 : 0);
            if (!tall)
                stack->addStretch(1);
            columns->addLayout(stack, 1);
        }
        grid->addLayout(columns, row++, 0, 1, 2);
        return row;
    }
    case FormNode::Kind::Row: {
        auto* line = new QHBoxLayout;
        // Labels and push buttons keep their natural width, and the other widgets share what is
        // left.
        for (const FormNode& c : node.children)
            if (QWidget* w = At(c.control))
                line->addWidget(w, qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w) ? 0 : 1);
        line->addStretch(0);
        grid->addLayout(line, row++, 0, 1, 2);
        return row;
    }
    case FormNode::Kind::Form:
        grid->addLayout(FormGrid(node, parent), row++, 0, 1, 2);
        return row;
    case FormNode::Kind::Buttons:
        // LayoutForm places the buttons itself, below the grid.
        return row;
    }
    return row;
}

QSize CQtControlSet::LayoutForm()
{
    const FormNode plan = PlanFormLayout(m_dialog->Template());
    // This constructor installs the layout on the container, which Qt accepts only while the
    // container has none.
    auto* outer = new QVBoxLayout(m_container);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Space beyond what the controls ask goes to lists and multi-line edits,
    // or else below the controls: a short page in a large sheet stays at the top.
    const auto& controls = m_dialog->Template().controls;
    const bool tall = std::any_of(controls.begin(), controls.end(), [](const ControlDecl& d) { return IsTallField(d); });
    for (const FormNode& child : plan.children) {
        if (child.kind != FormNode::Kind::Buttons) {
            row = AddNode(grid, row, child, m_container);
            continue;
        }
        // The grid joins the outer layout only here, so the plan must hold one Buttons node, even
        // an empty one, after the other nodes.
        outer->addLayout(grid, tall ? 1 : 0);
        if (!tall)
            outer->addStretch(1);
        if (child.children.empty())
            continue;
        auto* buttons = new QHBoxLayout;
        // The stretch in front pushes the buttons to the right.
        buttons->addStretch(1);
        for (const FormNode& b : child.children)
            if (QWidget* w = At(b.control))
                buttons->addWidget(w);
        outer->addLayout(buttons);
    }
    return m_container->sizeHint();
}

// Carries one control's changed state into its widget. Does nothing for the widget when the id is
// unknown.
void CQtControlSet::Update(int id)
{
    if (!m_dialog)
        return;
    CDialogControl* c = m_dialog->Control(id);
    QWidget* w = Widget(id);
    if (c && w)
        Apply(*c, w);
    // A control the dialog moved is placed again.
    if (m_absolute && c) {
        // m_placed holds the rectangles used in the last layout. One difference is enough to place
        // everything again, since a moved control can change what its neighbours do; m_placed is
        // then up to date and the search ends.
        for (std::size_t i = 0; i < m_order.size() && i < m_placed.size(); ++i)
            if (m_order[i].first == c && m_placed[i] != c->decl.rect) {
                LayoutAbsolute();
                break;
            }
    }
}

void CQtControlSet::Focus(int id)
{
    QWidget* w = Widget(id);
    if (!w)
        return;
    // With the flag raised, the focus event that setFocus causes is not reported to the dialog as
    // a user's move.
    m_updating = true;
    w->setFocus(Qt::OtherFocusReason);
    // An input field is selected whole; a read-only text shows from its start, unselected.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->isReadOnly()) {
            edit->deselect();
            edit->setCursorPosition(0);
        } else {
            edit->selectAll();
        }
    }
    m_updating = false;
}

// Returns false to let the event go on to its widget. The one exception is Enter in a multi-line
// edit, where the dialog's answer decides.
bool CQtControlSet::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_dialog || m_updating)
        return false;
    if (watched == m_container && event->type() == QEvent::Resize) {
        // The growing controls are fitted to the new size before the dialog hears of it.
        if (m_dialog->GetGrowingControl())
            LayoutAbsolute();
        const QSizeF unit = DialogUnit(m_container->font());
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        // The size is passed in whole dialog units, rounded down: 701 pixels at 1.75 a unit become
        // 400.
        m_dialog->UserResize(CSize(static_cast<int>(size.width() / unit.width()),
                                   static_cast<int>(size.height() / unit.height())));
        return false;
    }
    switch (event->type()) {
    case QEvent::FocusIn: {
        const int id = IdOf(watched);
        if (id != 0)
            m_dialog->UserFocus(id);
        break;
    }
    case QEvent::KeyPress: {
        // A true result from UserReturn swallows the key, so no new line enters the text.
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter is a new line where the edit wants it, else the dialog's.
        if (qobject_cast<QPlainTextEdit*>(watched) && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
            return m_dialog->UserReturn(IdOf(watched));
        break;
    }
    case QEvent::MouseButtonRelease:
        // A label has no clicked signal, so the release of the mouse stands in for it. Create
        // installs the filter on a static control only when it has kStyleNotify.
        if (qobject_cast<QLabel*>(watched)) {
            const int id = IdOf(watched);
            if (id != 0)
                m_dialog->UserClick(id);
        }
        break;
    default:
        break;
    }
    return false;
}

}  // namespace qx::qt
