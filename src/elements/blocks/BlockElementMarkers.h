// The element markers of a block placed by the main library: the indexed
// lines of the marked elements at their positions on the block's abscissa.
#pragma once

#include <string>
#include <vector>

class CElementLib;
class CVamasBlock;

// Names, positions on the block's abscissa and sensitivities of the
// indexed lines of the markers in `library`; their number, 0 on failure
// or without a library.
int GetElementMarkerPositions(const CVamasBlock& block, const CElementLib* library, std::vector<std::string>& names,
                              std::vector<double>& positions, std::vector<double>& values);
