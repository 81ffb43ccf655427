// Element identification on a survey: which elements explain the peak
// regions that the peak search found, by the lines of the cross-section
// library; and the regions made for an element, from a narrow scan's labels
// or over the whole scan.
#include "elements/blocks/BlockIdentify.h"

#include "elements/ElementLib.h"
#include "elements/ElementLibraries.h"
#include "platform/Reporter.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>

namespace {

// On this platform the install libraries live in the program's data
// directory, beside its settings directory.
constexpr const char* kMissingCrossSections =
    "Please place the file QuorXPS_scofield.lib in the QuorXPS data directory (beside QuorXPS.DEF)\n"
    "and restart QuorXPS.";

// Limit on the candidates tested after one peak. Those left over wait for the next peak, since
// `processed` carries on.
constexpr int kMaxCandidatesPerPass = 20000;

// Elements that go through the tests like others but get no marker from them. In the first stage
// they also leave their peaks unexplained.
bool IsNeverMarked(const std::string& symbol)
{
    return symbol == "H" || symbol == "He" || symbol == "Li" || symbol == "Ne";
}

// The lines of one element in index order; false when the library gives
// lists of different lengths.
struct ElementLines {
    // The four arrays run in parallel: one index means the same line in each. Callers give up when
    // Collect returns false, because they use a single count for all four.
    std::vector<std::string> names;
    std::vector<std::string> transitions;
    std::vector<double> energies;
    std::vector<double> rsfs;

    bool Collect(const CElementLib& lib, const std::string& symbol, bool photoelectron_only)
    {
        lib.CollectLinesOfElement(symbol, names, transitions, energies, rsfs, photoelectron_only);
        const std::size_t n = names.size();
        return transitions.size() == n && energies.size() == n && rsfs.size() == n;
    }
    std::size_t Count() const { return names.size(); }
    // The first line with the largest RSF.
    std::size_t Strongest() const
    {
        // Gives 0 when there are no lines, so callers test Count before using the index. RSFs of
        // 1, 3, 3 give index 1.
        std::size_t best = 0;
        for (std::size_t i = 1; i < rsfs.size(); ++i) {
            if (rsfs[i] > rsfs[best])
                best = i;
        }
        return best;
    }
};

// A subshell transition such as 2p3/2: shell number, letter and 2j.
bool ParseSubshell(const std::string& transition, int& shell, char& letter, int& two_j)
{
    // 2p3/2 gives 2, p and 3, the scan ending before the slash. A name such as 1s fills only two
    // fields and is refused.
    return qx::Scan(transition.c_str(), "%d %c %d", &shell, &letter, &two_j) == 3;
}

// The first peak with start < energy < end, null when none.
const CQuantRegion* PeakAround(const std::vector<CQuantRegion>& peaks, double energy)
{
    // Where peaks overlap, their order in the list decides. Both limits are excluded here, while
    // IdentifyElements counts a line on the start of a peak as inside it.
    for (const CQuantRegion& peak : peaks) {
        if (peak.GetStart() < energy && energy < peak.GetEnd())
            return &peak;
    }
    return nullptr;
}

}  // namespace

// Works in three stages. Each peak adds the elements with library lines near it to one candidate
// list, and each candidate is judged once by where its lines fall. Large peaks still unexplained
// then have their own candidates tested by ElementLinesPresent. Last come fixed rules for
// particular elements. The result is 1 even when nothing was marked. It is 0 without a library,
// index or peaks, or when a candidate's line lists differ in length; markers added before that
// stay in the block.
int IdentifyElements(CVamasBlock& block, const CElementLibraries& libraries, int /*mode*/,
                     const std::vector<CQuantRegion>& peaks)
{
    const CElementLib* cross_library = libraries.cross_section;
    if (!cross_library)
        return 0;
    const CElementLib& cross = *cross_library;
    if (cross.GetIndexCount() < 1) {
        cross.GetReporter().Warn(kMissingCrossSections);
        return 0;
    }
    double x0 = 0.0, s = 0.0;
    int n = 0;
    block.GetAbscissa(x0, s, n, 0);
    // Abscissa of the last point: x0 = 100, s = 0.5 and n = 201 give 200.
    const double xe = x0 + (n - 1) * s;
    if (peaks.empty())
        return 0;
    const int peak_count = static_cast<int>(peaks.size());

    // These four are tested along with the first peak, whether or not one of their lines lies near
    // any peak.
    std::vector<std::string> candidates{"O", "C", "N", "F"};
    std::size_t processed = 0;
    // Each peak's candidate symbols, duplicates kept: flat[first[k] .. first[k + 1]).
    std::vector<std::string> flat;
    // One element more than there are peaks, so that first[k + 1] also exists for the last peak.
    std::vector<std::size_t> first(peaks.size() + 1, 0);
    std::vector<char> explained(peaks.size(), 0);

    for (int k = 0; k < peak_count; ++k) {
        first[k] = flat.size();
        const double p = peaks[k].GetPosition();
        // The index entries from 10 below to 10 above the peak position are taken. A negative
        // lower result starts at entry 0; a negative upper one leaves the single entry `lo`.
        int lo = cross.FindIndexByEnergy(p - 10.0);
        if (lo < 0)
            lo = 0;
        int hi = cross.FindIndexByEnergy(p + 10.0);
        if (hi < 0)
            hi = lo;
        for (int i = lo; i <= hi; ++i) {
            std::string symbol;
            if (!cross.GetIndexedFieldText(i, kElFieldElement, symbol) || symbol.empty())
                continue;
            // The candidate list holds each symbol once, so an element is judged once. The symbol
            // still goes into `flat` for this peak, as the second stage looks up candidates by
            // peak.
            if (std::find(candidates.begin(), candidates.end(), symbol) == candidates.end())
                candidates.push_back(symbol);
            flat.push_back(symbol);
        }

        for (int budget = kMaxCandidatesPerPass; processed < candidates.size() && budget > 0; --budget) {
            const std::string e = candidates[processed++];
            ElementLines lines;
            if (!lines.Collect(cross, e, false))
                return 0;
            const std::size_t count = lines.Count();
            if (count == 0)
                continue;
            // Place of each line: the last peak holding it, -1 elsewhere in the
            // scan, -2 outside the scan.
            std::vector<int> place(count, -2);
            // With a scan from 0 to 1200 and one peak from 280 to 290, lines at 285, 530 and 1300
            // get 0, -1 and -2.
            for (std::size_t j = 0; j < count; ++j) {
                const double energy = lines.energies[j];
                for (int q = 0; q < peak_count; ++q) {
                    if (peaks[q].GetStart() <= energy && energy < peaks[q].GetEnd())
                        place[j] = q;
                }
                if (place[j] == -2 && x0 <= energy && energy < xe)
                    place[j] = -1;
            }
            const std::size_t strongest = lines.Strongest();
            // When no RSF is above zero, r becomes 1 and none of the element's lines counts as
            // strong.
            double r = lines.rsfs[strongest];
            if (r <= 1e-200)
                r = 1.0;
            // With a largest RSF of 2.0 the limit is 0.2: a line of 0.15 may be absent without
            // counting against the element.
            const auto strong = [&](std::size_t j) { return lines.rsfs[j] > 0.1 * r; };
            std::size_t strong_count = 0;
            for (std::size_t j = 0; j < count; ++j)
                strong_count += strong(j) ? 1 : 0;

            // The strongest line must lie in a peak, and a strong line inside the scan but outside
            // the peaks refuses the element. Lines outside the scan are no evidence against it.
            // With more than three strong lines, the first line in index order is let off.
            bool accepted = place[strongest] >= 0;
            for (std::size_t j = strong_count > 3 ? 1 : 0; accepted && j < count; ++j) {
                if (place[j] == -1 && strong(j))
                    accepted = false;
            }
            // Spin-orbit partners share shell and letter and differ by 2 in 2j, as 2p3/2 and 2p1/2
            // do with 3 and 1. If one is in a peak or outside the scan, a strong partner may not
            // be absent from the peaks. The loop above has already refused the other strong
            // absentees, so this matters only for the first line when it was let off there.
            for (std::size_t j = 0; accepted && j < count; ++j) {
                int shell = 0, two_j = 0;
                char letter = 0;
                if (place[j] == -1 || !ParseSubshell(lines.transitions[j], shell, letter, two_j))
                    continue;
                for (std::size_t m = 0; accepted && m < count; ++m) {
                    int partner_shell = 0, partner_two_j = 0;
                    char partner_letter = 0;
                    if (m == j || !ParseSubshell(lines.transitions[m], partner_shell, partner_letter, partner_two_j))
                        continue;
                    if (partner_shell == shell && partner_letter == letter && std::abs(partner_two_j - two_j) == 2 &&
                        place[m] == -1 && strong(m))
                        accepted = false;
                }
            }
            // Each peak that holds one of the element's lines, even a weak one, now counts as
            // explained and is left out of the second stage.
            if (accepted && !IsNeverMarked(e)) {
                block.AddElementMarker(e);
                for (std::size_t j = 0; j < count; ++j) {
                    if (place[j] >= 0)
                        explained[static_cast<std::size_t>(place[j])] = 1;
                }
            }
        }
    }
    // Closes the range of the last peak.
    first[peaks.size()] = flat.size();

    // Large peaks that no accepted element explains: their candidates get the
    // presence test.
    double largest = -1e200;
    for (const CQuantRegion& peak : peaks)
        largest = std::max(largest, peak.GetRawArea());
    if (largest > 1e-200) {
        for (int k = 0; k < peak_count; ++k) {
            // With a largest area of 2000, only unexplained peaks above 100 are examined. The
            // negated comparison also passes over an area that is NaN.
            if (explained[k] || !(peaks[k].GetRawArea() / largest > 0.05))
                continue;
            // An element refused in the first stage gets a second chance here, by measured signal
            // in place of line positions.
            for (std::size_t i = first[k]; i < first[k + 1]; ++i) {
                if (ElementLinesPresent(block, libraries, flat[i], peaks, 0) && !IsNeverMarked(flat[i]))
                    block.AddElementMarker(flat[i]);
            }
        }
    }

    // Elements that come together or are mistaken for one another; the tests
    // read the markers as they were before these rules.
    const bool has_u_and_nd = block.HasElementMarker("U") && block.HasElementMarker("Nd");
    const bool has_cr = block.HasElementMarker("Cr");
    const bool has_ni = block.HasElementMarker("Ni");
    const bool has_fe = block.HasElementMarker("Fe");
    const bool has_o = block.HasElementMarker("O");
    const bool has_al_or_si = block.HasElementMarker("Al") || block.HasElementMarker("Si");
    const bool has_f = block.HasElementMarker("F");
    bool hf_added = false;
    if (has_u_and_nd && ElementLinesPresent(block, libraries, "Hf", peaks, 0)) {
        block.AddElementMarker("Hf");
        hf_added = true;
    }
    if (has_cr && ElementLinesPresent(block, libraries, "Ni", peaks, 0))
        block.AddElementMarker("Ni");
    if (has_ni && ElementLinesPresent(block, libraries, "Cr", peaks, 0))
        block.AddElementMarker("Cr");
    // The only call that allows one absent line: next to Fe, Cr may lack one of its stronger lines
    // and still be added.
    if (has_fe && ElementLinesPresent(block, libraries, "Cr", peaks, 1))
        block.AddElementMarker("Cr");
    // Nd goes when O was marked or when Hf has just been added. `hf_added` is the one flag here
    // that depends on the outcome of a rule.
    if (has_o || hf_added)
        block.RemoveElementMarker("Nd");
    if (has_al_or_si)
        block.RemoveElementMarker("Be");
    if (has_f)
        block.RemoveElementMarker("Ne");
    return 1;
}

// Ties the element to the data by its strongest line, which must lie inside a peak, then measures
// the signal in a small window around each line. The answer is 1 when no more than `allowed` of
// the stronger lines are absent and at least half of the measured windows show a signal. The
// block's background must already be computed for all n points, otherwise the answer is 0.
int ElementLinesPresent(const CVamasBlock& block, const CElementLibraries& libraries, const std::string& element,
                        const std::vector<CQuantRegion>& peaks, int allowed)
{
    const CElementLib* cross = libraries.cross_section;
    if (!cross)
        return 0;
    double x0 = 0.0, s = 0.0;
    int n = 0;
    block.GetAbscissa(x0, s, n, 0);
    const OrdinateArray* data = block.ActiveArray();
    if (data == nullptr || n <= 1 || static_cast<int>(data->size()) < n || !block.m_background ||
        static_cast<int>(block.m_background->size()) < n)
        return 0;

    ElementLines lines;
    if (!lines.Collect(*cross, element, false) || lines.Count() == 0)
        return 0;
    const std::size_t strongest = lines.Strongest();
    const double e0 = lines.energies[strongest];
    const CQuantRegion* anchor = PeakAround(peaks, e0);
    if (!anchor)
        return 0;
    // The peak's offset from the library energy is applied to all lines: a line at 285 found in a
    // peak at 287.5 moves one at 530 to 532.5. A single line stays at its library energy.
    if (lines.Count() > 1) {
        const double shift = anchor->GetPosition() - e0;
        for (double& energy : lines.energies)
            energy += shift;
    }
    const double largest = lines.rsfs[strongest];
    int evaluated = 0, present = 0, missing = 0;
    for (std::size_t j = 0; j < lines.Count(); ++j) {
        CQuantRegion window(CQuantRegion::BG_SMOOTH);
        window.SetParameter(CQuantRegion::PARAM_START, lines.energies[j] - 3.0);
        window.SetParameter(CQuantRegion::PARAM_END, lines.energies[j] + 3.0);
        window.SetFieldText(5, "2.0");
        // A window that cannot be calculated counts neither for nor against the element.
        if (!window.CalculateQuantities(data->data(), n, x0, s, 1.0, block.m_background->data(), nullptr, 0.0, 1.0,
                                        false, 0))
            continue;
        ++evaluated;
        // A line without enough signal counts as absent only above a fifth of the largest RSF. A
        // weaker one still raises `evaluated`, and so the number of windows that must show a
        // signal.
        if (window.GetPercentAreaStdDev() >= 1.6)  // Poisson significance of the window
            ++present;
        else if (lines.rsfs[j] > 0.2 * largest)
            ++missing;
    }
    // The half is rounded up: 5 measured windows need 3 with a signal, 4 need 2.
    return (missing > allowed || present < (evaluated + 1) / 2) ? 0 : 1;
}

namespace {

// The application's defaults for a new automatic region.
void ApplyRegionDefaults(CQuantRegion& region)
{
    region.ApplyDefaultBackgroundType();
    region.CopyCrossSectionFrom(&theDefaultRegion());
    region.ApplyDefaultAverageWidth();
}

}  // namespace

// Picks one line of the element and appends a region for it. When the quantification library has
// exactly one line for the element, that transition is preferred; otherwise the strongest
// photoelectron line of the main library is used. The limits come from the peak around the line
// or, with a nonzero `fallback`, from a fixed window. When the result is 0, no region has been
// added.
int CreateRegionForElement(CVamasBlock& block, const CElementLibraries& libraries, const std::string& element,
                           const std::vector<CQuantRegion>& peaks, int fallback)
{
    const CElementLib* quant_library = libraries.quant;
    const CElementLib* main_library = libraries.main;
    if (!quant_library || !main_library)
        return 0;
    double x0 = 0.0, s = 0.0;
    int n = 0;
    block.GetAbscissa(x0, s, n, 0);
    const OrdinateArray* data = block.ActiveArray();
    if (data == nullptr || n <= 1 || !block.m_background)
        return 0;

    // Stands for no preference: it is meant to match no transition, so the strongest line stays
    // chosen.
    std::string preferred = "xxxx";
    ElementLines quant;
    if (quant.Collect(*quant_library, element, false) && quant.Count() == 1)
        preferred = quant.transitions[0];

    const CElementLib& main = *main_library;
    ElementLines lines;
    if (!lines.Collect(main, element, true) || lines.Count() == 0)
        return 0;
    std::size_t chosen = lines.Strongest();
    for (std::size_t j = 0; j < lines.Count(); ++j) {
        if (lines.transitions[j] == preferred) {
            chosen = j;
            break;
        }
    }
    const double energy = lines.energies[chosen];
    const std::string& name = lines.names[chosen];

    CQuantRegion region;
    if (const CQuantRegion* peak = PeakAround(peaks, energy)) {
        // The copy brings along all that the peak region holds; the name and the library values
        // are then set over it.
        region = *peak;
    } else {
        if (fallback == 0)
            return 0;
        // The ends are ordered first, since a negative step puts the last point lowest. On a scan
        // from 0 to 1200, a line at 1198 gets the limits 1193 and 1200.
        const double low = std::min(x0, x0 + (n - 1) * s);
        const double high = std::max(x0, x0 + (n - 1) * s);
        region.SetParameter(CQuantRegion::PARAM_START, std::max(energy - 5.0, low));
        region.SetParameter(CQuantRegion::PARAM_END, std::min(energy + 5.0, high));
    }
    region.SetFieldText(0, name);
    int position = -1;
    main.FindIndexByName(name, position);
    // Without an active view the entry cannot be placed: the line's own RSF
    // and tag serve.
    if (position < 0 || !main.SetRegionFromEntry(position, &region)) {
        region.SetParameter(CQuantRegion::PARAM_RSF, lines.rsfs[chosen]);
        region.SetFieldText(9, element + " " + lines.transitions[chosen]);
    }
    // The defaults come after the peak copy and the library entry, so they have the last word on
    // what they set.
    ApplyRegionDefaults(region);
    block.AddRegion(region);
    return 1;
}

// Leaves the block with a single region named after its species and transition labels. The label
// "survey" takes nearly the whole scan. For others the limits come from the data: the slope is
// flattened, a floor level is taken around the minimum, and the limits are sought from the maximum
// outwards. The checks that return 0 all come before the regions are touched.
int CreateRegionFromLabel(CVamasBlock& block, const CElementLib* main_library)
{
    double x0 = 0.0, s = 0.0;
    int n = 0;
    block.GetAbscissa(x0, s, n, 0);
    const OrdinateArray* data = block.ActiveArray();
    if (data == nullptr || static_cast<int>(data->size()) < n)
        return 0;
    const std::string label = block.m_species_label + " " + block.m_transition_label;

    int left = 0;
    int right = 0;
    const bool survey = qx::EqualsNoCase(qx::Trim(label), "survey");
    if (survey) {
        left = 1;
        right = n - 1;
    } else {
        if (n < 6)
            return 0;
        const double* y = data->data();
        const double xe = x0 + (n - 1) * s;
        const double m = (x0 + xe) / 2.0;
        // Three points are averaged at each end so that one noisy point does not set the slope.
        // Values that are not positive are refused below, because their logarithms are needed.
        const double c = (y[0] + y[1] + y[2]) / 3.0;
        const double d = (y[n - 3] + y[n - 2] + y[n - 1]) / 3.0;
        if (c < 1e-200 || d < 1e-200 || x0 < 1e-200 || xe < 1e-200)
            return 0;
        // Flatten the data by the power law through the two ends.
        const double k = -(std::log(d) - std::log(c)) / (std::log(xe) - std::log(x0));
        // Equal abscissa ends make the divisor zero, which shows up here.
        if (!std::isfinite(k))
            return 0;
        std::vector<double> f(static_cast<std::size_t>(n));
        // Ends of 100 at 200 and 400 at 800 give k = -1 and m = 500, and both become 250, so a
        // peak stands on level ground.
        for (int i = 0; i < n; ++i)
            f[i] = y[i] * std::pow((x0 + i * s) / m, k);
        const int i_max = static_cast<int>(std::max_element(f.begin(), f.end()) - f.begin());
        const int i_min = static_cast<int>(std::min_element(f.begin(), f.end()) - f.begin());
        const double base = f[i_min];
        for (double& v : f)
            v -= base;
        // Up to five points around the minimum give the floor level. At the ends the window is
        // cut: i_min = 0 averages points 0 to 2.
        const int from = i_min < 2 ? 0 : i_min - 2;
        const int to = i_min > n - 3 ? n - 1 : i_min + 2;
        double floor_level = 0.0;
        for (int i = from; i <= to; ++i)
            floor_level += f[i];
        floor_level /= (to - from + 1);

        // Walk from `begin` in `direction` up to `end` (inclusive): every
        // point on the wanted side of the floor level moves the limit to it,
        // until the `needed`-th one.
        const auto walk = [&](int begin, int end, int direction, int limit, bool below, int needed) {
            // When fewer points than needed qualify, the limit is the last one found, or the given
            // one if there was none.
            int found = 0;
            for (int i = begin; direction > 0 ? i <= end : i >= end; i += direction) {
                if (below ? f[i] < floor_level : f[i] > floor_level) {
                    limit = i;
                    if (++found == needed)
                        break;
                }
            }
            return limit;
        };
        // Asking for the third point below the floor keeps one noisy dip from ending the region.
        // The first and last three points of the scan are left out of the search.
        left = walk(i_max, 3, -1, 3, true, 3);
        right = walk(i_max, n - 4, +1, n - 4, true, 3);
        // Too narrow a result, under 20 points for n = 120, is dropped. The search then runs from
        // both ends towards the maximum, up to the fourth point above the floor.
        if (right - left < n / 6) {
            left = walk(3, i_max - 1, +1, 3, false, 4);
            right = walk(n - 4, i_max + 1, -1, n - 4, false, 4);
        }
    }

    // Further regions are dropped. A first region that already exists is reused and keeps whatever
    // is not set below.
    block.m_regions.resize(1);
    CQuantRegion& region = block.m_regions[0];
    region.SetFieldText(0, label);
    region.ApplyDefaultBackgroundType();
    region.ApplyDefaultAverageWidth();
    // The limits so far are point numbers; with x0 = 280 and s = 0.1, point 10 becomes 281.
    region.SetParameter(CQuantRegion::PARAM_START, x0 + left * s);
    region.SetParameter(CQuantRegion::PARAM_END, x0 + right * s);
    region.CopyCrossSectionFrom(&theDefaultRegion());
    if (!survey) {
        if (main_library) {
            const CElementLib& main = *main_library;
            int position = -1;
            // Looked up after the default cross section was copied, so a library entry of this
            // name can replace it; without one the default stays.
            main.FindIndexByName(qx::Trim(label), position);
            if (position >= 0)
                main.SetRegionFromEntry(position, &region);
        }
    }
    CalculateBackground(block);
    CalculateRegionAreas(block);
    return 1;
}

// Puts a new region in slot 0, before the existing ones, reaching from the second point of the
// scan to the last but one.
int InsertSpanningRegion(CVamasBlock& block, const std::string& name, int type)
{
    block.InsertRegionSlot(0);
    if (block.m_regions.empty())
        return 0;
    // A locked background turns the background of each other region to BG_SKIP. The loop starts at
    // 1 to leave out the new region.
    if (type == CQuantRegion::BG_LOCK) {
        for (std::size_t i = 1; i < block.m_regions.size(); ++i)
            block.m_regions[i].SetBackgroundType(CQuantRegion::BG_SKIP);
    }
    double low = 0.0;
    double high = 0.0;
    if (block.m_abscissa_from_variable == 1) {
        int count = 0;
        const double* w = nullptr;
        // At least three values are needed for w[1] and w[count - 2] to lie inside the array and
        // off its ends. The calibration shift is added here by hand to the values of the variable.
        if (!block.GetAbscissaVariable(count, w) || w == nullptr || count <= 2)
            return 0;
        low = w[1] + block.m_calibration_shift;
        high = w[count - 2] + block.m_calibration_shift;
    } else {
        double x0 = 0.0, s = 0.0;
        int n = 0;
        block.GetAbscissa(x0, s, n, 0);
        // With x0 = 0, s = 1 and n = 101 the region runs from 1 to 99.
        low = x0 + s;
        high = x0 + (n - 2) * s;
    }
    CQuantRegion& region = block.m_regions[0];
    region.SetFieldText(0, name);
    region.SetBackgroundType(type);
    // The abscissa may run downwards, so the limits are put in order here.
    region.SetParameter(CQuantRegion::PARAM_START, std::min(low, high));
    region.SetParameter(CQuantRegion::PARAM_END, std::max(low, high));
    region.CopyCrossSectionFrom(&theDefaultRegion());
    // Placed on the calibrated abscissa: it has moved as far as the others.
    region.SetShift(block.GetRegionCalibrationShift());
    return 1;
}
