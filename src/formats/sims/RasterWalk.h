// The raster position of list files that store none: every `per_pixel`
// cycle markers the raster index moves on and the pixel follows from the
// raster code; ions before the first marker sit at pixel 0. The cycle
// counter takes the remainder with the sign of the dividend, so a negative
// count acts as its magnitude and -1 moves on at every marker.
#pragma once

#include "formats/sims/KoreRasterInfo.h"

class CRasterWalk {
public:
    CRasterWalk(int code, int side, int per_pixel) : m_code(code), m_side(side), m_per_pixel(per_pixel) {}
    // False when the raster has no pixel for the next index.
    bool Marker()
    {
        if (m_cycle == 0) {
            // Only the position within a frame matters: frames add into the same pixels.
            m_index = m_index + 1 >= m_side * m_side ? 0 : m_index + 1;
            int x = 0, y = 0, frame = 0;
            if (!m_raster.RasterIndexToPixel(m_code, m_index, x, y, frame))
                return false;
            m_pixel = y * m_side + x;
        }
        m_cycle = (m_cycle + 1) % m_per_pixel;
        return true;
    }
    int Pixel() const { return m_pixel; }

private:
    CKoreRasterInfo m_raster;
    int m_code, m_side, m_per_pixel;
    int m_index = -1, m_cycle = 0, m_pixel = 0;
};
