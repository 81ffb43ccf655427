/*
 * Turns a dialog template into a tree of form nodes and works out the order in which its controls
 * are read. CPlanner merges layout marks and controls into one stream and parses it by recursion,
 * with one read position shared by all levels, so an outer level goes on where an inner one
 * stopped. ReadingOrder sorts placed controls by their rectangles through CPlacedReader, or walks
 * the planned tree with ReadForm. It then completes the result so that it holds each control index
 * exactly once.
 */
#include "platform/FormLayout.h"

#include <algorithm>
#include <tuple>

namespace qx {
namespace {

FormNode Node(FormNode::Kind kind)
{
    FormNode n;
    n.kind = kind;
    return n;
}

// A stream of layout marks and controls in declaration order.
struct Item {
    bool is_mark = false;
    LayoutOp op = LayoutOp::EndGroup;
    int control = -1;
};

// Keeps a reference to the template, which must outlive it. Plan uses up the stream, so a planner
// serves for one plan.
class CPlanner {
public:
    explicit CPlanner(const DialogTemplate& t) : m_t(t)
    {
        std::size_t mark = 0;
        // Runs one step past the last control to take the marks that stand after it. With two
        // controls and marks at 0 and 2, the stream is mark, control 0, control 1, mark. The marks
        // are taken in list order, so they must be sorted by `at`.
        for (std::size_t i = 0; i <= t.controls.size(); ++i) {
            for (; mark < t.layout.size() && t.layout[mark].at <= i; ++mark)
                m_items.push_back(Item{true, t.layout[mark].op, -1});
            if (i < t.controls.size())
                m_items.push_back(Item{false, LayoutOp::EndGroup, static_cast<int>(i)});
        }
    }

    FormNode Plan()
    {
        FormNode root;
        FormNode buttons = Node(FormNode::Kind::Buttons);
        // OK and Cancel are held back here and appended after the other buttons, wherever the
        // template declares them. The button row is added to the root even when it has no
        // children.
        std::vector<FormNode> end_buttons;
        while (m_pos < m_items.size()) {
            Fill(root, Stop::Top, &buttons, &end_buttons);
            if (m_pos < m_items.size())
                ++m_pos;  // a stray end mark
        }
        for (FormNode& b : end_buttons)
            buttons.children.push_back(std::move(b));
        root.children.push_back(std::move(buttons));
        return root;
    }

private:
    // What ends the container being filled. Top runs to the end of the stream. Explicit and Column
    // return at any end mark and leave the caller to check which one it is. Implicit is a group
    // box without marks around it: it returns at any mark, and also at another group box, a push
    // button or a later control with kStyleGroup.
    enum class Stop { Top, Explicit, Implicit, Column };

    const ControlDecl& Decl(int index) const { return m_t.controls[static_cast<std::size_t>(index)]; }
    bool Skipped(int index) const { return Decl(index).kind == ControlKind::Spin; }  // in its edit, or nowhere
    // Looks in the template and not in the stream, so a mark between an edit and its spin does not
    // part them.
    int SpinAfter(int index) const
    {
        const std::size_t next = static_cast<std::size_t>(index) + 1;
        return next < m_t.controls.size() && IsSpinBuddy(m_t, next) ? static_cast<int>(next) : -1;
    }
    const Item* Peek(std::size_t ahead = 0) const
    {
        return m_pos + ahead < m_items.size() ? &m_items[m_pos + ahead] : nullptr;
    }

    // Fills `form` until the end of its container; a mark that ends it is left unread.
    void Fill(FormNode& form, Stop stop, FormNode* buttons, std::vector<FormNode>* end_buttons)
    {
        // The first control inside an implicit group may carry kStyleGroup itself; only a later
        // one with that style ends the group.
        bool first = true;
        while (const Item* item = Peek()) {
            if (item->is_mark) {
                switch (item->op) {
                case LayoutOp::BeginGroup: {
                    if (stop == Stop::Implicit)
                        return;
                    ++m_pos;
                    const Item* box = Peek();
                    // A group mark with no control right after it is dropped, and what follows
                    // stays in the current container. Otherwise the next control becomes the box,
                    // whatever its kind.
                    if (!box || box->is_mark)
                        break;
                    ++m_pos;
                    FormNode group = Node(FormNode::Kind::Group);
                    group.control = box->control;
                    FormNode inside;
                    Fill(inside, Stop::Explicit, nullptr, nullptr);
                    // Only the matching end mark is taken. Any other is left for the level
                    // outside: if a group in a column lacks its EndGroup, the NextColumn that
                    // ended the group then ends the column too.
                    if (const Item* end = Peek(); end && end->is_mark && end->op == LayoutOp::EndGroup)
                        ++m_pos;
                    group.children.push_back(std::move(inside));
                    form.children.push_back(std::move(group));
                    break;
                }
                case LayoutOp::BeginColumns: {
                    if (stop == Stop::Implicit)
                        return;
                    ++m_pos;
                    FormNode columns = Node(FormNode::Kind::Columns);
                    // One pass for each column: NextColumn starts another pass, anything else ends
                    // the set. Two NextColumn marks therefore give three columns, and a column may
                    // be empty.
                    for (;;) {
                        FormNode column;
                        Fill(column, Stop::Column, nullptr, nullptr);
                        columns.children.push_back(std::move(column));
                        const Item* end = Peek();
                        if (end && end->is_mark && end->op == LayoutOp::NextColumn) {
                            ++m_pos;
                            continue;
                        }
                        if (end && end->is_mark && end->op == LayoutOp::EndColumns)
                            ++m_pos;
                        break;
                    }
                    form.children.push_back(std::move(columns));
                    break;
                }
                case LayoutOp::BeginRow: {
                    if (stop == Stop::Implicit)
                        return;
                    ++m_pos;
                    FormNode row = Node(FormNode::Kind::Row);
                    // A row is flat: it runs to the next mark of any kind, and a label in it
                    // becomes a field of its own instead of being paired with the control after
                    // it.
                    while (const Item* in = Peek()) {
                        if (in->is_mark)
                            break;
                        ++m_pos;
                        if (Skipped(in->control))
                            continue;
                        FormNode c = Node(FormNode::Kind::Field);
                        c.control = in->control;
                        c.spin = SpinAfter(in->control);
                        row.children.push_back(std::move(c));
                    }
                    if (const Item* end = Peek(); end && end->is_mark && end->op == LayoutOp::EndRow)
                        ++m_pos;
                    form.children.push_back(std::move(row));
                    break;
                }
                case LayoutOp::EndGroup:
                case LayoutOp::NextColumn:
                case LayoutOp::EndColumns:
                case LayoutOp::EndRow:
                    if (stop == Stop::Top) {
                        ++m_pos;  // unmatched: ignored
                        break;
                    }
                    return;
                }
                first = false;
                continue;
            }
            const int index = item->control;
            const ControlDecl& decl = Decl(index);
            if (stop == Stop::Implicit) {
                // A control that ends the group is left unread, so the enclosing level places it.
                // For a group box, two edits and a push button, the edits go inside and the button
                // goes to the level that holds the box.
                const bool ends = decl.kind == ControlKind::GroupBox || decl.kind == ControlKind::PushButton ||
                                  (!first && decl.Has(kStyleGroup));
                if (ends)
                    return;
            }
            first = false;
            ++m_pos;
            // A buddy spin is already recorded in the `spin` of its edit. A spin that is no buddy
            // gets no node, and ReadingOrder adds its index at the end.
            if (Skipped(index))
                continue;
            if (decl.kind == ControlKind::GroupBox) {
                FormNode group = Node(FormNode::Kind::Group);
                group.control = index;
                FormNode inside;
                // No lists for buttons are needed here, because a push button ends an implicit
                // group before it could be added.
                Fill(inside, Stop::Implicit, nullptr, nullptr);
                group.children.push_back(std::move(inside));
                form.children.push_back(std::move(group));
                continue;
            }
            // `buttons` is null inside columns and marked groups, so a push button there stays in
            // place as a field. Only the top level moves buttons to the bottom row.
            if (decl.kind == ControlKind::PushButton && buttons) {
                FormNode b = Node(FormNode::Kind::Field);
                b.control = index;
                if (decl.id == IDOK || decl.id == IDCANCEL)
                    end_buttons->push_back(std::move(b));
                else
                    buttons->children.push_back(std::move(b));
                continue;
            }
            FormNode field = Node(FormNode::Kind::Field);
            const Item* next = Peek();
            // A label takes the very next item as its field, but not across a mark. With a static
            // at 4, an edit at 5 and its buddy spin at 6, the node gets label 4, control 5 and
            // spin 6, and the next round passes over the spin. A static followed by anything else
            // stands alone in `control`.
            if (decl.kind == ControlKind::Static && next && !next->is_mark && IsFieldKind(Decl(next->control).kind)) {
                ++m_pos;
                field.label = index;
                field.control = next->control;
                field.below = IsTallField(Decl(next->control));
            } else {
                field.control = index;
            }
            field.spin = SpinAfter(field.control);
            form.children.push_back(std::move(field));
        }
    }

    const DialogTemplate& m_t;
    std::vector<Item> m_items;
    std::size_t m_pos = 0;
};

}  // namespace

bool IsSpinBuddy(const DialogTemplate& t, std::size_t spin_index)
{
    // The test for 0 keeps the index of the control before from wrapping around. An index past the
    // end is allowed and gives false, which callers rely on when they ask about the control after
    // the last.
    if (spin_index == 0 || spin_index >= t.controls.size())
        return false;
    const ControlDecl& spin = t.controls[spin_index];
    const ControlDecl& edit = t.controls[spin_index - 1];
    return spin.kind == ControlKind::Spin && spin.Has(kStyleAutoBuddy) && edit.kind == ControlKind::Edit &&
           !edit.Has(kStyleMultiline);
}

bool IsFieldKind(ControlKind kind)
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

bool IsTallField(const ControlDecl& decl)
{
    return decl.kind == ControlKind::ListBox || decl.kind == ControlKind::List ||
           (decl.kind == ControlKind::Edit && decl.Has(kStyleMultiline));
}

FormNode PlanFormLayout(const DialogTemplate& t)
{
    return CPlanner(t).Plan();
}

bool IsPlacedLayout(const DialogTemplate& t)
{
    // all_of is true for an empty list, so a dialog that has a size but no controls counts as
    // placed.
    return t.size.cx > 0 && t.size.cy > 0 &&
           std::all_of(t.controls.begin(), t.controls.end(), [](const ControlDecl& d) { return d.HasPosition(); });
}

namespace {

// Shared edges count as framed, so equal rectangles frame each other; CPlacedReader::Frame breaks
// that tie.
bool Frames(const CRect& outer, const CRect& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right && outer.bottom >= inner.bottom;
}

// Placed controls: each group box holds the controls it frames most closely.
class CPlacedReader {
public:
    explicit CPlacedReader(const DialogTemplate& t) : m_t(t), m_children(t.controls.size() + 1)
    {
        // Buddy spins are left out of the lists; Read puts each one straight after its edit.
        for (std::size_t i = 0; i < t.controls.size(); ++i)
            if (!IsSpinBuddy(t, i))
                m_children[Frame(i) + 1].push_back(i);
    }

    void Read(std::vector<std::size_t>& out) const { Read(-1, out); }

private:
    // The smallest group box around control `i` (-1: none); of two boxes
    // with one rectangle, the one declared first frames the other.
    int Frame(std::size_t i) const
    {
        const CRect& r = m_t.controls[i].rect;
        int best = -1;
        for (std::size_t g = 0; g < m_t.controls.size(); ++g) {
            const CRect& f = m_t.controls[g].rect;
            // Without the rule for equal rectangles, two such boxes would each be the parent of
            // the other, and Read, which starts from the dialog, would reach neither.
            if (g == i || m_t.controls[g].kind != ControlKind::GroupBox || !Frames(f, r) || (f == r && g > i))
                continue;
            if (best < 0 || Area(f) < Area(m_t.controls[static_cast<std::size_t>(best)].rect))
                best = static_cast<int>(g);
        }
        return best;
    }
    // Widened before the multiplication, so that the product of two large sides does not overflow
    // int.
    static long long Area(const CRect& r) { return static_cast<long long>(r.Width()) * r.Height(); }

    // Writes out what `parent` frames, row by row, and calls itself for each group box it meets,
    // so the contents of a box come before the next control of the same row.
    void Read(int parent, std::vector<std::size_t>& out) const
    {
        std::vector<std::size_t> units = m_children[static_cast<std::size_t>(parent + 1)];
        const auto& c = m_t.controls;
        // The index comes last in the comparison because std::sort does not keep the order of
        // equal elements; controls at one position thus stay in declaration order.
        std::sort(units.begin(), units.end(), [&](std::size_t a, std::size_t b) {
            return std::tie(c[a].rect.top, c[a].rect.left, a) < std::tie(c[b].rect.top, c[b].rect.left, b);
        });
        std::vector<std::vector<std::size_t>> rows;
        int middle = 0;  // twice the middle of the row's shortest member
        for (std::size_t u : units) {
            const CRect& r = c[u].rect;
            // Both sides are doubled to avoid halving. A control from 10 to 24 gives 34: one with
            // its top at 16 (32) joins the row, one at 17 (34) starts a new one.
            if (rows.empty() || 2 * r.top >= middle) {
                rows.emplace_back();
                middle = r.top + r.bottom;
            }
            rows.back().push_back(u);
            // Taking the minimum keeps a tall control from drawing in the rows beside it. A list
            // from 10 to 100 gives 110, but a label from 10 to 18 lowers that to 28, so a control
            // with its top at 20 (40) starts a new row.
            middle = std::min(middle, r.top + r.bottom);
        }
        for (std::vector<std::size_t>& row : rows) {
            std::sort(row.begin(), row.end(), [&](std::size_t a, std::size_t b) {
                return std::tie(c[a].rect.left, c[a].rect.top, a) < std::tie(c[b].rect.left, c[b].rect.top, b);
            });
            for (std::size_t u : row) {
                out.push_back(u);
                if (IsSpinBuddy(m_t, u + 1))
                    out.push_back(u + 1);
                if (c[u].kind == ControlKind::GroupBox)
                    Read(static_cast<int>(u), out);
            }
        }
    }

    const DialogTemplate& m_t;
    std::vector<std::vector<std::size_t>> m_children;  // by framing group box + 1 (0: the dialog)
};

// Adds a node's own controls before those of its children. The other kinds hold no control
// themselves, and an index of -1 means that part is absent.
void ReadForm(const FormNode& node, std::vector<std::size_t>& out)
{
    const auto add = [&out](int index) {
        if (index >= 0)
            out.push_back(static_cast<std::size_t>(index));
    };
    if (node.kind == FormNode::Kind::Field) {
        add(node.label);
        add(node.control);
        add(node.spin);
    } else if (node.kind == FormNode::Kind::Group) {
        add(node.control);
    }
    for (const FormNode& child : node.children)
        ReadForm(child, out);
}

}  // namespace

std::vector<std::size_t> ReadingOrder(const DialogTemplate& t)
{
    std::vector<std::size_t> order;
    if (IsPlacedLayout(t))
        CPlacedReader(t).Read(order);
    else
        ReadForm(PlanFormLayout(t), order);
    // Whatever the plan left out keeps its place at the end, each control once.
    std::vector<bool> seen(t.controls.size(), false);
    std::vector<std::size_t> unique;
    for (std::size_t i : order)
        if (i < seen.size() && !seen[i]) {
            seen[i] = true;
            unique.push_back(i);
        }
    // With four controls and an order of 2, 0, this adds 1 and 3, giving 2, 0, 1, 3.
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (!seen[i])
            unique.push_back(i);
    return unique;
}

}  // namespace qx
