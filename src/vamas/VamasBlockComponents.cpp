// The block's component list: list operations that keep the index
// references between components valid, and the flattening of link chains.
#include "vamas/VamasBlock.h"

#include "fit/Component.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <vector>

namespace {

// Edits the component list and collapses chains of links so that a linked component refers
// straight to the end of its chain. Components refer to each other by position in the list,
// through position, FWHM and area links and through area-sum terms, so appending and removing must
// renumber these references along with the move. Flattening walks each chain with FollowToEnd,
// which adds up offsets or multiplies factors, and then stores the combined value as one direct
// link. CopyComponents flattens before it copies.
bool ValidIndex(int index, int n)
{
    return index >= 0 && index < n;
}

// Rewrites the area-sum text from the terms, after their indices changed.
void RewriteAreaSumText(CComponent& c)
{
    // The text names components by letter, and the letter comes from the index, so renumbered
    // terms need new text.
    std::string text;
    for (int t = 0; t < c.GetAreaSumTermCount(); ++t) {
        std::string letter;
        CComponent::GetLetterLabel(c.GetAreaSumTermIndex(t), letter);
        if (!text.empty())
            text += " + ";
        qx::AppendFormat(text, "%s*%lg", letter.c_str(), c.GetAreaSumTermFactor(t));
    }
    c.m_area_sum_text = text;
}

// Applies `map` to every area-sum term index of `c`; rewrites the text when one changed.
template <typename Map>
void RemapAreaSum(CComponent& c, Map map)
{
    bool changed = false;
    for (int& index : c.m_area_sum_index) {
        const int mapped = map(index);
        if (mapped != index) {
            index = mapped;
            changed = true;
        }
    }
    if (changed)
        RewriteAreaSumText(c);
}

bool NamesInAreaSum(const CComponent& c, int index)
{
    return std::find(c.m_area_sum_index.begin(), c.m_area_sum_index.end(), index) != c.m_area_sum_index.end();
}

}  // namespace

// ---- List operations ------------------------------------------------------

int CVamasBlock::InsertComponentSlot(int index)
{
    if (index < 0)
        return 0;
    const int n = GetNumberOfComponents();
    m_components.resize(static_cast<std::size_t>(n) + 1);
    // Runs from the top down so that no component is overwritten before it has moved up. The slot
    // at index still holds its former component afterwards; with index equal to the old count, the
    // new last element is a default one.
    for (int i = n - 1; i >= index; --i)
        m_components[static_cast<std::size_t>(i) + 1] = m_components[static_cast<std::size_t>(i)];
    return 1;
}

int CVamasBlock::CopyComponents(std::vector<CComponent>& destination)
{
    int failing = -1;
    // Flattening changes this block's own list too, not just the copy handed out.
    FlattenComponentLinks(failing);
    if (&destination != &m_components)
        destination = m_components;
    return GetNumberOfComponents();
}

int CVamasBlock::AppendComponents(const std::vector<CComponent>& source)
{
    const std::vector<CComponent> copies = source;  // the source may be this block's own list
    const int a = GetNumberOfComponents();
    for (const CComponent& c : copies) {
        m_components.push_back(c);
        m_components.back().SetShift(0.0);
    }
    const int total = GetNumberOfComponents();
    // Moves an index within the source to its place behind the a components already here: with a =
    // 3 and two appended, source index 1 becomes 4. Negative values mean no link and stay as they
    // are.
    auto rebase = [a, total](int c) { return (c >= 0 && a + c < total) ? a + c : c; };
    for (int i = a; i < total; ++i) {
        CComponent& c = m_components[static_cast<std::size_t>(i)];
        c.SetAreaLinkIndex(rebase(c.GetAreaLinkIndex()));
        c.SetFwhmLinkIndex(rebase(c.GetFwhmLinkIndex()));
        c.SetPositionLinkIndex(rebase(c.GetPositionLinkIndex()));
        RemapAreaSum(c, rebase);
    }
    return total - a;
}

int CVamasBlock::RemoveComponent(int index)
{
    const int n = GetNumberOfComponents();
    if (!ValidIndex(index, n))
        return 0;
    // A component that another one follows by a link or an area sum stays.
    for (const CComponent& c : m_components)
        if (c.IsLinkedTo(index) || NamesInAreaSum(c, index))
            return 0;
    for (CComponent& c : m_components) {
        c.RebaseLinksAfterRemoval(index);
        // No term can equal index here, since such a reference has already refused the removal.
        // Removing component 2 turns term 4 into 3 and leaves term 1 alone.
        RemapAreaSum(c, [index](int t) { return t > index ? t - 1 : t; });
    }
    m_components.erase(m_components.begin() + index);
    return 1;
}

int CVamasBlock::ClearComponents()
{
    m_components.clear();
    return 1;
}

// Identifies a component by its address in the list, not by its contents, so a copy of a listed
// component gives -1.
int CVamasBlock::IndexOfComponent(const CComponent* component) const
{
    if (component == nullptr || m_components.empty())
        return -1;
    const CComponent* first = m_components.data();
    if (component < first || component >= first + m_components.size())
        return -1;
    return static_cast<int>(component - first);
}

// ---- Flattening links -----------------------------------------------------

namespace {

enum class Link { Position, Fwhm, Area };

int LinkOf(const CComponent& c, Link kind)
{
    switch (kind) {
    case Link::Position: return c.GetPositionLinkIndex();
    case Link::Fwhm: return c.GetFwhmLinkIndex();
    default: return c.GetAreaLinkIndex();
    }
}

// Follows the `kind` links from i; `end` is the first component without a
// usable link and `combined` the offsets (sum) or factors (product) before
// it. FALSE on a loop, a missing component, or, with `mode` >= 0, a linked
// member whose FWHM link mode differs.
bool FollowToEnd(const std::vector<CComponent>& list, int i, Link kind, bool product, int mode, bool stop_on_bad,
                 int& end, double& combined, int& failing)
{
    const int n = static_cast<int>(list.size());
    combined = product ? 1.0 : 0.0;
    int a = i;
    // The walk is bounded because a loop need not pass through i: from 0 -> 1 -> 2 -> 1 the test
    // next == i never fires, and running out of steps reports the loop instead.
    for (int step = 0; step <= n; ++step) {
        // Written at every step, so it names the component where the walk stopped and is
        // overwritten on success as well.
        failing = a;
        const CComponent& c = list[static_cast<std::size_t>(a)];
        const int next = LinkOf(c, kind);
        if (next < 0 || (stop_on_bad && next >= n)) {
            end = a;
            return true;
        }
        if (next >= n || next == i)
            return false;
        if (mode >= 0 && a != i && c.GetFwhmLinkMode() != mode)
            return false;
        double value = 0.0;
        switch (kind) {
        case Link::Position: value = c.GetPositionLinkOffset(); break;
        case Link::Fwhm: value = c.GetFwhmLinkValue(); break;
        case Link::Area: value = c.GetAreaLinkFactor(); break;
        }
        // The start component's own value counts as well: offsets 1.0 from 2 to 1 and 0.5 from 1
        // to 0 give component 2 a direct offset of 1.5 to 0.
        combined = product ? combined * value : combined + value;
        a = next;
    }
    return false;
}

}  // namespace

int CVamasBlock::FlattenComponentLinks(int& failing_index)
{
    const int n = GetNumberOfComponents();
    for (int i = 0; i < n; ++i) {
        int end = i;
        double offset = 0.0;
        if (!FollowToEnd(m_components, i, Link::Position, false, -1, false, end, offset, failing_index))
            return 0;
        // Storing the result while the loop still runs is harmless to later chains, because a
        // shortened link carries the same total to the same end. A failure further on returns 0
        // but keeps the links flattened so far.
        if (end != i)
            m_components[static_cast<std::size_t>(i)].SetLink(7, offset, end);
    }
    if (!FlattenFwhmLinks(failing_index))
        return 0;
    for (int i = 0; i < n; ++i) {
        int end = i;
        double factor = 1.0;
        if (!FollowToEnd(m_components, i, Link::Area, true, -1, false, end, factor, failing_index))
            return 0;
        if (end != i)
            m_components[static_cast<std::size_t>(i)].SetLink(3, factor, end);
    }
    return 1;
}

int CVamasBlock::FlattenFwhmLinks(int& failing_index)
{
    const int n = GetNumberOfComponents();
    for (int mode = 0; mode <= 1; ++mode) {
        for (int i = 0; i < n; ++i) {
            CComponent& c = m_components[static_cast<std::size_t>(i)];
            if (c.GetFwhmLinkMode() != mode)
                continue;
            int end = i;
            double value = 0.0;
            // Mode 1 multiplies the link values and mode 0 adds them, so a chain that mixes the
            // two has no single combined value and is refused. An index past the end of the list
            // ends the chain here instead of failing, unlike for position and area links.
            if (!FollowToEnd(m_components, i, Link::Fwhm, mode == 1, mode, true, end, value, failing_index))
                return 0;
            if (end != i)
                c.SetLink(5, value, end);
        }
    }
    return 1;
}

