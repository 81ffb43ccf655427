// The in-place editor of a table cell: Enter stores the text through the
// owning table, Tab moves the editor to the owner's next column, Ctrl+A
// selects the whole text and Escape is swallowed (no character, no commit).
#pragma once

namespace qx {
class CChildEdit;
struct Modifiers;
}  // namespace qx

class CEditFloat {
public:
    enum EOwnerKind { kNoOwner = 0, kComponentTable = 1, kRegionsTable = 2 };

    // What the editor asks of the table it edits.
    class IOwner {
    public:
        virtual ~IOwner() = default;
        virtual void StoreEditorText() = 0;   // commit the edited cell
        virtual void MoveToNextColumn() = 0;  // same row, next column (wrapping)
    };

    CEditFloat() = default;
    CEditFloat(int owner_kind, IOwner* owner) : m_owner_kind(owner_kind), m_owner(owner) {}

    int GetOwnerKind() const { return m_owner_kind; }
    // Routes the keys of `edit` through OnKey.
    void Attach(qx::CChildEdit& edit);
    // True when the key is taken; false leaves it to the edit's own handling.
    bool OnKey(qx::CChildEdit& edit, int key, const qx::Modifiers& modifiers);

private:
    int m_owner_kind = kNoOwner;
    IOwner* m_owner = nullptr;
};
