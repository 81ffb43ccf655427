/*
 * Looks up element symbols and answers queries and edits on a library's lines. A position counts
 * in m_index, whose items hold an energy and the number of an entry in m_entries; IndexedEntry()
 * makes that step with both bounds checked. Energies handed out with a position come from the
 * index, not from the entry. Adding or removing entries makes those numbers stale, so such edits
 * end in a rebuild for the active block. Field texts pass through the active tile's transform
 * unless m_stored_scale is set.
 */
#include "elements/ElementLib.h"

#include "geometry/BlockTransform.h"
#include "elements/AvMassTable.h"
#include "elements/ElActiveView.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Ordered by atomic number: the symbol of number z is at z - 1. SymbolHash() and
// GetElementSymbol() both rely on this order and on the length 103.
const char* const kElementSymbols[103] = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",  "Cl", "Ar",
    "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr",
    "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe",
    "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf",
    "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
    "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Mv", "No", "Lr"};

// Slot of a one- or two-letter symbol: (first - 64) + 27 (second - 64) on
// upper-case letters; 0 for any other text.
int SymbolSlot(const std::string& text)
{
    if (text.empty() || text.size() > 2)
        return 0;
    // Clearing bit 0x20 turns a lower-case ASCII letter into its capital. Digits and signs end up
    // outside A to Z and are refused by the range test.
    const int first = static_cast<unsigned char>(text[0]) & ~0x20;
    if (first < 'A' || first > 'Z')
        return 0;
    int slot = first - 64;
    if (text.size() == 2) {
        const int second = static_cast<unsigned char>(text[1]) & ~0x20;
        if (second < 'A' || second > 'Z')
            return 0;
        // He gives 8 + 27 * 5 = 143. The first letter adds 1 to 26, less than the factor 27, so no
        // two symbols share a slot. The largest slot is 26 + 27 * 26 = 728, which is why the table
        // has 729 places.
        slot += 27 * (second - 64);
    }
    return slot;
}

const std::array<int, 729>& SymbolHash()
{
    // Built once, on the first call. No symbol lands in slot 0, so that place stays 0 and text
    // that is not a symbol reads as atomic number 0 without a test of its own.
    static const std::array<int, 729> hash = [] {
        std::array<int, 729> table{};
        for (int z = 1; z <= 103; ++z) {
            int& slot = table[SymbolSlot(kElementSymbols[z - 1])];
            if (slot == 0)
                slot = z;
        }
        // Mendelevium is also written with its current symbol.
        int& md = table[SymbolSlot("Md")];
        if (md == 0)
            md = 101;
        return table;
    }();
    return hash;
}

// Makes names comparable whatever their spacing and case: C 1s and c1S both become C1S.
std::string NameKey(const std::string& text)
{
    std::string key;
    key.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\t')
            key.push_back(c);
    }
    qx::MakeUpper(key);
    return key;
}

}  // namespace

CElActiveView* CElementLib::GetActiveView()
{
    return CElActiveView::Get();
}

const CVamasBlock* CElementLib::GetActiveBlock()
{
    const CElActiveView* view = GetActiveView();
    return view ? view->GetActiveBlock() : nullptr;
}

const CVamasFile* CElementLib::GetActiveFile()
{
    const CElActiveView* view = GetActiveView();
    return view ? view->GetActiveFile() : nullptr;
}

bool CElementLib::GetActiveTransform(CBlockTransform& transform)
{
    const CElActiveView* view = GetActiveView();
    return view && view->GetActiveTileTransform(transform);
}

int CElementLib::GetAtomicNumber(const std::string& symbol)
{
    // Case is ignored, so FE and fe both give 26. Blanks are not trimmed: a symbol with one around
    // it gives 0 or another slot's value of 0.
    return SymbolHash()[SymbolSlot(symbol)];
}

std::string CElementLib::GetElementSymbol(int atomic_number)
{
    if (atomic_number < 1 || atomic_number > 103)
        return "Unknown";
    return kElementSymbols[atomic_number - 1];
}

void CElementLib::GetElementSymbols(std::vector<std::string>& symbols)
{
    symbols.assign(std::begin(kElementSymbols), std::end(kElementSymbols));
}

double CElementLib::GetAverageAtomicMass(const std::string& symbol)
{
    return CAvMassTable().GetAverageMass(symbol);
}

void CElementLib::RebuildIndexForActiveBlock()
{
    // The empty source text selects the active view's block, and the null transform goes with it.
    BuildIndex(std::string(), nullptr);
}

bool CElementLib::MatchesIndexSource(const std::string& text) const
{
    // The index source is searched for inside `text`, not the other way round: an index source Al
    // matches the text Al Mono.
    return text.find(m_index_source) != std::string::npos;
}

int CElementLib::GetEntryIndex(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_index.size()))
        return -1;
    const int entry = m_index[position].m_entry;
    // The second test catches an index that points past the end of m_entries. A stale number that
    // still lies inside passes, so the index has to be rebuilt after entries move.
    if (entry < 0 || entry >= static_cast<int>(m_entries.size()))
        return -1;
    return entry;
}

const CElLibEntry* CElementLib::IndexedEntry(int position) const
{
    const int entry = GetEntryIndex(position);
    return entry < 0 ? nullptr : &m_entries[entry];
}

CElLibEntry* CElementLib::IndexedEntry(int position)
{
    const int entry = GetEntryIndex(position);
    return entry < 0 ? nullptr : &m_entries[entry];
}

// A binary search that needs m_index in ascending order of energy. An energy outside the range
// gives the first or last position; an index of fewer than two lines gives -1.
int CElementLib::FindIndexByEnergy(double energy) const
{
    const int n = static_cast<int>(m_index.size());
    if (n < 2)
        return -1;
    if (energy < m_index.front().m_energy)
        return 0;
    if (energy > m_index.back().m_energy)
        return n - 1;
    int lo = 0;
    int hi = n - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const double e = m_index[mid].m_energy;
        if (energy > e) {
            lo = mid + 1;
        } else if (energy < e) {
            hi = mid - 1;
        } else {
            lo = hi = mid;
        }
    }
    // Without an exact hit the result is a neighbour, not always the nearest one. For 100, 200,
    // 300, 400 and the energy 260, lo goes to 2, then hi to 1, and (2 + 1) / 2 = 1 is the line at
    // 200.
    return (lo + hi) / 2;
}

// The result is true in every case; a position of -1 is what tells that nothing was found.
bool CElementLib::FindIndexByName(const std::string& name, int& position) const
{
    position = -1;
    const std::string key = NameKey(name);
    const int n = static_cast<int>(m_index.size());
    for (int i = 0; i < n; ++i) {
        const CElLibEntry* entry = IndexedEntry(i);
        // The loop runs on after a match, so of several equal names the last one in the index
        // wins. The looser search below stops at its first match and runs only when no full name
        // fits.
        if (entry && NameKey(entry->m_name) == key)
            position = i;
    }
    if (position < 0)
        FindIndexByNameFuzzy(name, position);
    return true;
}

// Compares with parts of an entry's name and returns the trimmed part before the colon, even when
// the part after it matched. An empty text with position -1 means no match.
std::string CElementLib::FindIndexByNameFuzzy(const std::string& name, int& position) const
{
    position = -1;
    const std::string key = NameKey(name);
    const int n = static_cast<int>(m_index.size());
    for (int i = 0; i < n; ++i) {
        const CElLibEntry* entry = IndexedEntry(i);
        if (!entry)
            continue;
        std::string head = entry->m_name;
        std::string tail;
        const std::size_t colon = head.find(':');
        // C1s:oxide can be found as C1s or as oxide. A colon in first place does not split the
        // name.
        if (colon != std::string::npos && colon >= 1) {
            tail = head.substr(colon + 1);
            head.erase(colon);
        } else {
            const std::size_t half = head.find("/2");
            // Only a closing /2 with more than two characters before it is cut: Fe 2p3/2 becomes
            // Fe 2p3, so the key FE2P3 finds it.
            if (half != std::string::npos && half > 2 && half + 2 == head.size())
                head.erase(half);
        }
        if (NameKey(head) == key || NameKey(tail) == key) {
            position = i;
            return qx::Trim(head);
        }
    }
    return std::string();
}

bool CElementLib::GetEnergyByName(const std::string& name, double& energy) const
{
    int position = -1;
    FindIndexByName(name, position);
    // Also catches the position -1 of a failed search, before it is used as a subscript. `energy`
    // is left alone on false.
    if (GetEntryIndex(position) < 0)
        return false;
    energy = m_index[position].m_energy;
    return true;
}

void CElementLib::CollectElementLines(const std::vector<std::string>& symbols, std::vector<std::string>& names,
                                      std::vector<double>& energies, std::vector<double>& rsfs) const
{
    // Needed only for the call; the widths are dropped.
    std::vector<double> fwhms;
    CollectLinesWithIntensity(symbols, names, energies, fwhms, rsfs);
}

void CElementLib::CollectLinesOfElement(const std::string& symbol, std::vector<std::string>& names,
                                        std::vector<std::string>& transitions, std::vector<double>& energies,
                                        std::vector<double>& rsfs, bool photoelectron_only) const
{
    // The four vectors are cleared and then grow together, so one subscript describes the same
    // line in each. The lines come in index order.
    names.clear();
    transitions.clear();
    energies.clear();
    rsfs.clear();
    const int n = static_cast<int>(m_index.size());
    for (int i = 0; i < n; ++i) {
        const CElLibEntry* entry = IndexedEntry(i);
        if (!entry || !qx::EqualsNoCase(entry->m_element, symbol))
            continue;
        // Kind 0 marks the photoelectron lines; the other kinds are left out when only those are
        // wanted.
        if (photoelectron_only && entry->m_kind != 0)
            continue;
        names.push_back(entry->m_name);
        transitions.push_back(entry->m_transition);
        energies.push_back(m_index[i].m_energy);
        rsfs.push_back(entry->m_rsf);
    }
}

void CElementLib::CollectLinesWithIntensity(const std::vector<std::string>& symbols, std::vector<std::string>& names,
                                            std::vector<double>& energies, std::vector<double>& fwhms,
                                            std::vector<double>& rsfs) const
{
    names.clear();
    energies.clear();
    fwhms.clear();
    rsfs.clear();
    const int n = static_cast<int>(m_index.size());
    // The lines are grouped by symbol in the order given, and follow the index within a group. A
    // symbol listed twice gives its lines twice.
    for (const std::string& symbol : symbols) {
        for (int i = 0; i < n; ++i) {
            const CElLibEntry* entry = IndexedEntry(i);
            if (!entry || !qx::EqualsNoCase(entry->m_element, symbol))
                continue;
            names.push_back(entry->m_name);
            energies.push_back(m_index[i].m_energy);
            fwhms.push_back(entry->m_fwhm);
            rsfs.push_back(entry->m_rsf);
        }
    }
}

void CElementLib::CollectMarkedLines(std::vector<double>& energies, std::vector<double>& fwhms,
                                     std::vector<std::string>& names) const
{
    energies.clear();
    fwhms.clear();
    names.clear();
    // Walks the entries themselves, so lines outside the current index are included and the
    // energies are the stored ones. A width of -1 or less keeps a line out.
    for (const CElLibEntry& entry : m_entries) {
        if (entry.m_fwhm > -1.0) {
            energies.push_back(entry.m_energy);
            fwhms.push_back(entry.m_fwhm);
            names.push_back(entry.m_name);
        }
    }
}

bool CElementLib::CollectTransitionPositions(const std::string& transition, std::vector<int>& positions) const
{
    positions.clear();
    const std::string wanted = qx::Trim(transition);
    if (wanted.empty())
        return true;
    const int n = static_cast<int>(m_index.size());
    for (int i = 0; i < n; ++i) {
        const CElLibEntry* entry = IndexedEntry(i);
        // floor(e + 0.5) rounds to the nearest integer with halves going up: 284.5 gives 285 and
        // 284.4 gives 284.
        if (entry && qx::EqualsNoCase(entry->m_transition, wanted))
            positions.push_back(static_cast<int>(std::floor(m_index[i].m_energy + 0.5)));
    }
    return true;
}

// An invalid position gives a single blank and false. Without an active transform `text` keeps
// what the caller had in it, and the result is still true.
bool CElementLib::GetIndexedFieldText(int position, int code, std::string& text) const
{
    const CElLibEntry* entry = IndexedEntry(position);
    if (!entry) {
        text = " ";
        return false;
    }
    if (m_stored_scale) {
        entry->GetFieldText(code, text, nullptr);
    } else {
        CBlockTransform transform;
        if (GetActiveTransform(transform))
            entry->GetFieldText(code, text, &transform);
    }
    return true;
}

// True means that the position was valid; without an active transform the entry is not changed.
// The method itself neither rebuilds the index nor sets m_modified.
bool CElementLib::SetIndexedFieldText(int position, int code, const std::string& text)
{
    CElLibEntry* entry = IndexedEntry(position);
    if (!entry)
        return false;
    if (m_stored_scale) {
        entry->SetFieldText(code, text, nullptr);
    } else {
        CBlockTransform transform;
        if (GetActiveTransform(transform))
            entry->SetFieldText(code, text, &transform);
    }
    return true;
}

void CElementLib::GetIndexedMisc(int position, std::string& text) const
{
    text = " ";
    if (const CElLibEntry* entry = IndexedEntry(position))
        text = entry->m_misc;
}

bool CElementLib::SetIndexedMisc(int position, const std::string& text)
{
    CElLibEntry* entry = IndexedEntry(position);
    if (!entry)
        return false;
    // The null transform is passed whatever the scale of the index, so no active tile is needed.
    entry->SetFieldText(kElFieldMisc, text, nullptr);
    return true;
}

// `position` counts in the index, not in m_entries.
void CElementLib::DeleteIndexedEntry(int position)
{
    const int entry = GetEntryIndex(position);
    if (entry < 0)
        return;
    m_entries.erase(m_entries.begin() + entry);
    // Erasing moves every later entry down by one, so the numbers held in m_index no longer fit
    // until it is rebuilt.
    RebuildIndexForActiveBlock();
    m_modified = 1;
}

bool CElementLib::SetAllLineShapes(const std::string& text)
{
    for (CElLibEntry& entry : m_entries)
        entry.m_line_shape = text;
    m_modified = 1;
    return true;
}

// Goes through all entries, indexed or not. Lines whose misc text already contains doublet keep
// it, so an earlier definition is not overwritten.
bool CElementLib::SetMiscOfDoubletLines(const std::string& element, const std::string& transition,
                                        const std::string& misc)
{
    std::string shown;
    for (CElLibEntry& entry : m_entries) {
        entry.GetFieldText(kElFieldMisc, shown, nullptr);
        if (shown.find("doublet") == std::string::npos && qx::EqualsNoCase(entry.m_element, element) &&
            qx::EqualsNoCase(entry.m_transition, transition))
            entry.m_misc = qx::Trim(misc);
    }
    return true;
}

void CElementLib::AddEntry(const std::string& name, const std::string& element, double energy,
                           const std::string& source, const std::string& misc, double fwhm)
{
    if (m_stored_scale)
        return;
    // Growing the vector can move its entries, so pointers from IndexedEntry() must not be held
    // across this call. The reference below is taken after the growth.
    m_entries.emplace_back();
    CBlockTransform transform;
    if (GetActiveTransform(transform)) {
        CElLibEntry& entry = m_entries.back();
        entry.m_kind = 1;
        entry.SetFieldText(kElFieldElement, element, &transform);
        entry.SetFieldText(kElFieldName, name, &transform);
        entry.SetFieldText(kElFieldTransition, " ", &transform);
        // Full precision: an exact mass loses its meaning at six digits.
        entry.SetFieldText(kElFieldEnergy, qx::Format("%.15g", energy), &transform);
        entry.SetFieldText(kElFieldLineShape, "GL(0)", &transform);
        entry.SetFieldText(kElFieldFwhm, qx::Format("%lg", fwhm), &transform);
        entry.SetFieldText(kElFieldRsf, "100", &transform);
        entry.SetFieldText(kElFieldSource, source, &transform);
        entry.SetFieldText(kElFieldMisc, misc, &transform);
    }
    RebuildIndexForActiveBlock();
}

// Compares exactly, unlike the searches by name: C 1s and C1s count as different names here.
bool CElementLib::IsNameUnused(const std::string& name) const
{
    for (const CElLibEntry& entry : m_entries) {
        if (entry.m_name == name)
            return false;
    }
    return true;
}

void CElementLib::RemoveAll()
{
    // The index goes together with the entries it points into. The scale, the modified flag and
    // the index source keep their values.
    m_index.clear();
    m_entries.clear();
}
