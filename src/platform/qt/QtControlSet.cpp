#include "platform/qt/QtControlSet.h"

#include "platform/Dialog.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDrawContext.h"
#include "platform/qt/QtListWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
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
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qx::qt {
namespace {

constexpr const char* kIdProperty = "qx_control_id";

// An owner-drawn button: the dialog paints it through a drawing context.
class CQtOwnerDraw : public QWidget {
public:
    CQtOwnerDraw(QWidget* parent, std::function<void(CDrawContext&, const OwnerDrawItem&)>* draw, int id)
        : QWidget(parent), m_draw(draw), m_id(id)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    std::function<void()> on_click;
    void Detach() { m_draw = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override
    {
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
        if (rect().contains(e->position().toPoint()) && on_click)
            on_click();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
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

// Up-down buttons.
class CQtSpin : public QWidget {
public:
    explicit CQtSpin(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        for (QToolButton* b : {up, down}) {
            b->setAutoRepeat(true);
            b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
            layout->addWidget(b);
        }
    }
    QToolButton* up;
    QToolButton* down;
};

bool IsInput(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Edit:
    case ControlKind::ComboBox:
    case ControlKind::ListBox:
    case ControlKind::List:
    case ControlKind::Slider:
    case ControlKind::Progress:
        return true;
    default:
        return false;
    }
}

}  // namespace

CQtControlSet::CQtControlSet(CDialog& dialog, QWidget* container) : m_dialog(&dialog), m_container(container) {}

CQtControlSet::~CQtControlSet()
{
    Detach();
}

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

int CQtControlSet::IdOf(QObject* widget) const
{
    for (QObject* o = widget; o; o = o->parent()) {
        const QVariant v = o->property(kIdProperty);
        if (v.isValid())
            return v.toInt();
    }
    return 0;
}

QWidget* CQtControlSet::Create(CDialogControl& control)
{
    QWidget* parent = m_container;
    const int id = control.decl.id;
    CDialog* dialog = m_dialog;
    auto guard = [this] { return m_dialog != nullptr && !m_updating; };
    QWidget* widget = nullptr;
    switch (control.decl.kind) {
    case ControlKind::Static: {
        auto* label = new QLabel(parent);
        label->setWordWrap(control.decl.HasPosition());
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
            auto* edit = new QPlainTextEdit(parent);
            edit->setTabChangesFocus(true);
            connect(edit, &QPlainTextEdit::textChanged, this, [=, this] {
                if (guard())
                    dialog->UserSetText(id, FromQString(edit->toPlainText()));
            });
            if (!control.decl.Has(kStyleWantReturn))
                edit->installEventFilter(this);
            widget = edit;
        } else {
            auto* edit = new QLineEdit(parent);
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
        combo->setInsertPolicy(QComboBox::NoInsert);
        connect(combo, &QComboBox::activated, this, [=, this](int index) {
            if (guard())
                dialog->UserSelect(id, index);
        });
        if (combo->lineEdit())
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, [=, this](const QString& text) {
                if (guard())
                    dialog->UserSetText(id, FromQString(text));
            });
        widget = combo;
        break;
    }
    case ControlKind::ListBox: {
        auto* list = new QListWidget(parent);
        connect(list, &QListWidget::currentRowChanged, this, [=, this](int row) {
            if (guard())
                dialog->UserSelect(id, row);
        });
        widget = list;
        break;
    }
    case ControlKind::List:
        widget = new CQtListWidget(*control.list, parent);
        break;
    case ControlKind::Spin: {
        auto* spin = new CQtSpin(parent);
        connect(spin->up, &QToolButton::clicked, this, [=, this] {
            if (guard())
                dialog->UserSetPos(id, dialog->GetPos(id) + 1);
        });
        connect(spin->down, &QToolButton::clicked, this, [=, this] {
            if (guard())
                dialog->UserSetPos(id, dialog->GetPos(id) - 1);
        });
        widget = spin;
        break;
    }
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
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            if (edit->text() != text)
                edit->setText(text);
            edit->setReadOnly(c.read_only);
            edit->setMaxLength(c.limit_text > 0 ? c.limit_text : 32767);
        } else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) {
            if (multi->toPlainText() != text)
                multi->setPlainText(text);
            multi->setReadOnly(c.read_only);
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
        if (current != items) {
            combo->clear();
            combo->addItems(items);
        }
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
        static_cast<CQtListWidget*>(widget)->ListChanged();
        break;
    case ControlKind::Spin:
        break;
    case ControlKind::Slider: {
        auto* slider = static_cast<QSlider*>(widget);
        slider->setRange(std::min(c.lower, c.upper), std::max(c.lower, c.upper));
        slider->setValue(c.pos);
        break;
    }
    case ControlKind::Progress: {
        auto* bar = static_cast<QProgressBar*>(widget);
        bar->setRange(std::min(c.lower, c.upper), std::max(c.lower, c.upper));
        bar->setValue(c.pos);
        break;
    }
    case ControlKind::OwnerDraw:
        widget->update();
        break;
    }
    widget->setEnabled(c.enabled);
    if (widget->isVisibleTo(m_container) != c.visible || !c.visible)
        widget->setVisible(c.visible);
    m_updating = false;
}

QSize CQtControlSet::Build()
{
    if (!m_dialog || !m_container)
        return {};
    m_order.clear();
    m_widgets.clear();
    for (std::size_t i = 0; i < m_dialog->ControlCount(); ++i) {
        CDialogControl& c = m_dialog->ControlAt(i);
        QWidget* w = Create(c);
        m_order.emplace_back(&c, w);
        if (c.decl.id != 0 && c.decl.id != -1)
            m_widgets[c.decl.id] = w;
    }
    const DialogTemplate& t = m_dialog->Template();
    const bool absolute = t.size.cx > 0 && t.size.cy > 0 && std::all_of(m_order.begin(), m_order.end(), [](const auto& p) {
        return p.first->decl.HasPosition();
    });
    const QSize size = absolute ? LayoutAbsolute() : LayoutForm();
    for (auto& [control, widget] : m_order)
        Apply(*control, widget);
    return size;
}

QSize CQtControlSet::LayoutAbsolute()
{
    // Dialog units: a quarter of the average character width, an eighth of the line height.
    const QFontMetricsF fm(m_container->font());
    const double ux = fm.averageCharWidth() / 4.0;
    const double uy = fm.height() / 8.0;
    auto px = [&](const CRect& r) {
        return QRect(static_cast<int>(r.left * ux + 0.5), static_cast<int>(r.top * uy + 0.5),
                     static_cast<int>(r.Width() * ux + 0.5), static_cast<int>(r.Height() * uy + 0.5));
    };
    for (auto& [control, widget] : m_order) {
        widget->setGeometry(px(control->decl.rect));
        if (control->decl.kind == ControlKind::GroupBox)
            widget->lower();  // a frame behind the controls it encloses
    }
    const CSize t = m_dialog->Template().size;
    return QSize(static_cast<int>(t.cx * ux + 0.5), static_cast<int>(t.cy * uy + 0.5));
}

QSize CQtControlSet::LayoutForm()
{
    auto* outer = new QVBoxLayout(m_container);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    int row = 0;
    std::vector<QWidget*> end_buttons;
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        CDialogControl* c = m_order[i].first;
        QWidget* w = m_order[i].second;
        const ControlKind kind = c->decl.kind;
        if (kind == ControlKind::PushButton) {
            if (c->decl.id == IDOK || c->decl.id == IDCANCEL)
                end_buttons.push_back(w);
            else
                buttons->addWidget(w);
            continue;
        }
        if (kind == ControlKind::Spin)
            continue;  // placed with its buddy
        QWidget* next = i + 1 < m_order.size() ? m_order[i + 1].second.data() : nullptr;
        const ControlKind next_kind = i + 1 < m_order.size() ? m_order[i + 1].first->decl.kind : ControlKind::Static;
        auto with_spin = [&](QWidget* field, std::size_t at) -> QWidget* {
            if (at + 1 < m_order.size() && m_order[at + 1].first->decl.kind == ControlKind::Spin) {
                auto* box = new QWidget(m_container);
                auto* h = new QHBoxLayout(box);
                h->setContentsMargins(0, 0, 0, 0);
                field->setParent(box);
                m_order[at + 1].second->setParent(box);
                h->addWidget(field, 1);
                h->addWidget(m_order[at + 1].second);
                return box;
            }
            return field;
        };
        if (kind == ControlKind::Static && next && IsInput(next_kind)) {
            grid->addWidget(w, row, 0);
            grid->addWidget(with_spin(next, i + 1), row, 1);
            ++row;
            ++i;
            continue;
        }
        if (kind == ControlKind::GroupBox) {
            auto* group = static_cast<QGroupBox*>(w);
            group->setFlat(true);
            group->setMinimumHeight(group->fontMetrics().height() + 4);
        }
        if (kind == ControlKind::List)
            w->setMinimumSize(320, 160);
        grid->addWidget(with_spin(w, i), row, 0, 1, 2);
        ++row;
    }
    for (QWidget* w : end_buttons)
        buttons->addWidget(w);
    outer->addLayout(buttons);
    return m_container->sizeHint();
}

void CQtControlSet::Update(int id)
{
    if (!m_dialog)
        return;
    CDialogControl* c = m_dialog->Control(id);
    QWidget* w = Widget(id);
    if (c && w)
        Apply(*c, w);
}

void CQtControlSet::Focus(int id)
{
    QWidget* w = Widget(id);
    if (!w)
        return;
    m_updating = true;
    w->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
    m_updating = false;
}

bool CQtControlSet::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_dialog || m_updating)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn: {
        const int id = IdOf(watched);
        if (id != 0)
            m_dialog->UserFocus(id);
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (qobject_cast<QPlainTextEdit*>(watched) &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            m_dialog->UserReturn(IdOf(watched));
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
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
