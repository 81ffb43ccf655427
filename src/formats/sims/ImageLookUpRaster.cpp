/*
 * Holds one unowned pointer shared by the whole program, null until set.
 */
#include "formats/sims/ImageLookUpRaster.h"

namespace {
const ImageLookUpRaster* g_raster = nullptr;
}

const ImageLookUpRaster* GetImageLookUpRaster()
{
    return g_raster;
}

void SetImageLookUpRaster(const ImageLookUpRaster* raster)
{
    g_raster = raster;
}
