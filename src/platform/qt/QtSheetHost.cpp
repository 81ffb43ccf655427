/*
 * Shows a property sheet as a window of tabs and passes events both ways between the widgets and
 * the sheet. Build makes the window, empty tab pages and buttons; the sheet is then initialised,
 * and its pages are filled through CreatePageHost and turned through ShowPage. RunModal and
 * CreateModeless both go through Build, InitSheet and Grow in that order. A switching flag
 * separates tab changes made by the code from those made by the user, and Destroy cuts the link to
 * the sheet before the host itself goes.
 */
#include "platform/qt/QtSheetHost.h"

#include "platform/PropertyPage.h"
#include "platform/PropertySheet.h"
#include "platform/qt/QtControlSet.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtModelWindow.h"
#include "platform/qt/QtPageHost.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace qx::qt {

CQtSheetHost::CQtSheetHost(CPropertySheet& sheet) : m_sheet(&sheet) {}

CQtSheetHost::~CQtSheetHost()
{
    // The window is detached before it is deleted, so that its end is not reported to the sheet.
    // After Destroy the pointer is empty and nothing is left to do here.
    if (m_window) {
        m_window->Detach();
        delete m_window.data();
    }
}

void CQtSheetHost::Build()
{
    CPropertySheet* sheet = m_sheet;
    m_window = new CQtModelWindow(CQtDesktop::DialogParent(), [sheet] { sheet->OnClose(); });
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                            Qt::WindowSystemMenuHint;
    if (m_sheet->m_minimize_box)
        flags |= Qt::WindowMinimizeButtonHint;
    m_window->setWindowFlags(flags);
    m_window->setWindowTitle(ToQString(m_sheet->GetTitle()));
    auto* layout = new QVBoxLayout(m_window);
    m_tabs = new QTabWidget(m_window);
    // Every tab shows: the window is as wide as the row of tabs needs.
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setElideMode(Qt::ElideNone);
    // Every page is as large as the largest, measured before any is shown,
    // so that the window keeps its size when the user turns the pages.
    QSize largest;
    // The starting size is invalid (-1 by -1), so expandedTo takes the larger width and height
    // separately: pages of 300x200 and 250x260 give 300x260.
    for (int i = 0; i < m_sheet->GetPageCount(); ++i)
        largest = largest.expandedTo(CQtControlSet::Measure(*m_sheet->GetPage(i), m_window->font()));
    for (int i = 0; i < m_sheet->GetPageCount(); ++i) {
        auto* page = new QWidget;
        page->setMinimumSize(largest);
        m_tabs->addTab(page, ToQString(m_sheet->GetPage(i)->GetCaption()));
    }
    // A row of tabs wider than most of the screen scrolls instead.
    const QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    // On a screen with 1920 usable pixels the row may take 1536 before it scrolls.
    if (screen && m_tabs->tabBar()->sizeHint().width() > screen->availableGeometry().width() * 4 / 5)
        m_tabs->setUsesScrollButtons(true);
    layout->addWidget(m_tabs);
    // Connected after the tabs were added, because adding the first tab already changes the
    // current index and the sheet is not initialised yet.
    QObject::connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_switching || !m_sheet)
            return;
        // The sheet may refuse to leave its page. The tab bar has already moved by then, so it is
        // set back, with the flag up so that this second change is not taken for the user's.
        if (!m_sheet->SetActivePage(index)) {
            m_switching = true;
            m_tabs->setCurrentIndex(m_sheet->GetActiveIndex());
            m_switching = false;
        }
    });
    // Without this row the three button pointers stay null, which is why the methods below test
    // them.
    if (m_sheet->IsModal() || m_sheet->m_show_buttons) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        m_ok = new QPushButton(QStringLiteral("OK"), m_window);
        m_cancel = new QPushButton(QStringLiteral("Cancel"), m_window);
        m_apply = new QPushButton(QStringLiteral("&Apply"), m_window);
        m_ok->setDefault(true);
        // With auto-default off, Cancel or Apply does not take the Enter key over from OK by
        // having a default of its own while focused.
        for (QPushButton* b : {m_ok, m_cancel, m_apply}) {
            b->setAutoDefault(false);
            row->addWidget(b);
        }
        m_ok->setDefault(true);
        QObject::connect(m_ok, &QPushButton::clicked, this, [this] {
            if (m_sheet)
                m_sheet->PressOK();
        });
        QObject::connect(m_cancel, &QPushButton::clicked, this, [this] {
            if (m_sheet)
                m_sheet->PressCancel();
        });
        QObject::connect(m_apply, &QPushButton::clicked, this, [this] {
            if (m_sheet)
                m_sheet->PressApply();
        });
        layout->addLayout(row);
    }
}

void CQtSheetHost::Grow()
{
    if (!m_window)
        return;
    m_window->FitTitle();
    // A negative height setting means the same growth as the width: 20 and -1 add 20 both ways,
    // while 20 and 0 widen the window only.
    const int n = m_sheet ? m_sheet->m_grow_pixels : 0;
    const int h = m_sheet && m_sheet->m_grow_height_pixels >= 0 ? m_sheet->m_grow_height_pixels : n;
    if (n <= 0 && h <= 0)
        return;
    // The window first takes the size its layout asks for, so the extra pixels are added to that
    // and not to an earlier size.
    m_window->adjustSize();
    m_window->resize(m_window->width() + std::max(n, 0), m_window->height() + std::max(h, 0));
    // Resizing keeps the top left corner, so the window is centred on its owner again.
    if (QWidget* owner = m_window->parentWidget()) {
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        m_window->move(centre - QPoint(m_window->width() / 2, m_window->height() / 2));
    }
}

int CQtSheetHost::RunModal()
{
    Build();
    m_sheet->InitSheet();
    Grow();
    // Initialising may already end the sheet. No loop is running then to be left, and starting one
    // would keep a finished sheet on the screen.
    if (!m_sheet->IsEnded()) {
        m_in_exec = true;
        m_window->exec();
        m_in_exec = false;
    }
    return m_sheet->GetResult();
}

bool CQtSheetHost::CreateModeless()
{
    Build();
    // Unlike the modal path, the window is shown before the sheet is initialised, and the call
    // returns while the sheet stays open.
    m_window->setModal(false);
    m_window->show();
    m_sheet->InitSheet();
    Grow();
    return true;
}

void CQtSheetHost::EndModal(int result)
{
    if (!m_window)
        return;
    // The flag tells the window whether RunModal's exec is waiting for this result.
    m_window->End(result, m_in_exec);
}

void CQtSheetHost::Destroy()
{
    // The sheet pointer is cleared first, so the tab and button handlers do nothing from here on.
    // Deletion is deferred because the call may come from one of those handlers.
    m_sheet = nullptr;
    if (m_window) {
        m_window->Release();
        m_window.clear();
    }
    deleteLater();
}

IDialogHost* CQtSheetHost::CreatePageHost(CPropertyPage& page, int index)
{
    if (!m_tabs || index < 0 || index >= m_tabs->count())
        return nullptr;
    m_page_created = true;
    auto* host = new CQtPageHost(page, m_tabs->widget(index));
    // Tab reads the row of tabs, the page, then the sheet's buttons.
    std::vector<QWidget*> chain{m_tabs->tabBar()};
    for (QWidget* stop : host->TabStops())
        chain.push_back(stop);
    for (QPushButton* button : {m_ok, m_cancel, m_apply})
        if (button)
            chain.push_back(button);
    // Each widget is linked to the one before it: tab bar, first field, second field, OK. Qt
    // orders widgets in pairs, so the chain must be walked from its start.
    for (std::size_t k = 1; k < chain.size(); ++k)
        QWidget::setTabOrder(chain[k - 1], chain[k]);
    return host;
}

void CQtSheetHost::ShowPage(int index)
{
    if (!m_tabs)
        return;
    // The change comes from the sheet here; without the flag the tab signal would call
    // SetActivePage again.
    m_switching = true;
    m_tabs->setCurrentIndex(index);
    m_switching = false;
    // Pages were measured in advance: the window grows only where a page,
    // filled in when first shown, asks for more than its declaration showed.
    if (m_page_created)
        m_window->GrowToLayout();
    // Cleared after use, so returning to a page that already exists does not grow the window.
    m_page_created = false;
}

void CQtSheetHost::ApplyEnabledChanged(bool enabled)
{
    if (m_apply)
        m_apply->setEnabled(enabled);
}

void CQtSheetHost::BringToTop()
{
    if (m_window)
        m_window->BringToTop();
}

}  // namespace qx::qt
