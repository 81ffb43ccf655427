// The quantification and profile tables' common start: the browser's
// selection, the variable title and the active-block condition.
#pragma once

struct QuantSelection;

#include <string>

class CVamasBlock;
class IAnnotationQuantSource;

namespace annotate_quant {

IAnnotationQuantSource*& Source();

// The active browser's selection and the variable title (the file's
// label-variable name trimmed, "Variable" when empty). False when the table
// is not drawn on `block`: no source, browser or file, or, unless `active`,
// no spectrum view beside the browser or another block first in its active
// tile while the windows' pictures are not all being written.
bool Prepare(const CVamasBlock* block, bool active, QuantSelection& selection, std::string& title);

}  // namespace annotate_quant
