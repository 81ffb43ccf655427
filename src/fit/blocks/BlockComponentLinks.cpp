// Links between a block's components: link chains and area sums resolved
// into parameter values, the check that area links and sums end, and the
// bulk link, Comp Index and tag commands of the component table.
#include "fit/blocks/BlockComponentLinks.h"

#include "fit/Component.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

bool ValidIndex(int index, int n)
{
    return index >= 0 && index < n;
}

// WalkChain uses the value to pick which of the three Accumulate calls of CComponent follows the
// chain.
enum class Link { Position, Fwhm, Area };

// Walks the chain of `kind` links from component i, combining each visited
// component into `accumulator`. FALSE, with `failing` at the component where
// the walk stood, when the chain returns to i, names a component that does
// not exist, or does not end within n steps (a loop that avoids i).
bool WalkChain(const std::vector<CComponent>& list, int i, Link kind, double& accumulator, int& failing)
{
    const int n = static_cast<int>(list.size());
    int v = i;
    // A chain that ends visits a component at most once, so n steps are enough. With three
    // components linked 0 to 1, 1 to 2 and 2 back to 1, the walk from 0 stands at 0, 1 and 2, then
    // leaves the loop and returns FALSE.
    for (int step = 0; step < n; ++step) {
        // Written on every step, so it also changes on a walk that succeeds; it has meaning only
        // after FALSE.
        failing = v;
        const CComponent& c = list[static_cast<std::size_t>(v)];
        int next = -1;
        bool ok = true;
        switch (kind) {
        case Link::Position: ok = c.AccumulatePositionLink(i, accumulator, next); break;
        case Link::Fwhm: ok = c.AccumulateFwhmLink(i, accumulator, next); break;
        case Link::Area: ok = c.AccumulateAreaLink(i, accumulator, next); break;
        }
        // The range test has to come before next becomes v, because the subscript at the top of
        // the loop is unchecked.
        if (!ok || next >= n)
            return false;
        // A negative index means no further link, and the accumulator then holds the resolved
        // value.
        if (next < 0)
            return true;
        v = next;
    }
    return false;
}

}  // namespace

// Resolves in a fixed order: positions, widths, areas from links, then areas from sums, which read
// the areas written just before. Values are written as it goes, so a failure in a later stage
// leaves the results of the earlier ones in the block. An empty block returns 0.
int ApplyComponentConstraints(CVamasBlock& block, int& failing_index)
{
    const int n = block.GetNumberOfComponents();
    if (n == 0)
        return 0;
    for (int i = 0; i < n; ++i) {
        double position = 0.0;
        if (!WalkChain(block.m_components, i, Link::Position, position, failing_index))
            return 0;
        block.m_components[static_cast<std::size_t>(i)].SetParameter(CComponent::PARAM_POSITION, position, 0.0);
    }
    // This pass only proves that each width chain ends. The accumulated width is dropped, since
    // the sweeps below compute widths with the link mode taken into account.
    for (int i = 0; i < n; ++i) {
        double fwhm = 0.0;
        if (!WalkChain(block.m_components, i, Link::Fwhm, fwhm, failing_index))
            return 0;
    }
    // Marks components whose width is final. A width is computed only from a marked target, so a
    // chain resolves from its free end backwards. With 0 linked to 1, 1 to 2 and 2 free, the first
    // sweep marks 2, the second 1 and the third 0, so n sweeps cover the longest possible chain.
    std::vector<char> done(static_cast<std::size_t>(n), 0);
    for (int sweep = 0; sweep < n; ++sweep) {
        for (int q = 0; q < n; ++q) {
            CComponent& c = block.m_components[static_cast<std::size_t>(q)];
            if (done[static_cast<std::size_t>(q)])
                continue;
            const int target = c.GetFwhmLinkIndex();
            // A component without a width link keeps its own width and is a starting point for
            // those linked to it.
            if (!ValidIndex(target, n)) {
                done[static_cast<std::size_t>(q)] = 1;
                continue;
            }
            if (!done[static_cast<std::size_t>(target)])
                continue;
            const double base = block.m_components[static_cast<std::size_t>(target)].GetFwhm();
            // Mode 0 adds the link value, mode 1 multiplies by it, and another mode copies the
            // target's width. For a target of 1.2 and a value of 0.3 the results are 1.5, 0.36 and
            // 1.2.
            double fwhm = base;
            if (c.GetFwhmLinkMode() == 0)
                fwhm = base + c.GetFwhmLinkValue();
            else if (c.GetFwhmLinkMode() == 1)
                fwhm = base * c.GetFwhmLinkValue();
            c.SetParameter(CComponent::PARAM_FWHM, fwhm, 0.0);
            done[static_cast<std::size_t>(q)] = 1;
        }
    }
    if (!CheckAreaLinks(block))
        return 0;
    for (int i = 0; i < n; ++i) {
        // Starts at 1 where the position walk starts at 0: an area link holds a ratio, a position
        // link an offset.
        double area = 1.0;
        if (!WalkChain(block.m_components, i, Link::Area, area, failing_index))
            return 0;
        block.m_components[static_cast<std::size_t>(i)].SetParameter(CComponent::PARAM_AREA, area, 0.0);
    }
    for (int i = 0; i < n; ++i) {
        CComponent& c = block.m_components[static_cast<std::size_t>(i)];
        const int terms = c.GetAreaSumTermCount();
        if (terms == 0)
            continue;
        // Set before the terms are looked at, so that a refused term reports the component that
        // owns the sum.
        failing_index = i;
        double area = 0.0;
        for (int t = 0; t < terms; ++t) {
            const int index = c.GetAreaSumTermIndex(t);
            // The index is about to be used as a subscript, so a negative one is refused here,
            // whereas CheckAreaLinks passes over it.
            if (index == i || !ValidIndex(index, n))
                return 0;
            area += c.GetAreaSumTermFactor(t) * block.m_components[static_cast<std::size_t>(index)].GetArea();
        }
        // Replaces the area the link walk wrote for this component. Terms of 0.5 times 200 and
        // 0.25 times 400 give 200.
        c.SetParameter(CComponent::PARAM_AREA, area, 0.0);
    }
    return 1;
}

// Runs a depth-first walk from each component in turn, with an explicit stack in place of
// recursion. An area link takes precedence: the sum terms of a linked component are not followed.
// An empty block returns 0.
int CheckAreaLinks(const CVamasBlock& block)
{
    const int n = block.GetNumberOfComponents();
    if (n == 0)
        return 0;
    constexpr std::size_t kStackLimit = 1024;
    // An index is pushed only when it is first marked, and each step uses up one stack entry, so
    // this limit can trip only in a block of more than 10000 components.
    constexpr int kStepLimit = 10000;
    std::vector<char> reached(static_cast<std::size_t>(n));
    std::vector<int> stack;
    stack.reserve(kStackLimit);
    // Marks and pushes the area-sum terms of c; FALSE on a term that names
    // the start, a missing component, one already reached, or a full stack.
    auto push_terms = [&](const CComponent& c, int start) {
        for (int t = 0; t < c.GetAreaSumTermCount(); ++t) {
            const int f = c.GetAreaSumTermIndex(t);
            if (f == start || f >= n)
                return false;
            if (f < 0)
                continue;
            // A component reached twice from one start fails even without a loop. If 0 sums 1 and
            // 2 and both link to 3, the walk reaches 3 through 2, finds it marked when it comes to
            // 1, and the check returns 0.
            if (reached[static_cast<std::size_t>(f)] || stack.size() >= kStackLimit)
                return false;
            reached[static_cast<std::size_t>(f)] = 1;
            stack.push_back(f);
        }
        return true;
    };
    for (int i = 0; i < n; ++i) {
        // The marks belong to one start; left over from the previous one they would make shared
        // targets look like repeats.
        std::fill(reached.begin(), reached.end(), 0);
        stack.clear();
        const CComponent& own = block.m_components[static_cast<std::size_t>(i)];
        const int b = own.GetAreaLinkIndex();
        if (b == i || b >= n)
            return 0;
        if (b >= 0) {
            reached[static_cast<std::size_t>(b)] = 1;
            stack.push_back(b);
        } else if (!push_terms(own, i)) {
            return 0;
        }
        int steps = 0;
        while (!stack.empty()) {
            if (++steps > kStepLimit)
                return 0;
            const int c = stack.back();
            if (!ValidIndex(c, n))
                return 0;
            const CComponent& comp = block.m_components[static_cast<std::size_t>(c)];
            const int e = comp.GetAreaLinkIndex();
            if (e >= 0) {
                if (e == i || e >= n || reached[static_cast<std::size_t>(e)])
                    return 0;
                reached[static_cast<std::size_t>(e)] = 1;
                // Following a link replaces the top entry, so a long chain of links does not make
                // the stack grow.
                stack.back() = e;
            } else {
                // Popped before its terms are pushed, since afterwards the top would be one of
                // those terms. The reference comp points into the component list, not the stack,
                // and stays valid.
                stack.pop_back();
                if (!push_terms(comp, i))
                    return 0;
            }
        }
    }
    return 1;
}

// ---- Bulk link commands ---------------------------------------------------

namespace {

// Calls act(q, component) for each component a bulk command acts on besides
// k: those with k's Comp Index, or all of them; in order.
template <class Act>
void ForEachOther(std::vector<CComponent>& list, int k, int all, Act act)
{
    const int n = static_cast<int>(list.size());
    const int group = list[static_cast<std::size_t>(k)].GetCompIndex();
    for (int q = 0; q < n; ++q) {
        CComponent& c = list[static_cast<std::size_t>(q)];
        if (q != k && (all || c.GetCompIndex() == group))
            act(q, c);
    }
}

// Links the other components of k's group to k through parameter `link`
// with value(order, after), where order counts 1, 2, ... apart for those
// after k and those before it; the limits of the linked parameter are cleared.
template <class Value>
void SpreadLinks(std::vector<CComponent>& list, int k, int link, Value value)
{
    int after = 1, before = 1;
    // The orders follow the list from its top, not the distance from k. With k at 2 among five
    // members, components 0 and 1 get orders 1 and 2 before it, and 3 and 4 get 1 and 2 after it.
    ForEachOther(list, k, 0, [&](int q, CComponent& c) {
        c.SetLink(link, q > k ? value(after++, true) : value(before++, false), k);
        // The limits of a linked parameter sit in the slot after its link, hence link + 1.
        c.SetParameter(link + 1, 0.0, 0.0);
    });
}

}  // namespace

// A factor of 1.0 in multiplying mode makes the widths equal to the reference. Like the other link
// commands it stores links only; the widths follow when ApplyComponentConstraints runs.
int LinkFwhmToComponent(CVamasBlock& block, int index, int all)
{
    const int n = block.GetNumberOfComponents();
    if (!ValidIndex(index, n))
        return 0;
    ForEachOther(block.m_components, index, all, [&](int, CComponent& c) {
        c.SetFwhmLinkMode(1);
        c.SetLink(5, 1.0, index);
    });
    return 1;
}

int LockFwhmRatios(CVamasBlock& block, int index, int all)
{
    const int n = block.GetNumberOfComponents();
    if (!ValidIndex(index, n))
        return 0;
    const double reference = block.m_components[static_cast<std::size_t>(index)].GetFwhm();
    // Written as a negated comparison so that NaN is refused along with zero and negative widths,
    // before the division and before a link is changed.
    if (!(reference > 1e-200))
        return 0;
    ForEachOther(block.m_components, index, all, [&](int, CComponent& c) {
        c.SetFwhmLinkMode(1);
        // The present ratio is stored, so resolving the link gives back the present width: 1.8
        // against a reference of 1.5 stores 1.2, and 1.5 times 1.2 is 1.8.
        c.SetLink(5, c.GetFwhm() / reference, index);
    });
    return 1;
}

int LockAreaRatios(CVamasBlock& block, int index, int all)
{
    const int n = block.GetNumberOfComponents();
    if (!ValidIndex(index, n))
        return 0;
    const double reference = block.m_components[static_cast<std::size_t>(index)].GetArea();
    if (!(reference > 1e-200))
        return 0;
    // Area links are plain factors, so there is no mode to set as there is for widths.
    ForEachOther(block.m_components, index, all, [&](int, CComponent& c) {
        c.SetLink(3, c.GetArea() / reference, index);
    });
    return 1;
}

int LockPositionOffsets(CVamasBlock& block, int index, int reverse, int all)
{
    const int n = block.GetNumberOfComponents();
    if (!ValidIndex(index, n))
        return 0;
    const double reference = block.m_components[static_cast<std::size_t>(index)].GetPosition();
    ForEachOther(block.m_components, index, all, [&](int, CComponent& c) {
        const double d = c.GetPosition() - reference;
        // For a component at 286.5 and a reference at 285.0 the stored offset is 1.5, or -1.5 with
        // reverse.
        c.SetLink(7, reverse ? -d : d, index);
        c.SetParameter(CComponent::PARAM_POSITION_LIMITS, 0.0, 0.0);
    });
    return 1;
}

int SpreadPositionOffsets(CVamasBlock& block, int index, double step)
{
    const int n = block.GetNumberOfComponents();
    if (!ValidIndex(index, n))
        return 0;
    SpreadLinks(block.m_components, index, 7,
                [step](int order, bool after) { return after ? -order * step : order * step; });
    return 1;
}

int SpreadAreaFactors(CVamasBlock& block, int index, double factor)
{
    const int n = block.GetNumberOfComponents();
    if (!ValidIndex(index, n))
        return 0;
    // The order starts at 1, so the division is defined. A factor of 0.5 gives 0.5, 0.25 and so
    // on, counted separately on either side of the reference.
    SpreadLinks(block.m_components, index, 3, [factor](int order, bool) { return factor / order; });
    return 1;
}

int UnlinkComponents(CVamasBlock& block, int index, int all)
{
    const int n = block.GetNumberOfComponents();
    if (!ValidIndex(index, n))
        return 0;
    const int group = block.m_components[static_cast<std::size_t>(index)].GetCompIndex();
    // The reference component is unlinked too, unlike in the commands that create links. Area sum
    // terms and the width link mode are left as they are.
    for (CComponent& c : block.m_components) {
        if (!all && c.GetCompIndex() != group)
            continue;
        c.SetLinkIndex(3, -1);
        c.SetLinkIndex(5, -1);
        c.SetLinkIndex(7, -1);
    }
    return 1;
}

// ---- Comp indices and tags ------------------------------------------------

int SetGroupCompIndex(CVamasBlock& block, int index, int value)
{
    const int n = block.GetNumberOfComponents();
    if (!ValidIndex(index, n))
        return 0;
    // Copied before the loop, which also rewrites the reference's own index; comparing with the
    // live value would lose the rest of the group.
    const int group = block.m_components[static_cast<std::size_t>(index)].GetCompIndex();
    for (CComponent& c : block.m_components)
        if (c.GetCompIndex() == group)
            c.SetCompIndex(value);
    return 1;
}

int StepCompIndices(CVamasBlock& block, int index, int step)
{
    const int n = block.GetNumberOfComponents();
    if (!ValidIndex(index, n))
        return 0;
    CComponent& p = block.m_components[static_cast<std::size_t>(index)];
    // Keeps the old index for the comparison below, since p itself may move from -1 to 0. From -1
    // the others get 1, 2 and so on; from 14 they get 15, 0, 1.
    const int b = p.GetCompIndex();
    int next = 1;
    if (b == -1)
        p.SetCompIndex(0);
    else
        next = (b + 1) % 16;  // the colour table has 16 entries
    // A step of zero is a reset: every component, whatever its group, goes to -1, including the
    // reference just set to 0.
    if (!step) {
        for (CComponent& c : block.m_components)
            c.SetCompIndex(-1);
        return 1;
    }
    for (int q = 0; q < n; ++q) {
        CComponent& c = block.m_components[static_cast<std::size_t>(q)];
        if (q == index || c.GetCompIndex() != b)
            continue;
        c.SetCompIndex(next);
        next = (next + 1) % 16;
    }
    return 1;
}

// The walk starts at the reference and wraps round the end of the list. With five components at
// -1, index 3 and a group size of 2, components 3 and 4 get 0, 0 and 1 get 1, and 2 gets 2. A size
// of zero or less is refused because it is used as a divisor.
int GroupCompIndices(CVamasBlock& block, int index, int group_size)
{
    const int n = block.GetNumberOfComponents();
    if (!ValidIndex(index, n) || group_size <= 0)
        return 0;
    CComponent& p = block.m_components[static_cast<std::size_t>(index)];
    const int r = p.GetCompIndex();
    int d = r;
    if (r == -1) {
        p.SetCompIndex(0);
        d = 0;
    }
    // This component opens the first group; every group_size members a new
    // group takes the next index.
    int members = 1;
    for (int i = 1; i < n; ++i) {
        CComponent& c = block.m_components[static_cast<std::size_t>((index + i) % n)];
        if (c.GetCompIndex() != r)
            continue;
        if (members % group_size == 0)
            d = (d + 1) % 16;
        c.SetCompIndex(d);
        ++members;
    }
    return 1;
}

// The flag has the opposite sense to `all` elsewhere: zero tags every component. The reference is
// tagged in both cases.
int SetComponentTags(CVamasBlock& block, int index, const std::string& tag, int same_index_only)
{
    const int n = block.GetNumberOfComponents();
    if (!ValidIndex(index, n))
        return 0;
    const int group = block.m_components[static_cast<std::size_t>(index)].GetCompIndex();
    for (CComponent& c : block.m_components)
        if (!same_index_only || c.GetCompIndex() == group)
            c.SetTag(tag);
    return 1;
}
