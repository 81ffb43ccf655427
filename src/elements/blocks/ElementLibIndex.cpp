// The energy index of a library built for the excitation source of the
// active view's block, or for a source named by the caller.
#include "elements/ElementLib.h"

#include "geometry/BlockTransform.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>

namespace {

using qx::Contains;

// The bound is exclusive: 2998.5 counts as 3000, 2998 does not.
bool Near(double value, double target)
{
    return std::fabs(value - target) < 2.0;
}

// The library source name of a block's source label.
std::string LibrarySourceName(const std::string& label, int technique, double source_energy)
{
    const bool auger = technique == 0 || technique == 1;
    const std::string lower = qx::ToLower(label);
    if (Contains(label, "Magnesium"))
        return "Mg";
    if (Contains(label, "Aluminium") || Contains(label, "Aluminum"))
        return "Al";
    // Has to come before the plain "mono" test: "mono(ag)" also contains "mono" and would
    // otherwise be named "Al".
    if (Contains(label, "mono(ag)") || Contains(label, "Mono(Ag)"))
        return "Ag";
    if (Contains(label, "mono") || Contains(label, "Mono"))
        return "Al";
    // Here the energy is compared as given, without the scaling used below. An energy near none of
    // the three values returns the label unchanged.
    if (Contains(label, "ElectronGunDummy") && auger) {
        for (int kv : {3, 5, 10}) {
            if (Near(source_energy, kv * 1000.0))
                return qx::Format("S(%d)", kv);
        }
        return label;
    }
    const bool gun = Contains(label, "electron gun") || Contains(lower, "aes") || Contains(lower, "auger") ||
                     (Contains(lower, "electron") && Contains(lower, "gun"));
    if (gun && auger) {
        // Values under 100 are read as thousands: 10 becomes 10000 and yields "S(10)", the same
        // name that 10000 gives directly.
        const double energy = source_energy < 100.0 ? source_energy * 1000.0 : source_energy;
        for (int kv : {1, 2, 3, 5, 10, 15, 20, 25, 30}) {
            if (Near(energy, kv * 1000.0))
                return qx::Format("S(%d)", kv);
        }
    }
    return label;
}

}  // namespace

// Rebuilds the index from nothing in two passes, unconverted "Any" entries first and then those of
// the chosen source, and sorts the result. Positions taken from an earlier index are no longer
// valid afterwards.
bool CElementLib::BuildIndex(const std::string& source, const CBlockTransform* transform)
{
    const CVamasBlock* block = GetActiveBlock();
    CBlockTransform scale;
    const bool have_transform = GetActiveTransform(scale);
    const int technique = block ? block->GetTechnique() : 12;

    // Set to 1 when the block or the transform is missing. A named source clears it again, since
    // the caller then decides the scale.
    m_stored_scale = have_transform && block ? 0 : 1;
    if (!source.empty()) {
        m_stored_scale = 0;
        if (transform)
            scale = *transform;
    }

    m_index.clear();
    const int count = static_cast<int>(m_entries.size());
    for (int i = 0; i < count; ++i) {
        // These entries go in at their stored energy, without passing through the transform.
        if (m_entries[i].m_kind == 1 && m_entries[i].MatchesSource("Any"))
            m_index.emplace_back(m_entries[i].m_energy, i);
    }

    std::string label;
    if (m_stored_scale) {
        label = "Al";
    } else {
        if (source.empty()) {
            label = "unknown";
            if (block)
                block->GetAnalysisSourceLabel(label);
        } else {
            label = source;
            // The first match wins, so the silver names must be tested before plain "Mono". A
            // source that matches none keeps the offset `scale` already has.
            if (Contains(source, "Al"))
                scale.SetReverseOffset(1486.6);
            else if (Contains(source, "Mg"))
                scale.SetReverseOffset(1253.6);
            else if (Contains(source, "Mono(Ag)") || Contains(source, "mono(ag)"))
                scale.SetReverseOffset(2984.2);
            else if (Contains(source, "Mono") || Contains(source, "mono"))
                scale.SetReverseOffset(1486.6);
            else if (Contains(source, "PHI1486"))
                scale.SetReverseOffset(1486.6);
            else if (Contains(source, "PHI1253"))
                scale.SetReverseOffset(1253.6);
        }
        // Stays 0 without a block. The technique is then 12, so the electron gun names, the only
        // ones that use this energy, are not tried.
        double source_energy = 0.0;
        if (block)
            block->GetSourceEnergy(source_energy);
        label = LibrarySourceName(label, technique, source_energy);
    }
    // Keeps the name after translation, which may differ from the one the caller passed.
    m_index_source = label;
    for (int i = 0; i < count; ++i) {
        if (m_entries[i].MatchesSource(label))
            m_index.emplace_back(m_entries[i].GetEnergyInScale(scale), i);
    }
    // Being stable, the sort leaves equal energies in insertion order: "Any" entries first, then
    // library order.
    std::stable_sort(m_index.begin(), m_index.end(),
                     [](const CElIndex& a, const CElIndex& b) { return a.m_energy < b.m_energy; });
    return true;
}
