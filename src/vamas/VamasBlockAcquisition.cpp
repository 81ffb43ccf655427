// The default source label of XPS blocks; the acquisition texts are in
// AcquisitionTexts.cpp.
#include "vamas/VamasBlock.h"

#include "platform/StringUtil.h"

#include <cmath>

namespace {

bool IsBlankLabel(const std::string& label)
{
    return qx::Trim(label).empty() || label == "Not Specified" || label == "?" || label == "XRayDummy";
}

}  // namespace

int CVamasBlock::SetDefaultSourceLabel()
{
    if (m_technique != kTechniqueXPS || !IsBlankLabel(m_analysis_source_label))
        return 1;
    if (std::fabs(m_source_energy - 1253.6) < 1.0)
        m_analysis_source_label = "Mg";
    else if (std::fabs(m_source_energy - 1486.6) < 1.0)
        m_analysis_source_label = "Al";
    return 1;
}
