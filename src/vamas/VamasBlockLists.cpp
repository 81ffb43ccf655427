// The block's lists: history, annotations, experimental-variable values,
// additional parameters, image lines, regions and stored peak models;
// escape depth and the MFP exponent.
#include "vamas/VamasBlock.h"

#include "app/QuorXPSApp.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <atomic>

using qx::StartsWith;

namespace {

// Edits, searches and orders the lists a block carries, and keeps those that belong together in
// step. Indexed inserts and removals share two helpers, additional parameters live in three
// parallel vectors under one count, and image lines are parsed out of the history text. The MFP
// exponent is itself an additional parameter, reached through a remembered index, then by label,
// then through a default common to all blocks. The image cursors are also common to all blocks, so
// a walk starts with a reset and must not be mixed with another block's. Stored peak models are
// recalled from the newest backwards.
std::atomic<int> g_image_lut_position{-1};
std::atomic<int> g_image_zone_position{-1};
std::atomic<double> g_default_mfp_exponent{0.0};

// With three entries, indices 0 to 3 and -1 are accepted, 3 and -1 both appending; 4 or -2 returns
// 0 and leaves the list unchanged.
template <typename T>
int InsertAt(std::vector<T>& list, int index, T value)
{
    const int n = static_cast<int>(list.size());
    if (index == -1)
        index = n;
    if (index < 0 || index > n)
        return 0;
    list.insert(list.begin() + index, std::move(value));
    return 1;
}

// An index past the end is pulled back to the last entry, so removing 9 from a list of three drops
// entry 2. A negative index or an empty list is refused.
template <typename T>
int RemoveAt(std::vector<T>& list, int index)
{
    if (list.empty() || index < 0)
        return 0;
    const int n = static_cast<int>(list.size());
    if (index >= n)
        index = n - 1;
    list.erase(list.begin() + index);
    return 1;
}


// An "Image LUT" line that yields its five numbers.
bool ReadLut(const std::string& line, double& lower, double& upper, int& r, int& g, int& b)
{
    if (!StartsWith(line, "Image LUT"))
        return false;
    return qx::Scan(line.c_str(), "Image LUT %lg , %lg RGB(%d,%d,%d)", &lower, &upper, &r, &g, &b) == 5;
}

int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// One cursor serves both prefixes. After a ZONE walk has run to the end, a CZONE walk needs its
// own reset, or it returns 0 at once.
int NextZone(const std::vector<std::string>& history, const char* prefix, qx::CPoint& first, qx::CPoint& second)
{
    // Both points are preset to (-1,-1). A line with the right prefix but unreadable coordinates
    // still returns 1, and the caller can tell it by these values.
    first = qx::CPoint(-1, -1);
    second = qx::CPoint(-1, -1);
    int p = g_image_zone_position;
    const int n = static_cast<int>(history.size());
    if (p < 0 || p >= n)
        return 0;
    for (; p < n; ++p) {
        const std::string& line = history[static_cast<std::size_t>(p)];
        // "Image ZONE" must not take an "Image ZONEx" line of another kind;
        // "Image CZONE" does not begin with "Image ZONE".
        if (!StartsWith(line, prefix))
            continue;
        g_image_zone_position = p + 1;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        const std::string format = std::string(prefix) + " ( %d , %d ) ( %d , %d )";
        if (qx::Scan(line.c_str(), format.c_str(), &x1, &y1, &x2, &y2) == 4) {
            first = qx::CPoint(std::min(x1, x2), std::min(y1, y2));
            second = qx::CPoint(std::max(x1, x2), std::max(y1, y2));
        }
        return 1;
    }
    g_image_zone_position = n;
    return 0;
}

}  // namespace

// --- Processing history and annotations ----------------------------------

int CVamasBlock::InsertHistoryEntry(int index, const std::string& text)
{
    return InsertAt(m_history, index, text);
}

int CVamasBlock::RemoveHistoryEntry(int index)
{
    return RemoveAt(m_history, index);
}

int CVamasBlock::GetHistoryEntry(int index, std::string& text) const
{
    if (index < 0 || index >= GetNumberOfHistoryEntries())
        return 0;
    text = m_history[static_cast<std::size_t>(index)];
    return 1;
}

int CVamasBlock::SetHistoryEntry(int index, const std::string& text)
{
    if (index < 0 || index >= GetNumberOfHistoryEntries())
        return 0;
    m_history[static_cast<std::size_t>(index)] = text;
    return 1;
}

int CVamasBlock::InsertAnnotation(int index, const std::string& command, const std::string& text)
{
    CAnnotate annotation;
    annotation.Set(command, text);
    return InsertAt(m_annotations, index, std::move(annotation));
}

int CVamasBlock::RemoveAnnotation(int index)
{
    return RemoveAt(m_annotations, index);
}

int CVamasBlock::GetAnnotationText(int index, std::string& command, std::string& text) const
{
    const CAnnotate* annotation = GetAnnotation(index);
    if (annotation == nullptr)
        return 0;
    return annotation->Get(command, text);
}

int CVamasBlock::SetAnnotationText(int index, const std::string& command, const std::string& text)
{
    CAnnotate* annotation = GetAnnotation(index);
    if (annotation == nullptr)
        return 0;
    return annotation->Set(command, text);
}

// The commands are matched as substrings, so longer commands that contain one of these three texts
// count as well.
int CVamasBlock::HasQuantAnnotation() const
{
    for (const CAnnotate& a : m_annotations) {
        const std::string& c = a.GetCommand();
        if (c.find("annot quant") != std::string::npos || c.find("annot text chemformula usequant") != std::string::npos ||
            c.find("annot profile") != std::string::npos)
            return 1;
    }
    return 0;
}

int CVamasBlock::GetTitleAnnotation(std::string& text) const
{
    for (const CAnnotate& a : m_annotations) {
        if (a.GetCommand().find("annot title") != std::string::npos) {
            text = a.GetText();
            return 1;
        }
    }
    // The placeholder is written although the result is 0, so only the return value tells a
    // missing title from a real one with the same text.
    text = "Title Not Set";
    return 0;
}

int CVamasBlock::SetTitleAnnotation(const std::string& text)
{
    // Only the first title is replaced, the same one GetTitleAnnotation finds, so a get after a
    // set returns the new text. Its command string is kept as it was.
    for (CAnnotate& a : m_annotations) {
        if (a.GetCommand().find("annot title") != std::string::npos) {
            a.m_text = text;
            return 1;
        }
    }
    CAnnotate title;
    title.Set("annot title", text);
    m_annotations.push_back(std::move(title));
    return 1;
}

// --- Experimental-variable values ------------------------------------------

int CVamasBlock::SetNumberOfExperimentalVariables(int count)
{
    if (count < 0)
        return 0;
    // Growing pads with 0.0 and keeps the existing values; shrinking drops values from the end.
    m_exp_var_values.resize(static_cast<std::size_t>(count), 0.0);
    return 1;
}

int CVamasBlock::SetExperimentalVariableValueAt(int index, double value)
{
    if (index < 0 || index >= GetNumberOfExperimentalVariableValues())
        return 0;
    m_exp_var_values[static_cast<std::size_t>(index)] = value;
    return 1;
}

double CVamasBlock::GetExperimentalVariableValueAt(int index) const
{
    if (index < 0 || index >= GetNumberOfExperimentalVariableValues())
        return 0.0;
    return m_exp_var_values[static_cast<std::size_t>(index)];
}

// Writes the first value and creates it if the block has none; later values are not touched.
void CVamasBlock::SetExperimentalVariableValue(double value)
{
    if (m_exp_var_values.empty())
        m_exp_var_values.push_back(value);
    else
        m_exp_var_values[0] = value;
}

int CVamasBlock::GetExperimentalVariableValue(const CVamasExp&, int index, double& value) const
{
    // A block without values answers 0.0 with success for whatever index is asked, even a negative
    // one. Once it has values, an index out of range returns 0 and leaves the output alone.
    if (m_exp_var_values.empty()) {
        value = 0.0;
        return 1;
    }
    if (index < 0 || index >= GetNumberOfExperimentalVariableValues())
        return 0;
    value = m_exp_var_values[static_cast<std::size_t>(index)];
    return 1;
}

int CVamasBlock::FormatExperimentalVariableValues(std::string& text) const
{
    text.clear();
    const CQuorXPSApp* app = GetQuorXPSApp();
    const int d = app != nullptr ? app->GetExpVarDecimalPlaces() : -1;
    for (double v : m_exp_var_values) {
        // Zero to eight decimal places select fixed notation; other settings, or no application
        // object, fall back to %lg. With two places the values 1.5 and 20 give "[1.50][20.00]",
        // otherwise "[1.5][20]".
        const std::string s = (d >= 0 && d < 9) ? qx::Format("%.*lf", d, v) : qx::Format("%lg", v);
        text += "[" + s + "]";
    }
    return 1;
}

int CVamasBlock::SetExperimentalVariableFromEnergyComment()
{
    if (m_technique == kTechniqueXPS) {
        for (const std::string& line : m_comment_lines) {
            const std::size_t at = line.find("Energy(eV):");
            if (at == std::string::npos)
                continue;
            double v = 0.0;
            // 11 is the length of "Energy(eV):", so scanning starts just after the colon. A line
            // whose number cannot be read is passed over and the search goes on.
            if (qx::Scan(line.c_str() + at + 11, " %lg ", &v) != 1)
                continue;
            double energy = 0.0;
            GetSourceEnergy(energy);
            // The stored value is the source energy minus the commented one: a source of 1486.6
            // with "Energy(eV): 1000" gives 486.6.
            SetExperimentalVariableValue(energy - v);
            return 1;
        }
    }
    // For other techniques, or without a readable comment line, the first value is overwritten
    // with 0.0 and the call still reports success.
    SetExperimentalVariableValue(0.0);
    return 1;
}

void CVamasBlock::SetMfpExponentFromVariable(int index)
{
    // The sign is flipped, so a variable of 0.75 sets an exponent of -0.75. Passing 1 keeps the
    // change to this block and leaves the common default alone.
    if (index >= 0 && index < GetNumberOfExperimentalVariableValues())
        SetMfpExponent(-m_exp_var_values[static_cast<std::size_t>(index)], 1);
}

// --- Additional numerical parameters ----------------------------------------

void CVamasBlock::SetAdditionalParameter(const std::string& label, e_units units, double value)
{
    // Storing under another label forgets the remembered MFP index. Callers that still need it
    // must set it again afterwards, as SetMfpExponent and SetEscapeDepthType do.
    if (label != "PROPAGATION_CONVERGED")
        m_mfp_parameter_index = -1;
    // The declared count and the length of the label vector can differ, so the search stops at the
    // smaller of the two.
    const int n = std::min(m_number_of_additional_parameters, static_cast<int>(m_additional_labels.size()));
    for (int i = 0; i < n; ++i) {
        // A stored label matches when it contains the requested text, and the first match wins:
        // "MFP" would hit "MFP Exponent". An update changes the value only; the units passed in
        // are used just for a new entry.
        if (m_additional_labels[static_cast<std::size_t>(i)].find(label) != std::string::npos) {
            m_additional_values[static_cast<std::size_t>(i)] = value;
            return;
        }
    }
    // The three vectors are first cut or padded to the declared count, so the new label, units and
    // value land at the same index. With a count of 2 and three labels held, the third is dropped
    // and the new entry takes index 2.
    const std::size_t keep = static_cast<std::size_t>(std::max(m_number_of_additional_parameters, 0));
    m_additional_labels.resize(keep);
    m_additional_units.resize(keep, kUnitsDimensionless);
    m_additional_values.resize(keep, 0.0);
    m_additional_labels.push_back(label);
    m_additional_units.push_back(units);
    m_additional_values.push_back(value);
    m_number_of_additional_parameters = static_cast<int>(m_additional_labels.size());
}

int CVamasBlock::GetAdditionalParameter(const std::string& label, e_units& units, double& value)
{
    // Kept as specified; GetMfpExponent searches again when the position is
    // forgotten, so this no longer silently drops the block's own exponent.
    m_mfp_parameter_index = -1;
    const int n = std::min(m_number_of_additional_parameters, static_cast<int>(m_additional_labels.size()));
    for (int i = 0; i < n; ++i) {
        if (m_additional_labels[static_cast<std::size_t>(i)].find(label) != std::string::npos) {
            units = m_additional_units[static_cast<std::size_t>(i)];
            value = m_additional_values[static_cast<std::size_t>(i)];
            return 1;
        }
    }
    // On a miss the units and value arguments are untouched, so defaults the caller put there
    // survive.
    return 0;
}

void CVamasBlock::ClearAdditionalParameters()
{
    m_number_of_additional_parameters = 0;
    m_additional_labels.clear();
    m_additional_units.clear();
    m_additional_values.clear();
}

int CVamasBlock::GetAdditionalParameterAt(int index, std::string& label, e_units& units, double& value) const
{
    if (index < 0 || index >= m_number_of_additional_parameters || index >= static_cast<int>(m_additional_labels.size()))
        return 0;
    label = m_additional_labels[static_cast<std::size_t>(index)];
    units = m_additional_units[static_cast<std::size_t>(index)];
    value = m_additional_values[static_cast<std::size_t>(index)];
    return 1;
}

// --- Image lines --------------------------------------------------------------

void CVamasBlock::ResetImageLutIterator()
{
    g_image_lut_position = 0;
}

int CVamasBlock::GetNextImageLut(double& lower, double& upper, qx::COLORREF& colour) const
{
    int p = g_image_lut_position;
    const int n = GetNumberOfHistoryEntries();
    if (p < 0 || p >= n)
        return 0;
    for (; p < n; ++p) {
        double lo = 0.0, hi = 0.0;
        int r = 0, g = 0, b = 0;
        if (ReadLut(m_history[static_cast<std::size_t>(p)], lo, hi, r, g, b)) {
            g_image_lut_position = p + 1;
            lower = lo;
            upper = hi;
            colour = qx::RGB(Clamp255(r), Clamp255(g), Clamp255(b));
            return 1;
        }
    }
    // The cursor is parked at the end, so further calls return 0 until a reset, or until the
    // history being read is longer than this position.
    g_image_lut_position = n;
    return 0;
}

int CVamasBlock::GetImageLutColours(qx::COLORREF* colours, int count) const
{
    if (colours == nullptr || count <= 0)
        return 0;
    int i = 0;
    int last_green = 0;
    for (const std::string& line : m_history) {
        if (i >= count)
            break;
        double lo = 0.0, hi = 0.0;
        int r = 0, g = 0, b = 0;
        if (ReadLut(line, lo, hi, r, g, b)) {
            colours[i++] = qx::RGB(r & 0xFF, g & 0xFF, b & 0xFF);
            last_green = g & 0xFF;
        }
    }
    // Unused places are filled only up to entry 15, and the result counts just the lines read.
    // With three LUT lines and a count of 20, entries 3 to 15 get the filler colour, 16 to 19 are
    // left as they were, and 3 is returned.
    const int fill_end = std::min(count, 16);
    for (int j = i; j < fill_end; ++j)
        colours[j] = qx::RGB(128, last_green, 128);
    return i;
}

void CVamasBlock::RecolourImageLuts()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    if (app == nullptr)
        return;
    qx::COLORREF table[16];
    app->GetSpectraColours(table, 16);
    std::vector<double> sort_values;
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < m_history.size(); ++i) {
        double lo = 0.0, hi = 0.0;
        int r = 0, g = 0, b = 0;
        if (ReadLut(m_history[i], lo, hi, r, g, b)) {
            sort_values.push_back(std::max(lo, hi));
            positions.push_back(i);
        }
    }
    const std::size_t k = sort_values.size();
    for (std::size_t j = 0; j < k; ++j) {
        for (std::size_t i = 0; i + j + 1 < k; ++i) {
            // The strict comparison leaves lines with equal upper bounds in their present order.
            if (sort_values[i] > sort_values[i + 1]) {
                std::swap(sort_values[i], sort_values[i + 1]);
                std::swap(m_history[positions[i]], m_history[positions[i + 1]]);
            }
        }
    }
    // A lone LUT line keeps its own colours; the table is applied only from two lines upwards.
    if (k <= 1)
        return;
    std::size_t m = 0;
    for (std::string& line : m_history) {
        double lo = 0.0, hi = 0.0;
        int r = 0, g = 0, b = 0;
        if (!ReadLut(line, lo, hi, r, g, b))
            continue;
        // The table is reused from its start after 16 lines, so the seventeenth gets the same
        // colour as the first.
        const qx::COLORREF c = table[m % 16];
        line = qx::Format("Image LUT %lg , %lg RGB(%d,%d,%d)", lo, hi, qx::GetRValue(c), qx::GetGValue(c), qx::GetBValue(c));
        ++m;
    }
}

void CVamasBlock::ResetImageZoneIterator()
{
    g_image_zone_position = 0;
}

int CVamasBlock::GetNextImageZone(qx::CPoint& first, qx::CPoint& second) const
{
    return NextZone(m_history, "Image ZONE", first, second);
}

int CVamasBlock::GetNextImageCZone(qx::CPoint& first, qx::CPoint& second) const
{
    return NextZone(m_history, "Image CZONE", first, second);
}

// --- Regions -------------------------------------------------------------------

int CVamasBlock::GetRegionIndex(const CQuantRegion* region) const
{
    // Regions are compared by address, not by content, so an equal copy gives -1. Inserting,
    // removing or sorting regions moves them, so take the pointer again after such a change.
    for (std::size_t i = 0; i < m_regions.size(); ++i) {
        if (&m_regions[i] == region)
            return static_cast<int>(i);
    }
    return -1;
}

int CVamasBlock::InsertRegionSlot(int index)
{
    if (index < 0)
        return 0;
    const int n = GetNumberOfRegions();
    if (index >= n) {
        // An index at or past the end is not refused but appends a default region.
        m_regions.emplace_back();
        return 1;
    }
    // The new slot starts as a copy of the region at that index, so entries index and index + 1
    // are the same until the caller changes one of them.
    m_regions.insert(m_regions.begin() + index, m_regions[static_cast<std::size_t>(index)]);
    return 1;
}

int CVamasBlock::RemoveRegion(int index)
{
    return RemoveAt(m_regions, index);
}

// Fills in region indices and leaves the regions where they are. Positions 285, 532 and 100 give
// the order 2, 0, 1 when ordering by position is on, and 0, 1, 2 when it is off or there is no
// application object.
int CVamasBlock::GetRegionOrder(std::vector<int>& order) const
{
    const int n = GetNumberOfRegions();
    order.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<std::size_t>(i)] = i;
    const CQuorXPSApp* app = GetQuorXPSApp();
    if (app != nullptr && app->m_order_by_position) {
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
            return m_regions[static_cast<std::size_t>(a)].GetPosition() < m_regions[static_cast<std::size_t>(b)].GetPosition();
        });
    }
    return 1;
}

// Unlike GetRegionOrder, this moves the regions themselves, so indices held from before may name
// other regions. Regions with equal keys keep their relative order.
template <typename Key>
void CVamasBlock::OrderRegionsBy(Key key)
{
    if (m_regions.empty())
        return;
    std::stable_sort(m_regions.begin(), m_regions.end(),
                     [&key](const CQuantRegion& a, const CQuantRegion& b) { return key(a) < key(b); });
}

void CVamasBlock::OrderRegionsByMass()
{
    OrderRegionsBy([](const CQuantRegion& r) { return r.GetMass(); });
}

void CVamasBlock::OrderRegionsByPosition()
{
    OrderRegionsBy([](const CQuantRegion& r) { return r.GetPosition(); });
}

void CVamasBlock::OrderRegionsByConcentration()
{
    OrderRegionsBy([](const CQuantRegion& r) { return r.GetConcentration(); });
}

void CVamasBlock::OrderRegionsByName()
{
    OrderRegionsBy([](const CQuantRegion& r) {
        // The key is the lower-case name without its spaces, so "C 1s" and "c1s" compare equal and
        // stay in their present order.
        std::string key;
        for (char c : qx::ToLower(r.GetName())) {
            if (c != ' ')
                key.push_back(c);
        }
        return key;
    });
}

// --- Stored peak models ------------------------------------------------------------

void CVamasBlock::StorePeakModel()
{
    // Without regions nothing is stored, even if the block has components.
    if (m_regions.empty())
        return;
    CPeakModelEntry entry;
    entry.Store(m_regions, m_components);
    m_peak_models.push_back(std::move(entry));
    // The position is set to the new entry, so the next recall brings back the model just stored.
    m_peak_model_position = static_cast<int>(m_peak_models.size()) - 1;
}

void CVamasBlock::RecallPeakModel()
{
    // A negative position wraps round to the newest model. With three stored, successive recalls
    // take entries 2, 1, 0 and then 2 again; with none stored the position stays at -1 and nothing
    // is recalled.
    if (m_peak_model_position < 0)
        m_peak_model_position = static_cast<int>(m_peak_models.size()) - 1;
    if (m_peak_model_position >= 0 && m_peak_model_position < static_cast<int>(m_peak_models.size())) {
        m_peak_models[static_cast<std::size_t>(m_peak_model_position)].Recall(m_regions, m_components);
        --m_peak_model_position;
    }
}

void CVamasBlock::ResetPeakModelList()
{
    // The present model becomes the only entry. If the block has no regions, StorePeakModel does
    // nothing and the list stays empty with the position at -1.
    m_peak_model_position = -1;
    m_peak_models.clear();
    StorePeakModel();
}

// --- Escape depth and MFP exponent ------------------------------------

double CVamasBlock::GetDefaultMfpExponent()
{
    return g_default_mfp_exponent;
}

double CVamasBlock::GetMfpExponent() const
{
    const int n = std::min(m_number_of_additional_parameters, static_cast<int>(m_additional_labels.size()));
    const int p = m_mfp_parameter_index;
    // The remembered index is checked for range but not against its label, so code that rearranges
    // the parameters must reset it to -1.
    if (p >= 0 && p < n)
        return m_additional_values[static_cast<std::size_t>(p)];
    // Mended: a forgotten position no longer makes the
    // block's own "MFP Exponent" give way to the process-wide default.
    for (int i = 0; i < n; ++i) {
        if (m_additional_labels[static_cast<std::size_t>(i)].find("MFP Exponent") != std::string::npos)
            return m_additional_values[static_cast<std::size_t>(i)];
    }
    return g_default_mfp_exponent;
}

void CVamasBlock::SetMfpExponent(double value, int block_only)
{
    // With 0 the common default changes too, which blocks without an exponent of their own will
    // then report. This block gets its own entry in either case.
    if (block_only == 0)
        g_default_mfp_exponent = value;
    const int n = std::min(m_number_of_additional_parameters, static_cast<int>(m_additional_labels.size()));
    const int p = m_mfp_parameter_index;
    if (p >= 0 && p < n) {
        m_additional_values[static_cast<std::size_t>(p)] = value;
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (m_additional_labels[static_cast<std::size_t>(i)].find("MFP Exponent") != std::string::npos) {
            m_mfp_parameter_index = i;
            m_additional_values[static_cast<std::size_t>(i)] = value;
            return;
        }
    }
    SetAdditionalParameter("MFP Exponent", kUnitsDimensionless, value);
    // Set after the call, because SetAdditionalParameter has just cleared the index. The loop
    // above found no such label, so the parameter was appended and is the last one.
    m_mfp_parameter_index = m_number_of_additional_parameters - 1;
}

void CVamasBlock::SetEscapeDepthType(int type)
{
    // A type outside 0 to 6 is stored as 1, the entry whose text is "Escape D.C.:KE Exp.".
    m_escape_depth_type = (type >= 0 && type <= 6) ? type : 1;
    const int saved = m_mfp_parameter_index;
    SetAdditionalParameter("ESCAPE DEPTH TYPE", kUnitsDimensionless, m_escape_depth_type);
    // Storing the type cleared the remembered MFP index. Updating or appending a parameter does
    // not move the earlier ones, so the saved index can be put back.
    m_mfp_parameter_index = saved;
}

void CVamasBlock::GetEscapeDepthText(std::string& text) const
{
    // The texts are indexed by the type number, so their order must follow it: type 2 reads
    // "Escape D.C.: EAL".
    static const char* const kTexts[] = {"Escape D.C.: None",  "Escape D.C.:KE Exp.",  "Escape D.C.: EAL",
                                         "Escape D.C.: IMFP", "Escape D.C.:CH Film", "Escape D.C.: TPP2M",
                                         "Escape D.C.:Layer"};
    if (m_escape_depth_type >= 0 && m_escape_depth_type <= 6)
        text = kTexts[m_escape_depth_type];
    else
        text = "Escape D.C.: Not Specified";
}
