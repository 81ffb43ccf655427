// What shows child edits (CChildEdit): a view's window or a list control's.
#pragma once

namespace qx {

class CChildEdit;

class IChildEditHost {
public:
    virtual ~IChildEditHost() = default;
    virtual void ChildEditChanged(CChildEdit& edit) = 0;   // created, moved, changed
    virtual void ChildEditDestroyed(CChildEdit& edit) = 0;
};

}  // namespace qx
