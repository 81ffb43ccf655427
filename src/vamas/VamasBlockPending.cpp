// Stand-ins for the block operations that wait on the region and
// calibration services.
#include "vamas/VamasBlock.h"

int CVamasBlock::LoadTransmissionFromVamas(const std::string&)
{
    return 0;
}
