// Menus, accelerators, tool bars and status-bar panes, declared as tables of
// command numbers. The main window builds them; captions may carry "&" for
// the mnemonic and "\t" before the shortcut text.
#pragma once

#include "platform/Keys.h"

#include <string>
#include <vector>

namespace qx {

struct MenuItem {
    std::string caption;
    int id = 0;                   // command; 0 for a popup or a separator
    std::vector<MenuItem> items;  // popup entries
    bool separator = false;

    static MenuItem Command(std::string caption, int id) { return MenuItem{std::move(caption), id, {}, false}; }
    static MenuItem Popup(std::string caption, std::vector<MenuItem> items)
    {
        return MenuItem{std::move(caption), 0, std::move(items), false};
    }
    static MenuItem Separator() { return MenuItem{{}, 0, {}, true}; }
};

struct Accelerator {
    int key = 0;          // virtual key (VK_F1, 'C', VK_INSERT...)
    Modifiers modifiers;
    int id = 0;           // command
};

struct ToolBarSpec {
    int id = 0;                    // the command that shows and hides the bar
    std::string title;
    std::vector<int> buttons;      // command numbers; 0 is a separator
    bool visible = true;
    int icon_size = 24;            // pixels a side of the buttons' icons
};

enum class PaneKind { Message, Text, CapsLock, NumLock, ScrollLock };

struct StatusPaneSpec {
    int id = 0;
    PaneKind kind = PaneKind::Text;
    std::string text;     // sizes the pane at creation ("No File", "CAP", ...)
};

}  // namespace qx
