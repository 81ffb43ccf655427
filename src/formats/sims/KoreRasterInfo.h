// Raster codes of list files that store no event positions: the image side
// of a code, and the pixel and frame of a raster index (the number of
// raster positions visited before). Codes 0-4 and 5-9 are line rasters of
// sides 512..32 (0-2 shift the column by one); 10-12 are interleaved
// rasters of sides 512, 256 and 128 whose order comes from tables built
// once per run.
#pragma once

class CKoreRasterInfo {
public:
    CKoreRasterInfo();
    virtual ~CKoreRasterInfo() = default;

    // 1 with width = height = the side for codes 0..12; 0, outputs untouched,
    // for any other code.
    int GetRasterSize(int code, int& width, int& height) const;
    // 1 with the column, row and frame of `index` (>= 0); 0, outputs
    // untouched, for an unknown code or a negative index.
    int RasterIndexToPixel(int code, int index, int& x, int& y, int& frame) const;

    // The side of a code, 0 when the code names no raster.
    static int Side(int code);
};
