// A stand-in for a view that is not built yet: it says what it stands for
// and lists the document's blocks as text, or shows why the document has
// no file. Report frames host it until the report view is built.
#pragma once

#include "platform/View.h"

#include <string>

class CPlaceholderView : public qx::CView {
public:
    enum class Role { Spectrum, Browser, Report };
    explicit CPlaceholderView(Role role) : m_role(role) {}
    Role GetRole() const { return m_role; }
    void OnDraw(qx::CDrawContext& dc) override;
    void OnUpdate(qx::CView* sender, long hint) override;
    void OnSize(int cx, int cy) override;

private:
    Role m_role;
    int m_line_height = 16;
};
