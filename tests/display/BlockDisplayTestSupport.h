// A file with one regular block laid out in a tile-like data area, for the
// block display tests.
#pragma once

#include "display/BlockDisplay.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"

#include <vector>

namespace display_test {

struct BlockScene {
    CVamasFile file;
    CBlockDisplay display;

    // Block 0 with `counts` from x0 by step; the display's transform maps
    // the data rectangle (x range, y range) onto client (0,0)-(1000,500).
    BlockScene(const std::vector<double>& counts, double x0, double step, CDataPoint xr, CDataPoint yr)
    {
        file.m_blocks.emplace_back();
        vamas_test::FillCounts(file.m_blocks.back(), x0, step, counts);
        display.SetBlockIndex(0);
        display.SetTransform(nullptr, qx::CPoint(0, 0), qx::CPoint(1000, 500), CDataPoint(xr.m_x, yr.m_x),
                             CDataPoint(xr.m_y, yr.m_y));
        display.SetRescaleXAxis(0);
        display.SetDataMapping(0, 0.0, 0, 1.0);
    }
    CVamasBlock& Block() { return file.m_blocks[0]; }
};

}  // namespace display_test
