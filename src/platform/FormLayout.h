// The form layout of a dialog whose controls carry no positions, as a tree
// the backends render: fields (a label and its control), group boxes that
// frame their controls, columns, rows, and the button row at the bottom.
// The rules are those of DialogTemplate.h.
#pragma once

#include "platform/DialogTemplate.h"

#include <vector>

namespace qx {

struct FormNode {
    enum class Kind {
        Form,     // children one under the other (the root, a column, a group's inside)
        Group,    // `control` is the group box; one Form child holds what it frames
        Columns,  // Form children side by side
        Row,      // Control children on one line
        Field,    // `label` (or -1) and `control`
        Buttons,  // the dialog's button row: Control children, OK and Cancel last
    };
    Kind kind = Kind::Form;
    int label = -1;       // indexes into DialogTemplate::controls
    int control = -1;
    int spin = -1;        // an up-down control shown inside `control` (kStyleAutoBuddy after an edit)
    bool below = false;   // Field: the control goes under its label at full width (lists, multi-line edits)
    std::vector<FormNode> children;
};

// A spin with kStyleAutoBuddy right after a single-line edit: shown inside it.
bool IsSpinBuddy(const DialogTemplate& t, std::size_t spin_index);
// Controls that take the field column after a label.
bool IsFieldKind(ControlKind kind);
// Lists and multi-line edits: tall fields that go under their label.
bool IsTallField(const ControlDecl& decl);

FormNode PlanFormLayout(const DialogTemplate& t);

// Whether every control has a position in dialog units (else: a form).
bool IsPlacedLayout(const DialogTemplate& t);

// Every control's index in reading order, the order Tab visits them. Placed
// controls: rows top to bottom (a control whose top lies above the middle of
// a row's shortest member joins that row), left to right within a row; a
// group box is read where it stands, the controls it frames right after it.
// A form: the order of its plan (a label, then its field; columns one after
// the other; the button row last). A buddy spin follows its edit.
std::vector<std::size_t> ReadingOrder(const DialogTemplate& t);

}  // namespace qx
