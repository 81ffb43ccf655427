// Declarations of dialog and property-page controls: what a dialog class
// states in its constructor (id, kind, caption, position, style), from which
// the Qt backend builds widgets and the headless backend builds its model.
// Positions are in dialog units where a template gives them (a quarter of
// the average character width and an eighth of the line height of the
// dialog's font; a drop-down combo box's height is that of its open list).
// Controls without positions are laid out as a form in declaration order:
// a label before a field shares its line, lists and multi-line edits go
// below their label at full width, group boxes frame the controls declared
// in them, and the layout marks below place controls in columns or on one
// row. A group box added without BeginGroup frames the controls after it up
// to the next group box, push button, layout mark or control that starts a
// group (kStyleGroup).
#pragma once

#include "platform/Geometry.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qx {

// Standard command and end codes.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

enum class ControlKind {
    Static,       // text
    GroupBox,
    Edit,
    CheckBox,
    RadioButton,
    PushButton,
    ComboBox,
    ListBox,      // a plain list of strings
    List,         // a list control (report view), see CListCtrl
    Spin,         // up-down buttons in the single-line edit declared just before (style kStyleAutoBuddy)
    Slider,
    Progress,
    OwnerDraw,    // a button painted by the dialog through the drawing context
};

// Style bits; not every bit applies to every kind.
enum : unsigned {
    kStyleGroup = 1u << 0,          // starts a group (radio groups, tab groups)
    kStyleHidden = 1u << 1,
    kStyleDisabled = 1u << 2,
    kStyleDefault = 1u << 3,        // default push button (Enter)
    kStyleMultiline = 1u << 4,      // edit
    kStyleReadOnly = 1u << 5,       // edit
    kStyleWantReturn = 1u << 6,     // multi-line edit takes Enter as a new line
    kStyleNumber = 1u << 7,         // edit takes digits only
    kStyleCentre = 1u << 8,         // text centred (static, edit)
    kStyleRight = 1u << 9,          // text right-aligned
    kStyleVScroll = 1u << 10,
    kStyleDropDownList = 1u << 11,  // combo: choose from the list only
    kStyleSort = 1u << 12,          // combo, list box: items sorted
    kStyleAutoBuddy = 1u << 13,     // spin: buddy is the previous control
    kStyleSingleSel = 1u << 14,     // list: one row at a time
    kStyleOwnerDrawFixed = 1u << 15,  // list: rows of one height painted by the owner
    kStyleOwnerData = 1u << 16,     // list: virtual rows, texts on request
    kStyleShowSelAlways = 1u << 17, // list
    kStyleNoHeader = 1u << 19,      // list
    kStyleVertical = 1u << 20,      // slider, progress
    kStyleSunken = 1u << 21,        // static, owner draw: sunken frame
    kStyleNotify = 1u << 22,        // static: reports clicks
    kStyleAutoHScroll = 1u << 23,   // multi-line edit: long lines scroll sideways, never wrap
};

struct ControlDecl {
    int id = 0;
    ControlKind kind = ControlKind::Static;
    std::string text;
    CRect rect;           // dialog units (left, top, right, bottom); empty for form layout
    unsigned style = 0;

    bool Has(unsigned bit) const { return (style & bit) != 0; }
    bool HasPosition() const { return !rect.IsRectEmpty(); }
};

// Structure of a form layout, recorded between the controls.
enum class LayoutOp { BeginGroup, EndGroup, BeginColumns, NextColumn, EndColumns, BeginRow, EndRow };

struct LayoutMark {
    std::size_t at = 0;  // before the control with this index (the count declared before the mark)
    LayoutOp op = LayoutOp::EndGroup;
};

struct DialogTemplate {
    int id = 0;                 // template number, for reference
    std::string caption;
    CSize size;                 // dialog units; empty: sized to the form layout
    bool close_box = true;      // false: no close box (the window cannot be closed by the user)
    bool minimize_box = false;
    std::vector<ControlDecl> controls;
    std::vector<LayoutMark> layout;
};

}  // namespace qx
