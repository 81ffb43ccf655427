// Plinex dumps: quantification regions and fitted components of a spectrum
// (kinetic energies turned into binding energies), and the scaling of the
// component areas to the regions' measured areas.
#include "formats/vendor/PlinexFile.h"

#include "fit/Component.h"
#include "geometry/BlockTransform.h"
#include "formats/vendor/PlinexStream.h"
#include "platform/StringUtil.h"
#include "processing/Processing.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"

#include <algorithm>

namespace {

// The text after the first "=", or false without one.
bool FieldValue(const std::string& line, std::string& value)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    // Blanks and any further "=" stay in the value; callers trim it where that matters.
    value = line.substr(eq + 1);
    return true;
}

bool ReadDouble(const std::string& line, double& v)
{
    std::string value;
    return FieldValue(line, value) && qx::Scan(value.c_str(), " %lg ", &v) == 1;
}

bool ReadInt(const std::string& line, int& v)
{
    std::string value;
    return FieldValue(line, value) && qx::Scan(value.c_str(), " %d ", &v) == 1;
}

}  // namespace

// Reads line by line until the brace that closes the outermost level; each "}" below that level
// ends one region. A list that breaks off makes Text throw, which ends the loop. The region, start
// and end are not reset between regions, so a field that one region leaves out keeps the value of
// the region before.
void CPlinexFile::ReadRegions(CPlinexStream& in, CVamasBlock& block, double energy)
{
    CQuantRegion region;
    const CBlockTransform transform;
    int level = 0;
    bool error = false;
    double start = 0.0, end = 0.0;
    for (;;) {
        const std::string line = in.Text();
        std::string value;
        if (qx::Contains(line, "{")) {
            ++level;
        } else if (qx::Contains(line, "}")) {
            if (level == 1)
                return;
            --level;
            if (!error) {
                // Subtracting from energy reverses the order, hence the swap. With energy 1486.6,
                // start 1200 and end 1210 give 286.6 and 276.6, stored as 276.6 to 286.6.
                // ScaleComponentAreas relies on start not exceeding end.
                double a = energy - start, b = energy - end;
                if (a > b)
                    std::swap(a, b);
                region.SetParameter(CQuantRegion::PARAM_START, a);
                region.SetParameter(CQuantRegion::PARAM_END, b);
                // The list is parsed whatever the setting, so that the stream ends up behind it;
                // only the storing depends on m_import_regions.
                if (m_import_regions == 1) {
                    const int index = block.GetNumberOfRegions();
                    if (block.InsertRegionSlot(index))
                        *block.GetRegion(index) = region;
                }
            }
            // An unreadable field costs only the region it stands in; the next one starts without
            // the error.
            error = false;
        } else if (qx::Contains(line, "region_name")) {
            if (FieldValue(line, value))
                region.SetFieldText(0, qx::Trim(value), transform);
            else
                error = true;
        } else if (qx::Contains(line, "region_id")) {
            // The id is read only to check that it is a number; its value is not used.
            int id = 0;
            error = error || !ReadInt(line, id);
        } else if (qx::Contains(line, "start")) {
            error = error || !ReadDouble(line, start);
        } else if (qx::Contains(line, "end")) {
            error = error || !ReadDouble(line, end);
        } else if (qx::Contains(line, "qfactor")) {
            if (FieldValue(line, value))
                region.SetFieldText(1, value, transform);
        } else if (qx::Contains(line, "amass")) {
            double mass = 0.0;
            if (ReadDouble(line, mass))
                region.SetMass(mass);
            else
                error = true;
        } else if (qx::Contains(line, "bg_type")) {
            if (FieldValue(line, value)) {
                // The first two characters of the type are a prefix and are cut off; a text of two
                // characters or fewer gives an empty field.
                const std::string type = qx::Trim(value);
                region.SetFieldText(4, type.size() > 2 ? type.substr(2) : std::string(), transform);
            }
        } else if (qx::Contains(line, "bg_average")) {
            int n = 0;
            // Turns a count of averaged points into the number on each side of the centre: 7 gives
            // 3 and 1 gives 0. Integer division rounds toward zero, so 0 also gives 0, while -1
            // gives -1 and counts as an error.
            if (ReadInt(line, n) && (n - 1) / 2 >= 0)
                region.SetFieldText(5, qx::Format("%d", (n - 1) / 2), transform);
            else
                error = true;
        }
    }
}

// Reads fitted components from nested braces, in two passes. The first fills one component field
// by field and appends a copy when its third argument block closes; links still hold comp_ids of
// the dump then, because a link may name a component further down. The second pass, after the
// list, replaces them with indices into the block. Unlike in ReadRegions, an error is not cleared:
// after one unreadable field no further component is stored.
void CPlinexFile::ReadComponents(CPlinexStream& in, CVamasBlock& block, double energy)
{
    CComponent component;
    const CBlockTransform transform;
    int level = 0, j = 0, comp_id = -1;
    bool error = false, link = false;
    double height = 0.0, minimum = 0.0, link_value = 0.0;
    std::vector<int> ids;
    // Components already in the block keep their places, so ids[l] belongs to component first + l
    // as long as each slot could be inserted.
    const int first = block.GetNumberOfComponents();
    auto set_text = [&](int row, const std::string& text) {
        component.SetFieldText(row, text, static_cast<int>(text.size()), transform, true);
    };
    for (;;) {
        const std::string line = in.Text();
        std::string value;
        double v = 0.0;
        int id = 0;
        if (qx::Contains(line, "{")) {
            // j numbers the argument blocks: 0 is the position, 1 the height and 2 the width. A
            // "{" line with "arg" starts at 0 and each other "{" line adds one.
            j = qx::Contains(line, "arg") ? 0 : j + 1;
            ++level;
        } else if (qx::Contains(line, "}")) {
            if (level == 1)
                break;
            --level;
            // The brace that closes argument 2 completes the component. Setting j to -1 keeps the
            // outer closing braces from storing it again; fields that come after this point go
            // into the next component.
            if (!error && j == 2) {
                const int index = block.GetNumberOfComponents();
                if (block.InsertComponentSlot(index))
                    *block.GetComponent(index) = component;
                ids.push_back(comp_id);
                j = -1;
            }
        } else if (qx::Contains(line, "comp_name")) {
            if (FieldValue(line, value))
                set_text(CComponent::ROW_NAME, qx::Trim(value));
            else
                error = true;
        } else if (qx::Contains(line, "model_name")) {
            if (FieldValue(line, value)) {
                // Upper case lets the names match however the dump spells them. GL(0) is a pure
                // Gaussian and GL(100) a pure Lorentzian; other names pass through in upper case.
                std::string shape = qx::ToUpper(qx::Trim(value));
                if (qx::Contains(shape, "GAUSSIAN"))
                    shape = "GL(0)";
                else if (qx::Contains(shape, "LOREN"))
                    shape = "GL(100)";
                set_text(CComponent::ROW_LINE_SHAPE, shape);
            } else {
                error = true;
            }
        } else if (qx::Contains(line, "region_id")) {
            error = error || !ReadInt(line, id);
        } else if (qx::Contains(line, "comp_id")) {
            if (ReadInt(line, id))
                comp_id = id;
            else
                error = true;
        } else if (qx::Contains(line, "raw_area")) {
            // The area may grow to four times the raw area: 500 gives limits of 0.01 and 2000. An
            // unreadable raw_area is no error and gets a wide upper limit instead.
            if (ReadDouble(line, v))
                component.SetParameter(CComponent::PARAM_AREA_LIMITS, 0.01, 4.0 * v);
            else
                component.SetParameter(CComponent::PARAM_AREA_LIMITS, 0.01, 4.0e7);
        } else if (qx::Contains(line, "constraint_type")) {
            // Holds for the link lines that follow, until the next constraint_type, so this line
            // has to come before them.
            link = FieldValue(line, value) && qx::Trim(value) == "F_CONSTR_LINK";
        } else if (qx::Contains(line, "current")) {
            if (!ReadDouble(line, v)) {
                error = true;
            } else if (j == 0) {
                component.SetParameter(CComponent::PARAM_POSITION, energy - v, 0.0);
            } else if (j == 1) {
                height = v;
            } else if (j == 2) {
                component.SetParameter(CComponent::PARAM_FWHM, v, 0.0);
                // Height times width stands in for the area: height 1000 and width 1.2 give 1200.
                // The height must therefore be read before the width. ScaleComponentAreas later
                // keeps only the proportions between components of a region.
                component.SetParameter(CComponent::PARAM_AREA, v * height, 0.0);
            }
        } else if (qx::Contains(line, "minimum")) {
            // Kept until the maximum line, which sets both limits at once, so the minimum has to
            // come first in the dump.
            if (ReadDouble(line, v))
                minimum = j == 0 ? energy - v : v;
            else
                error = true;
        } else if (qx::Contains(line, "maximum")) {
            if (!ReadDouble(line, v)) {
                error = true;
            } else if (j == 0) {
                // The kinetic minimum becomes the upper binding limit. With energy 1486.6, a
                // minimum of 1200 and a maximum of 1202 give 286.6 and 284.6, sorted into limits
                // of 284.6 to 286.6. Limits of the height (j is 1) are not used, as the area
                // limits come from raw_area.
                const double maximum = energy - v;
                component.SetParameter(CComponent::PARAM_POSITION_LIMITS, std::min(minimum, maximum),
                                       std::max(minimum, maximum));
            } else if (j == 2) {
                component.SetParameter(CComponent::PARAM_FWHM_LIMITS, minimum, v);
            }
        } else if (qx::Contains(line, "link_param")) {
            // Has to be tested before "link", which every "link_param" line contains as well.
            if (ReadDouble(line, v))
                link_value = v;
            else
                error = true;
        } else if (qx::Contains(line, "link")) {
            if (!ReadInt(line, id)) {
                error = true;
            } else if (link && j == 0) {
                // The offset changes sign with the energy scale: a component 2 higher in kinetic
                // energy lies 2 lower in binding energy. The id stored here is still a comp_id.
                component.SetLink(CComponent::PARAM_POSITION, -link_value, id);
                component.SetParameter(CComponent::PARAM_POSITION_LIMITS, 0.0, 0.0);
            } else if (link && j == 1) {
                component.SetLink(CComponent::PARAM_AREA, link_value, id);
            } else if (link && j == 2) {
                component.SetLink(CComponent::PARAM_FWHM, link_value, id);
            }
        } else if (qx::Contains(line, "qfactor")) {
            if (FieldValue(line, value))
                set_text(CComponent::ROW_RSF, value);
        } else if (qx::Contains(line, "amass")) {
            if (ReadDouble(line, v))
                component.SetMass(v);
            else
                error = true;
        }
    }
    if (error)
        return;
    // Links name comp_ids of the dump: turn them into component indices.
    // A comp_id not among this list's components leaves no link.
    const int n = block.GetNumberOfComponents();
    // Searches the ids in list order, so the first of two equal comp_ids wins; -1 means not found.
    auto find = [&](int wanted) {
        for (int l = 0; l < static_cast<int>(ids.size()) && first + l < n; ++l)
            if (ids[static_cast<std::size_t>(l)] == wanted)
                return first + l;
        return -1;
    };
    for (int k = first; k < n; ++k) {
        CComponent& c = *block.GetComponent(k);
        if (c.GetAreaLinkIndex() > 0) {
            const int l = find(c.GetAreaLinkIndex());
            const double area = l >= 0 ? block.GetComponent(l)->GetArea() : 0.0;
            // The dump's factor relates heights, which is not the ratio of areas when widths
            // differ, so it is worked out again: areas 300 and 600 give 0.5. With a target area of
            // practically zero the division is avoided and the given factor stays; a missing
            // target sets the index to -1.
            if (l >= 0 && area > 1e-200)
                c.SetLink(CComponent::PARAM_AREA, c.GetArea() / area, l);
            else
                c.SetAreaLinkIndex(l);
        }
        if (c.GetPositionLinkIndex() > 0) {
            const int l = find(c.GetPositionLinkIndex());
            c.SetPositionLinkIndex(l);
        }
        if (c.GetFwhmLinkIndex() > 0) {
            const int l = find(c.GetFwhmLinkIndex());
            c.SetFwhmLinkIndex(l);
        }
    }
}

namespace {

// Turns the values of every variable end to end, and the abscissa with them.
void TurnAbscissa(CVamasBlock& block)
{
    const int n = block.GetPointsPerOrdinate();
    for (int v = 0; v < block.GetNumberOfCorrespondingVariables(); ++v) {
        int count = 0;
        double* values = nullptr;
        if (block.GetOrdinateArray(v, count, values) && values != nullptr)
            std::reverse(values, values + count);
        if (block.GetOriginalOrdinateArray(v, count, values) && values != nullptr)
            std::reverse(values, values + count);
    }
    // The old last point becomes the start, so this needs the increment before its sign changes.
    // Start 10, step 0.5 and 5 points give start 12 and step -0.5; a second call leads back to 10
    // and 0.5.
    block.SetAbscissaStart(block.GetAbscissaStart() + (n - 1) * block.GetAbscissaIncrement());
    block.SetAbscissaIncrement(-block.GetAbscissaIncrement());
}

}  // namespace

// Scales component areas so that those inside a region add up to its measured area. Display mode
// and point order are changed for the measuring and put back afterwards. Blocks without regions,
// components or points are passed over, and a count beyond the vector is cut to its size.
bool CPlinexFile::ScaleComponentAreas(std::vector<CVamasBlock>& blocks, int count)
{
    for (int b = 0; b < count && b < static_cast<int>(blocks.size()); ++b) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(b)];
        if (block.GetNumberOfRegions() < 1 || block.GetNumberOfComponents() < 1 || block.GetPointsPerOrdinate() < 1)
            continue;
        // Areas are measured on the block as the written file reads back:
        // shown in binding energy when an XPS or UPS label says so, and then
        // with the highest kinetic energy first.
        const int shown = block.IsBindingEnergyAbscissa();
        const std::string label = block.GetAbscissaLabel();
        bool binding = false;
        for (const char* word : {"Binding", "binding", "BE", "B.E."})
            binding = binding || qx::Contains(label, word);
        const int technique = block.GetTechnique();
        binding = binding && (technique == kTechniqueXPS || technique == kTechniqueUPS);
        block.SetBindingEnergyDisplay(binding ? 1 : 0);
        const double step = block.GetAbscissaIncrement();
        // A binding energy display needs a falling abscissa and any other a rising one; a step of
        // 0 turns nothing.
        const bool turned = (binding && step > 0.0) || (!binding && step < 0.0);
        if (turned)
            TurnAbscissa(block);
        // The history is replayed before background and areas are calculated, so that the areas
        // belong to the processed data.
        for (int h = 0; h < block.GetNumberOfHistoryEntries(); ++h) {
            std::string text;
            block.GetHistoryEntry(h, text);
            CProcessing processing;
            processing.ApplyHistoryEntry(text, &block);
        }
        CalculateBackground(block);
        CalculateRegionAreas(block);
        for (int r = 0; r < block.GetNumberOfRegions(); ++r) {
            const CQuantRegion& region = *block.GetRegion(r);
            const double area = region.GetArea();
            // Written as a negated comparison so that a NaN area is skipped too, along with zero
            // and negative ones.
            if (!(area > 1e-200))
                continue;
            double sum = 0.0;
            // Both ends count as inside. A component in two overlapping regions is scaled by each
            // in turn, the second time starting from the result of the first.
            auto inside = [&region](const CComponent& c) {
                return region.GetStart() <= c.GetPosition() && c.GetPosition() <= region.GetEnd();
            };
            // The sum has to be complete before the next loop starts changing the areas. It also
            // divides there, hence the check that it is above zero.
            for (int k = 0; k < block.GetNumberOfComponents(); ++k)
                if (inside(*block.GetComponent(k)))
                    sum += block.GetComponent(k)->GetArea();
            if (!(sum > 1e-200))
                continue;
            for (int k = 0; k < block.GetNumberOfComponents(); ++k) {
                CComponent& c = *block.GetComponent(k);
                // Component areas 1200 and 800 in a region measured at 5000 have the sum 2000 and
                // become 3000 and 2000.
                if (inside(c))
                    c.SetParameter(CComponent::PARAM_AREA, c.GetArea() * area / sum, 0.0);
            }
        }
        if (turned)
            TurnAbscissa(block);
        block.SetBindingEnergyDisplay(shown);
    }
    return true;
}
