// Library entries copied into synthetic components and quantification
// regions, with the doublet's share of the sensitivity factor and the set-up
// of a spin-orbit pair.
#include "elements/AvMassTable.h"
#include "elements/ElLibEntry.h"
#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"

#include <cstddef>

namespace {

bool IsIonGun(const std::string& source)
{
    return qx::ToLower(qx::Trim(source)) == "ion gun";
}

// The name of the other line of a pair: "Si" and "2p1/2" with the digit '3'
// give "Si 2p3/2".
std::string PartnerName(const std::string& element, const std::string& t, char digit)
{
    // Assumes a one-digit shell at the start of `t`, so that the first two characters are shell
    // and letter and the third is the digit to replace.
    std::string name = element + " " + t.substr(0, 2) + digit;
    if (t.size() > 3)
        name += t.substr(3);
    return name;
}

}  // namespace

bool CElLibEntry::FillComponent(CComponent* component, const CBlockTransform& transform, double angle,
                                bool set_width, bool set_line_shape) const
{
    if (!component)
        return false;
    const double factor = AngularAsymmetryFactor(angle);
    component->SetFieldText(CComponent::ROW_NAME, GetNameBeforeColon(), 0, transform, true);
    if (set_line_shape)
        component->SetFieldText(CComponent::ROW_LINE_SHAPE, m_line_shape, 0, transform, true);
    component->SetParameter(CComponent::PARAM_RSF, m_rsf * factor, 0.0);
    component->SetUncorrectedRsf(m_rsf);
    component->SetFieldText(CComponent::ROW_TAG, m_element + " " + m_transition, 0, transform, true);
    if (set_width) {
        const double width = component->GetFwhm();
        // Height goes as area over width for a given shape: area 1000 at width 1 becomes 1500 at a
        // library width of 1.5, with FWHM limits of 0.3 and 7.5. The test keeps a zero width out
        // of the division and a zero library width out of the component.
        if (width > 1e-200 && m_fwhm > 1e-200) {
            // The same height at the library's width.
            component->SetParameter(CComponent::PARAM_AREA, component->GetArea() * m_fwhm / width, 0.0);
            component->SetParameter(CComponent::PARAM_FWHM, m_fwhm, 0.0);
            component->SetParameter(CComponent::PARAM_FWHM_LIMITS, m_fwhm / 5.0, m_fwhm * 5.0);
        }
    }
    // An element without a row, such as hydrogen, gives -1 and leaves the component's mass as it
    // was.
    const double mass = CAvMassTable().GetAverageMass(m_element);
    if (mass > 0.0)
        component->SetMass(mass);
    // Has to follow the RSF calls above, since it overrides both values with 1 for an ion-gun
    // line.
    if (IsIonGun(m_source)) {
        component->SetParameter(CComponent::PARAM_RSF, 1.0, 0.0);
        component->SetUncorrectedRsf(1.0);
    }
    return true;
}

// Does for a region what FillComponent does for a component, without width or line shape; fields 0
// and 9 take the same name and tag texts.
bool CElLibEntry::FillRegion(CQuantRegion* region, const CBlockTransform& transform, double angle) const
{
    if (!region)
        return false;
    const double factor = AngularAsymmetryFactor(angle);
    region->SetFieldText(0, GetNameBeforeColon(), transform);
    region->SetParameter(CQuantRegion::PARAM_RSF, m_rsf * factor);
    region->SetUncorrectedRSF(m_rsf);
    region->SetFieldText(9, m_element + " " + m_transition, transform);
    const double mass = CAvMassTable().GetAverageMass(m_element);
    if (mass > 0.0)
        region->SetMass(mass);
    if (IsIonGun(m_source)) {
        region->SetParameter(CQuantRegion::PARAM_RSF, 1.0);
        region->SetUncorrectedRSF(1.0);
    }
    return true;
}

// Replaces both RSFs with the shares from GetRsfShare and sets nothing else. Call it after
// FillComponent, which would write the full RSF over the share.
bool CElLibEntry::SetComponentRsfShare(CComponent* component, double angle, bool partner) const
{
    if (!component)
        return false;
    double rsf = 0.0;
    double uncorrected = 0.0;
    GetRsfShare(angle, partner, rsf, uncorrected);
    component->SetParameter(CComponent::PARAM_RSF, rsf, 0.0);
    component->SetUncorrectedRsf(uncorrected);
    return true;
}

bool CElLibEntry::SetRegionRsfShare(CQuantRegion* region, double angle, bool partner) const
{
    if (!region)
        return false;
    double rsf = 0.0;
    double uncorrected = 0.0;
    GetRsfShare(angle, partner, rsf, uncorrected);
    region->SetParameter(CQuantRegion::PARAM_RSF, rsf);
    region->SetUncorrectedRSF(uncorrected);
    return true;
}

// Works in two steps: positions, areas and widths from the misc text's definition or from
// defaults, then names and RSFs from the transition. `main` must already hold its position, area,
// FWHM and RSF, because the partner's values are derived from them.
bool CElLibEntry::ParseDoublets(CComponent* main, CComponent* partner, int main_index) const
{
    if (!main || !partner)
        return false;
    double s = 0.0;
    double r = 0.0;
    double w = 0.0;
    // Splits the main line's present area so that the sum stays: 900 at ratio 0.5 becomes 600 and
    // 300. The area is read before the main line is overwritten; a second call would split the
    // remainder again.
    const auto split_areas = [&](double ratio) {
        const double area = main->GetArea();
        main->SetParameter(CComponent::PARAM_AREA, area / (1.0 + ratio), 0.0);
        partner->SetParameter(CComponent::PARAM_AREA, ratio * area / (1.0 + ratio), 0.0);
        partner->SetLink(3, ratio, main_index);
    };
    if (GetDoubletDefinition(s, r, w)) {
        // A definition on a kinetic-energy line, or with a ratio outside 0.1 to 10, leaves
        // positions, areas and widths alone and does not fall back to the defaults below.
        if (m_kind == 0 && r > 0.1 && r < 10.0 && w > 0.1 && w < 10.0) {
            // The partner lies s eV higher in binding energy, lower in kinetic.
            partner->SetParameter(CComponent::PARAM_POSITION, main->GetPosition() - s, 0.0);
            partner->SetLink(7, -s, main_index);
            partner->SetParameter(CComponent::PARAM_POSITION_LIMITS, 0.0, 0.0);
            split_areas(r);
            partner->SetParameter(CComponent::PARAM_FWHM, main->GetFwhm() * w, 0.0);
            partner->SetLink(5, w, main_index);
        }
    } else {
        // Without a definition the partner starts 0.5 lower; its area and FWHM are linked to the
        // main line here, its position is not.
        partner->SetParameter(CComponent::PARAM_POSITION, main->GetPosition() - 0.5, 0.0);
        split_areas(GetSubshellAreaRatio());
        partner->SetParameter(CComponent::PARAM_FWHM, main->GetFwhm(), 0.0);
        partner->SetLink(5, 1.0, main_index);
    }

    // The stronger line of the pair carries the RSF.
    const std::string t = qx::ToLower(qx::TrimLeft(m_transition));
    const double rsf = main->GetRsf();
    const struct {
        const char* text;
        char digit;
        bool weaker;
    } kLines[] = {{"p1", '3', true}, {"d3", '5', true}, {"f5", '7', true},
                  {"p3", '1', false}, {"d5", '3', false}, {"f7", '5', false}};
    for (const auto& line : kLines) {
        // The text must follow a shell number, as "p3" does in "2p3/2"; a transition such as "1s"
        // or plain "2p" matches no row, so names and RSFs stay.
        const std::size_t at = t.find(line.text);
        if (at == std::string::npos || at < 1)
            continue;
        if (line.weaker) {
            main->SetName(PartnerName(m_element, t, line.digit));
            main->SetParameter(CComponent::PARAM_RSF, 0.0, 0.0);
            partner->SetParameter(CComponent::PARAM_RSF, rsf, 0.0);
        } else {
            // For Si 2p3/2 the partner becomes "Si 2p1/2" with RSF 0, and the main line keeps its
            // name and RSF.
            partner->SetName(PartnerName(m_element, t, line.digit));
            partner->SetParameter(CComponent::PARAM_RSF, 0.0, 0.0);
        }
        break;
    }
    return true;
}
