// The image look-up raster: what the false-colour image display leaves
// behind when it draws an image with look-up zones. Width, height and one
// entry per pixel (pixel index = column + row x width), negative for a pixel
// in no zone. The display owns and fills it; the ToF list operations only
// read it. Until the display registers one there is none.
#pragma once

#include <vector>

struct ImageLookUpRaster {
    int width = 0;
    int height = 0;
    std::vector<int> entries;
};

// The application's raster, or null when none is registered.
const ImageLookUpRaster* GetImageLookUpRaster();
// Registers the raster the display fills (null: none). The caller keeps it
// alive while registered.
void SetImageLookUpRaster(const ImageLookUpRaster* raster);
