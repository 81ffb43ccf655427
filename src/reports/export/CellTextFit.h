// Shortening a browser cell text to its cell: the longest beginning that
// fits followed by "...", or "." when not even one character does.
#pragma once

#include <string>

namespace qx {
class CDrawContext;
}

class CCellTextFit {
public:
    // True when the text fits unchanged (or is empty); false when shortened.
    static bool FitCellText(qx::CDrawContext& dc, std::string& text, int width, int margin);
};
