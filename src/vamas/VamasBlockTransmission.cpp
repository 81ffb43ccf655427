// The transmission variable of a block: which variable it is. The
// transmission functions written into it are quant/blocks'
// (BlockTransmission).
#include "vamas/VamasBlock.h"

#include "platform/StringUtil.h"

int CVamasBlock::DetectTransmissionVariable() const
{
    if (m_number_of_variables <= 1 || static_cast<int>(m_variable_labels.size()) != m_number_of_variables)
        return -1;
    const std::string last = qx::ToLower(m_variable_labels.back());
    return last.find("transmission") != std::string::npos ? m_number_of_variables - 1 : -1;
}

int CVamasBlock::UpdateTransmissionVariableIndex()
{
    const int index = DetectTransmissionVariable();
    if (index >= 0)
        m_transmission_index = index;
    return m_transmission_index;
}
