// What quantification reads of a block: the transmission values it divides
// by and the escape-depth type (quant/blocks/BlockQuantification computes
// the region quantities).
#include "vamas/VamasBlock.h"

int CVamasBlock::GetQuantificationTransmission(const double*& values) const
{
    values = nullptr;
    if (m_transmission_index < 0 || m_transmission_index != m_number_of_variables - 1 ||
        m_transmission_index >= static_cast<int>(m_ordinates.size()) || HasHistoryEntry("InCalib"))
        return 0;
    const OrdinateArray* array = m_ordinates[static_cast<std::size_t>(m_transmission_index)].get();
    if (array == nullptr || array->empty())
        return 0;
    values = array->data();
    return static_cast<int>(array->size());
}

int CVamasBlock::GetQuantificationEscapeDepthType() const
{
    return m_analysis_source_label == "NMR" ? 0 : m_escape_depth_type;
}
