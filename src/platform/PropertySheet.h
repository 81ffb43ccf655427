// A property sheet: pages in tabs, in the order they were added, with OK,
// Cancel and Apply (modal) or as a modeless window without buttons that
// Escape and the close box close. Page changes, Apply and OK follow the
// usual rules: the page being left validates itself first; Apply and OK
// apply every page that has been shown; Apply is enabled while a page is
// modified. The logic lives here; a backend (ISheetHost) shows the tabs.
#pragma once

#include "platform/DialogHost.h"
#include "platform/SheetHost.h"

#include <string>
#include <vector>

namespace qx {

class CPropertyPage;

class CPropertySheet {
public:
    explicit CPropertySheet(std::string caption, int start_page = 0);
    virtual ~CPropertySheet();
    CPropertySheet(const CPropertySheet&) = delete;
    CPropertySheet& operator=(const CPropertySheet&) = delete;

    // Pages are not owned; they must outlive the sheet's window.
    void AddPage(CPropertyPage& page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    int GetActiveIndex() const { return m_active; }
    CPropertyPage* GetActivePage() const { return GetPage(m_active); }
    // Leaves the active page (which may refuse) and shows `index`.
    bool SetActivePage(int index);
    bool SetActivePage(const CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

    const std::string& GetTitle() const { return m_title; }
    // Modeless sheets have no buttons unless asked for.
    bool m_show_buttons = true;
    bool m_minimize_box = false;
    // Pixels added to the window's width and height when it opens (the
    // program's fixed dialog font size); the window is then centred on its owner.
    int m_grow_pixels = 0;
    // The growth of the height when it differs from the width's (-1: the same).
    int m_grow_height_pixels = -1;

    int DoModal();
    bool Create();
    void DestroyWindow();
    bool HasWindow() const { return m_host != nullptr; }
    bool IsModal() const { return m_modal; }
    void EndDialog(int result);
    bool IsEnded() const { return m_ended; }
    int GetResult() const { return m_result; }
    void BringToTop();

    // The buttons, as the user presses them.
    bool PressOK();
    void PressCancel();
    bool PressApply();
    bool IsApplyEnabled() const;

    // Overridables.
    virtual void OnInitDialog() {}
    virtual void OnClose();       // Escape or the close box; default: Cancel (modal) or destroy (modeless)
    virtual void OnDestroy() {}
    virtual void PostNcDestroy() {}  // last call on a closed window; a self-deleting sheet deletes itself here

    // For the backend.
    void InitSheet();                 // the window exists: activate the start page
    void PageGone(CPropertyPage& page);  // a page is being destroyed
    void PageModifiedChanged();
    ISheetHost* Host() { return m_host; }

private:
    bool CreatePageWindow(int index);
    void DestroyPages();

    std::string m_title;
    std::vector<CPropertyPage*> m_pages;
    int m_start = 0;
    int m_active = -1;
    ISheetHost* m_host = nullptr;
    bool m_modal = false;
    bool m_ended = false;
    int m_result = 2;
};

}  // namespace qx
