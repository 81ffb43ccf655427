// The layout check of every registered dialog and sheet (see
// support/DialogRegistry.h), on the offscreen platform with DejaVu Sans:
// controls do not overlap, texts are not cut, windows fit 1024 x 768, sheets
// keep their size from page to page. A PNG of every dialog and page goes to
// <build>/tests/layout/ for a person to look at.
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtSheetHost.h"
#include "platform/GridView.h"
#include "platform/ListView.h"

#include "QtHostedView.h"
#include "QtTestDesktop.h"
#include "support/DialogFixtures.h"
#include "support/DialogRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableView>
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QTest>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

QX_LAYOUT_DIALOG(Limits, [] { return std::make_unique<test::CLimitsDlg>(); });
QX_LAYOUT_DIALOG(PeakPosition, [] { return std::make_unique<test::CPeakPositionDlg>(); });
QX_LAYOUT_DIALOG(FitOptions, [] { return std::make_unique<test::CFitOptionsDlg>(); });
QX_LAYOUT_SHEET(Display, [] {
    test::SheetUnderTest s("Display Parameters");
    s.Add<test::CPageA>();
    s.Add<test::CLargePage>();
    return s;
});

QString PlainText(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

QRect InWindow(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The faults of one window: overlapping controls, cut texts, too large.
std::vector<std::string> LayoutFaults(QWidget* window, QSize screen = QSize(1024, 768))
{
    std::vector<std::string> faults;
    auto name = [](const QWidget* w) {
        QString text;
        if (auto* l = qobject_cast<const QLabel*>(w))
            text = l->text();
        else if (auto* b = qobject_cast<const QAbstractButton*>(w))
            text = b->text();
        else if (auto* g = qobject_cast<const QGroupBox*>(w))
            text = g->title();
        return std::string(w->metaObject()->className()) + " '" + text.toStdString() + "' (" +
               std::to_string(w->property("qx_control_id").toInt()) + ")";
    };
    if (window->width() > screen.width() || window->height() > screen.height())
        faults.push_back("window " + std::to_string(window->width()) + " x " + std::to_string(window->height()) +
                         " exceeds " + std::to_string(screen.width()) + " x " + std::to_string(screen.height()));
    // The title bar shows the whole title beside an icon and three buttons.
    QFont bold = window->font();
    bold.setBold(true);
    if (QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 4 * QFontMetrics(bold).height() > window->width())
        faults.push_back("the title '" + window->windowTitle().toStdString() + "' is cut");
    // Column titles show whole (a column of width 0 is hidden).
    for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
        if (!header->isVisible() || header->orientation() != Qt::Horizontal || !header->model())
            continue;
        for (int c = 0; c < header->count(); ++c) {
            const QString title = header->model()->headerData(c, Qt::Horizontal).toString();
            const int size = header->sectionSize(c);
            if (size > 0 && header->fontMetrics().horizontalAdvance(title) + 8 > size)
                faults.push_back("column title '" + title.toStdString() + "' is cut: " + std::to_string(size) + " px");
        }
    }
    std::vector<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->property("qx_control_id").isValid() && w->isVisible())
            controls.push_back(w);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        QWidget* a = controls[i];
        const QRect ra = InWindow(a, window);
        if (!window->rect().contains(ra))
            faults.push_back(name(a) + " lies outside the window");
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QRect rb = InWindow(b, window);
            if (!ra.intersects(rb))
                continue;
            // A group box may enclose controls, never cross them.
            if ((qobject_cast<QGroupBox*>(a) && ra.contains(rb)) || (qobject_cast<QGroupBox*>(b) && rb.contains(ra)))
                continue;
            faults.push_back(name(a) + " overlaps " + name(b));
        }
        const QFontMetrics fm(a->font());
        if (auto* label = qobject_cast<QLabel*>(a)) {
            const QString text = PlainText(label->text());
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height())
                    faults.push_back(name(a) + " is cut: its lines need more height");
            } else if (fm.horizontalAdvance(text) > label->contentsRect().width()) {
                faults.push_back(name(a) + " is cut: " + std::to_string(fm.horizontalAdvance(text)) + " px of text in " +
                                 std::to_string(label->contentsRect().width()));
            }
        } else if (qobject_cast<QCheckBox*>(a) || qobject_cast<QRadioButton*>(a)) {
            if (a->sizeHint().width() > a->width())
                faults.push_back(name(a) + " is cut");
        } else if (auto* button = qobject_cast<QPushButton*>(a)) {
            if (fm.horizontalAdvance(PlainText(button->text())) + 8 > button->width())
                faults.push_back(name(a) + " is cut");
        } else if (auto* group = qobject_cast<QGroupBox*>(a)) {
            if (fm.horizontalAdvance(PlainText(group->title())) + 16 > group->width())
                faults.push_back(name(a) + " is cut");
        }
    }
    return faults;
}

void SavePng(QWidget* window, const std::string& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/layout");
    QDir().mkpath(dir);
    window->grab().save(dir + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png"));
}

class DialogLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_font = QApplication::font();
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(9);
        QApplication::setFont(font);
    }
    void TearDown() override { QApplication::setFont(m_font); }

private:
    QFont m_font;
    test::CQtTestDesktopScope m_desktop;
};

// Opens every registered dialog, and every page of every registered sheet,
// in its active window, and calls `check` with the window, the entry and the
// page (from 1; 0 for a dialog).
void ForEachRegisteredWindow(
    const std::function<void(QDialog* window, const test::LayoutEntry& entry, int page)>& check)
{
    ASSERT_FALSE(test::LayoutRegistry().empty());
    for (const test::LayoutEntry& entry : test::LayoutRegistry()) {
        SCOPED_TRACE(entry.name);
        if (entry.dialog) {
            auto dialog = entry.dialog();
            ASSERT_TRUE(dialog->Create());
            QDialog* window = test::QtWindowOf(*dialog);
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            check(window, entry, 0);
            dialog->DestroyWindow();
            continue;
        }
        test::SheetUnderTest s = entry.sheet();
        ASSERT_TRUE(s.sheet->Create());
        auto* host = dynamic_cast<qx::qt::CQtSheetHost*>(s.sheet->Host());
        ASSERT_TRUE(host);
        QDialog* window = test::QtWindowOf(host);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        for (int i = 0; i < s.sheet->GetPageCount(); ++i) {
            ASSERT_TRUE(s.sheet->SetActivePage(i));
            QApplication::processEvents();
            check(window, entry, i + 1);
        }
        s.sheet->DestroyWindow();
    }
}

TEST_F(DialogLayout, EveryRegisteredDialogAndPageLaysOutCleanly)
{
    QSize first_page;
    ForEachRegisteredWindow([&](QDialog* window, const test::LayoutEntry& entry, int page) {
        const std::string& name = entry.name;
        if (page == 1) {
            first_page = window->size();
        } else if (page > 1) {
            EXPECT_EQ(window->size(), first_page) << name << ": the window changed size on page " << page;
        }
        const std::string where = page > 0 ? name + " page " + std::to_string(page) : name;
        for (const std::string& fault : LayoutFaults(window, QSize(entry.screen_width, entry.screen_height)))
            ADD_FAILURE() << where << ": " << fault;
        SavePng(window, page > 0 ? name + "_page" + std::to_string(page) : name);
    });
}

// The check itself finds the faults it is there for.
TEST_F(DialogLayout, TheCheckFindsOverlapsCutLabelsAndOversizedWindows)
{
    class CBrokenDlg : public qx::CDialog {
    public:
        CBrokenDlg() : CDialog(0, "Broken", qx::CSize(700, 500))
        {
            AddStatic(-1, "Position (eV):", qx::CRect(7, 9, 27, 17));
            AddEdit(1, qx::CRect(30, 7, 90, 19));
            AddEdit(2, qx::CRect(60, 12, 120, 24));
        }
    };
    CBrokenDlg dialog;
    ASSERT_TRUE(dialog.Create());
    const std::vector<std::string> faults = LayoutFaults(test::QtWindowOf(dialog));
    dialog.DestroyWindow();
    auto has = [&](const char* what) {
        return std::any_of(faults.begin(), faults.end(), [&](const std::string& f) { return f.find(what) != std::string::npos; });
    };
    EXPECT_TRUE(has("overlaps"));
    EXPECT_TRUE(has("is cut"));
    EXPECT_TRUE(has("exceeds 1024 x 768"));
}

// The control `w` belongs to (a spin box's edit, a combo box's line), or `w`
// itself for the sheet's own widgets.
QWidget* ControlOf(QWidget* w)
{
    for (QWidget* c = w; c; c = c->parentWidget())
        if (c->property("qx_control_id").isValid())
            return c;
    return w;
}

// What Tab misses or visits twice in `window`, from the widget with the
// keyboard round to it again.
std::vector<std::string> TabFaults(QWidget* window)
{
    std::vector<std::string> faults;
    QWidget* start = QApplication::focusWidget();
    if (!start || start->window() != window)
        return {"nothing in the window has the keyboard"};
    std::map<QWidget*, int> visits;
    for (int step = 0; step < 400; ++step) {
        ++visits[ControlOf(QApplication::focusWidget())];
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == start)
            break;
    }
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->property("qx_control_id").isValid() || !w->isVisible() || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus))
            continue;
        const std::string name = std::string(w->metaObject()->className()) + " " +
                                 std::to_string(w->property("qx_control_id").toInt());
        if (visits[w] != 1)
            faults.push_back(name + " visited " + std::to_string(visits[w]) + " times");
    }
    return faults;
}

// Tab visits every control a window shows, each once, and comes round.
TEST_F(DialogLayout, TabVisitsEveryControlOfEveryRegisteredWindowOnce)
{
    ForEachRegisteredWindow([](QDialog* window, const test::LayoutEntry& entry, int page) {
        for (const std::string& fault : TabFaults(window))
            ADD_FAILURE() << entry.name << (page > 0 ? " page " + std::to_string(page) : std::string()) << ": " << fault;
    });
}

// The groups, rows and column sets a template opens that it does not close
// in order: an open group takes in the controls after it, OK and Cancel too.
std::vector<std::string> UnclosedLayout(const qx::DialogTemplate& t)
{
    using qx::LayoutOp;
    std::vector<std::string> faults;
    std::vector<LayoutOp> open;
    const auto close = [&](LayoutOp begin, const char* what, std::size_t at) {
        if (open.empty() || open.back() != begin)
            faults.push_back(std::string(what) + " before control " + std::to_string(at) + " closes nothing open");
        else
            open.pop_back();
    };
    for (const qx::LayoutMark& m : t.layout) {
        switch (m.op) {
        case LayoutOp::BeginGroup:
        case LayoutOp::BeginColumns:
        case LayoutOp::BeginRow:
            open.push_back(m.op);
            break;
        case LayoutOp::EndGroup:
            close(LayoutOp::BeginGroup, "EndGroup", m.at);
            break;
        case LayoutOp::EndColumns:
            close(LayoutOp::BeginColumns, "EndColumns", m.at);
            break;
        case LayoutOp::EndRow:
            close(LayoutOp::BeginRow, "EndRow", m.at);
            break;
        case LayoutOp::NextColumn:
            if (open.empty() || open.back() != LayoutOp::BeginColumns)
                faults.push_back("NextColumn before control " + std::to_string(m.at) + " is in no column set");
            break;
        }
    }
    if (!open.empty())
        faults.push_back(std::to_string(open.size()) + " group(s), row(s) or column set(s) left open");
    return faults;
}

TEST_F(DialogLayout, EveryRegisteredWindowClosesTheGroupsRowsAndColumnsItOpens)
{
    for (const test::LayoutEntry& entry : test::LayoutRegistry()) {
        std::vector<std::pair<std::string, const qx::DialogTemplate*>> templates;
        std::unique_ptr<qx::CDialog> dialog;
        test::SheetUnderTest sheet("");
        if (entry.dialog) {
            dialog = entry.dialog();
            templates.emplace_back(entry.name, &dialog->Template());
        } else {
            sheet = entry.sheet();
            for (std::size_t i = 0; i < sheet.pages.size(); ++i)
                templates.emplace_back(entry.name + " page " + std::to_string(i + 1), &sheet.pages[i]->Template());
        }
        for (const auto& [where, t] : templates)
            for (const std::string& fault : UnclosedLayout(*t))
                ADD_FAILURE() << where << ": " << fault;
    }
}

// A click reaches the control clicked: no two controls a window shows share
// an id (the statics' ids aside).
TEST_F(DialogLayout, NoTwoControlsOfARegisteredWindowShareAnId)
{
    ForEachRegisteredWindow([](QDialog* window, const test::LayoutEntry& entry, int page) {
        std::map<int, std::string> seen;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            const QVariant id = w->property("qx_control_id");
            if (!id.isValid() || id.toInt() <= 0 || id.toInt() == 0xFFFF || !w->isVisible() ||
                qobject_cast<QLabel*>(w))
                continue;
            const std::string name = w->metaObject()->className();
            const auto [at, added] = seen.emplace(id.toInt(), name);
            if (!added)
                ADD_FAILURE() << entry.name << (page > 0 ? " page " + std::to_string(page) : std::string())
                              << ": " << name << " and " << at->second << " share the id " << id.toInt();
        }
    });
}

}  // namespace

namespace {

// A table that takes the room of its window: it opens with its rows in view
// and grows with the window; what lies below moves down, an edit across its
// columns widens, a box at its right edge keeps to it.
TEST_F(DialogLayout, AGrowingTableOpensForItsRowsAndGrowsWithTheWindow)
{
    enum { kName = 1, kRight = 2, kTable = 3, kButton = 4 };
    class CTableDlg : public qx::CDialog {
    public:
        CTableDlg() : CDialog(0, "Table", qx::CSize(200, 150))
        {
            AddEdit(kName, qx::CRect(7, 7, 193, 21));
            AddCheckBox(kRight, "Max", qx::CRect(150, 25, 193, 35));
            AddList(kTable, qx::CRect(7, 40, 193, 110));
            AddButton(kButton, "Create", 0, qx::CRect(7, 120, 60, 134));
            SetGrowingControl(kTable);
            qx::CListCtrl& list = List(kTable);
            list.SetPreferredSize(24, 90);
            list.InsertColumn(0, "Regions", qx::ListAlign::Left, 100);
            for (int row = 0; row < 24; ++row)
                list.InsertItem(row, "row " + std::to_string(row));
        }
    };
    CTableDlg dialog;
    ASSERT_TRUE(dialog.Create());
    QDialog* window = test::QtWindowOf(dialog);
    window->show();
    QApplication::processEvents();
    const qx::CListCtrl& list = dialog.List(kTable);
    auto* name = test::QtHostOf(dialog)->ControlWidget(kName);
    auto* right = test::QtHostOf(dialog)->ControlWidget(kRight);
    auto* table = test::QtHostOf(dialog)->ControlWidget(kTable);
    auto* button = test::QtHostOf(dialog)->ControlWidget(kButton);
    EXPECT_GE(list.GetCountPerPage(), 24) << "every row is in view";
    EXPECT_GE(table->width(), 90 * table->fontMetrics().averageCharWidth());
    EXPECT_GT(button->geometry().top(), table->geometry().bottom()) << "the button moved below the grown table";
    EXPECT_EQ(name->geometry().right(), table->geometry().right());
    EXPECT_EQ(right->geometry().right(), table->geometry().right());
    for (const std::string& fault : LayoutFaults(window))
        ADD_FAILURE() << fault;
    SavePng(window, "GrowingTable");

    const QRect t = table->geometry(), b = button->geometry(), n = name->geometry(), r = right->geometry();
    window->resize(window->size() + QSize(120, 80));
    QApplication::processEvents();
    EXPECT_EQ(table->geometry(), t.adjusted(0, 0, 120, 80));
    EXPECT_EQ(button->geometry(), b.translated(0, 80));
    EXPECT_EQ(name->geometry(), n.adjusted(0, 0, 120, 0));
    EXPECT_EQ(right->geometry(), r.translated(120, 0));
    EXPECT_EQ(list.GetClientSize().cx, static_cast<QAbstractScrollArea*>(table)->viewport()->width());
    dialog.DestroyWindow();
}

// Two tables stacked in one frame share the height a larger window gives;
// the frame grows around them and what lies below both moves down by all of it.
TEST_F(DialogLayout, StackedGrowingTablesShareTheRoomAndTheirFrameGrows)
{
    enum { kFrame = 1, kNames = 2, kTable = 3, kButton = 4 };
    class CStackDlg : public qx::CDialog {
    public:
        CStackDlg() : CDialog(0, "Stack", qx::CSize(200, 215))
        {
            AddGroupBox(kFrame, "Custom", qx::CRect(7, 4, 193, 205));
            AddList(kNames, qx::CRect(14, 14, 186, 94));
            AddList(kTable, qx::CRect(14, 98, 186, 178));
            AddButton(kButton, "Clear", 0, qx::CRect(14, 184, 60, 198));
            SetGrowingControl(kNames);
            AddGrowingControl(kTable);
        }
    };
    CStackDlg dialog;
    ASSERT_TRUE(dialog.Create());
    QDialog* window = test::QtWindowOf(dialog);
    window->show();
    QApplication::processEvents();
    auto* host = test::QtHostOf(dialog);
    QWidget* frame = host->ControlWidget(kFrame);
    QWidget* names = host->ControlWidget(kNames);
    QWidget* table = host->ControlWidget(kTable);
    QWidget* button = host->ControlWidget(kButton);
    const QRect f = frame->geometry(), n = names->geometry(), t = table->geometry(), b = button->geometry();
    window->resize(window->size() + QSize(100, 200));
    QApplication::processEvents();
    EXPECT_EQ(names->geometry(), n.adjusted(0, 0, 100, 100));
    EXPECT_EQ(table->geometry(), t.adjusted(0, 100, 100, 200));
    EXPECT_EQ(button->geometry(), b.translated(0, 200));
    EXPECT_EQ(frame->geometry(), f.adjusted(0, 0, 100, 200));
    for (const std::string& fault : LayoutFaults(window))
        ADD_FAILURE() << fault;
    dialog.DestroyWindow();
}

// A list in a column of a form layout takes the height the window gives;
// the buttons in the column beside it stay at the top.
TEST_F(DialogLayout, AListInAFormColumnTakesTheWindowsHeight)
{
    enum { kValues = 1, kRemove = 2 };
    class CColumnsDlg : public qx::CDialog {
    public:
        CColumnsDlg() : CDialog(0, "Values")
        {
            BeginColumns();
            AddList(kValues, qx::CRect(7, 7, 167, 220));
            NextColumn();
            AddButton(kRemove, "Remove Spikes");
            EndColumns();
        }
    };
    CColumnsDlg dialog;
    ASSERT_TRUE(dialog.Create());
    QDialog* window = test::QtWindowOf(dialog);
    window->show();
    QApplication::processEvents();
    QWidget* list = test::QtHostOf(dialog)->ControlWidget(kValues);
    QWidget* button = test::QtHostOf(dialog)->ControlWidget(kRemove);
    const QRect l = list->geometry(), b = button->geometry();
    window->resize(window->size() + QSize(0, 300));
    QApplication::processEvents();
    EXPECT_GE(list->height(), l.height() + 290) << "the list grows in height, not only in width";
    EXPECT_EQ(button->geometry().top(), b.top());
    dialog.DestroyWindow();
}

// The editor over a table cell is an item view's editor: one line as high as
// its cell (a multi-line style only lets Enter reach the model), frameless,
// its text centred vertically; Ctrl+A from the model selects the text, and
// the model's moves keep the caret the user put.
TEST_F(DialogLayout, ACellEditorIsOneFramelessLineThatKeepsTheUsersCaret)
{
    test::CHostedView<qx::CListView> hosted(QSize(300, 200));
    qx::CListCtrl& list = hosted.view.GetListCtrl();
    list.InsertColumn(0, "Name", qx::ListAlign::Left, 150);
    list.InsertItem(0, "C 1s");
    list.InsertItem(1, "O 1s");
    QApplication::processEvents();
    const qx::CRect cell = list.GetSubItemRect(0, 0);
    qx::CChildEdit& edit = list.CreateEdit(101, cell, true);
    std::vector<int> keys;
    edit.on_key = [&](int key, qx::Modifiers modifiers) {
        keys.push_back(key);
        if (key == 'A' && modifiers.ctrl) {
            edit.SetSel(0, -1);
            return true;
        }
        return key == qx::VK_RETURN;
    };
    edit.SetText("1195");
    edit.SetFocus();
    QApplication::processEvents();
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(line) << "a line edit with the keyboard";
    EXPECT_FALSE(line->hasFrame());
    EXPECT_TRUE(line->alignment() & Qt::AlignVCenter);
    EXPECT_EQ(line->height(), cell.Height());
    EXPECT_EQ(line->cursorPosition(), 4) << "the caret after the text, as the model put it";

    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(line->selectedText(), "1195");
    QTest::keyClick(line, Qt::Key_Home);
    QTest::keyClicks(line, "-");
    EXPECT_EQ(edit.GetText(), "-1195");
    const int top = line->geometry().top();
    edit.MoveWindow(list.GetSubItemRect(1, 0));  // the table repaints and moves its editor
    EXPECT_EQ(line->cursorPosition(), 1) << "the user's caret stays";
    EXPECT_EQ(line->geometry().top(), top + cell.Height());
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(keys.back(), qx::VK_RETURN) << "Enter reaches the model";
    EXPECT_EQ(QApplication::focusWidget(), line);
    // The keyboard is taken once: when the user has gone elsewhere, the
    // model's next change shows in the editor without pulling it back.
    line->clearFocus();
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), line);
    edit.SetText("7");
    QApplication::processEvents();
    EXPECT_EQ(line->text(), "7");
    EXPECT_NE(QApplication::focusWidget(), line);
    list.DestroyEdit(101);
}

}  // namespace

namespace {

// Titles show whole: a window is as wide as its title bar needs, and a column
// set narrower than its title by code widens to it; one the user drags narrower stays.
TEST_F(DialogLayout, WindowAndColumnTitlesShowWhole)
{
    class COptionsDlg : public qx::CDialog {
    public:
        COptionsDlg() : CDialog(0, "TAB SPACED ASCII Options")
        {
            AddCheckBox(1, "Rows");
            AddButton(qx::IDOK, "OK", qx::kStyleDefault);
        }
    };
    COptionsDlg dialog;
    ASSERT_TRUE(dialog.Create());
    QDialog* window = test::QtWindowOf(dialog);
    for (const std::string& fault : LayoutFaults(window))
        ADD_FAILURE() << fault;
    dialog.DestroyWindow();

    test::CHostedView<qx::CListView> list_view(QSize(300, 120));
    qx::CListCtrl& list = list_view.view.GetListCtrl();
    list.InsertColumn(0, "Name", qx::ListAlign::Left, 60);
    list.InsertColumn(1, "Line Shape", qx::ListAlign::Centre, 30);
    auto* header = list_view.top.findChild<QHeaderView*>();
    ASSERT_TRUE(header);
    const int needed = header->fontMetrics().horizontalAdvance(QStringLiteral("Line Shape")) + 8;
    EXPECT_GE(header->sectionSize(1), needed);
    EXPECT_EQ(list.GetColumnWidth(1), header->sectionSize(1)) << "the model knows the width shown";
    EXPECT_EQ(list.GetColumnWidth(0), 60) << "a wide enough column keeps its width";
    header->resizeSection(1, 20);  // as the user's drag
    list.Invalidate();
    EXPECT_EQ(header->sectionSize(1), 20);
    EXPECT_EQ(list.GetColumnWidth(1), 20);

    test::CHostedView<qx::CGridView> grid_view(QSize(300, 120));
    qx::CGridCtrl& grid = grid_view.view.GetGridCtrl();
    grid.InsertColumn({"None", 100, false, false});
    grid.InsertColumn({"Positive Ion", 40, false, false});
    grid.SetRowCount(1);
    auto* table = grid_view.top.findChild<QTableView*>();
    ASSERT_TRUE(table);
    QHeaderView* grid_header = table->horizontalHeader();
    EXPECT_GE(grid_header->sectionSize(1), grid_header->fontMetrics().horizontalAdvance(QStringLiteral("Positive Ion")) + 8);
    EXPECT_EQ(grid.GetColumn(1).width, grid_header->sectionSize(1));
}

}  // namespace
