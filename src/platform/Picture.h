// Vector pictures (SVG, in place of the platform's enhanced metafiles): a
// drawing context whose calls become an SVG document of a given frame, kept
// in memory (for the clipboard) or written to a file.
#pragma once

#include "platform/Geometry.h"

#include <string>

namespace qx {

class CDrawContext;

struct PictureSpec {
    std::string path;        // file to write; empty keeps the picture in memory
    CSize frame_himetric;    // picture size in 0.01 mm
    double dpi = 96.0;       // device pixels per inch of the drawing surface
    std::string title;
};

class IPicture {
public:
    virtual ~IPicture() = default;
    virtual CDrawContext& Context() = 0;
    // Ends drawing: writes the file (through a temporary file renamed over
    // the target) or keeps the SVG text. False when the file could not be written.
    virtual bool Finish() = 0;
    // The SVG text after Finish.
    virtual const std::string& Data() const = 0;
};

}  // namespace qx
