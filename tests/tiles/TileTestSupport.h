// Files of synthetic XPS blocks and tiles laid out on a recording context,
// shared by the tile tests.
#pragma once

#include "../vamas/VamasTestSupport.h"
#include "platform/headless/RecordingDrawContext.h"
#include "tiles/TileDisplay.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace tile_test {

// A peak on a sloping background: `points` channels of kinetic energy from
// `ke0` by `step`.
inline std::vector<double> PeakCounts(int points, double height, double centre_fraction, double base)
{
    std::vector<double> counts(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
        const double u = (i - centre_fraction * (points - 1)) / (0.04 * points + 1.0);
        counts[i] = base + 0.2 * base * i / std::max(points - 1, 1) + height * std::exp(-0.5 * u * u);
    }
    return counts;
}

// An XPS block of `counts` from kinetic energy `ke0` by `step`, Al Ka source,
// `scans` scans of one second.
inline void AddXpsBlock(CVamasFile& file, const std::vector<double>& counts, double ke0, double step,
                        const std::string& name, double source = 1486.6, int scans = 1)
{
    file.m_blocks.emplace_back();
    CVamasBlock& block = file.m_blocks.back();
    vamas_test::FillCounts(block, ke0, step, counts, scans);
    block.SetTechnique(kTechniqueXPS);
    block.SetSourceEnergy(source);
    block.SetBlockIdentifier(name);
    block.SetSampleIdentifier("Sample");
    block.SetAbscissaLabel("Kinetic Energy");
    block.SetAbscissaUnits(kUnitsEV);
}

// `n` XPS blocks of `points` channels each, peaks at different places.
inline std::unique_ptr<CVamasFile> MakeXpsFile(int n, int points = 201)
{
    auto file = std::make_unique<CVamasFile>();
    for (int b = 0; b < n; ++b)
        AddXpsBlock(*file, PeakCounts(points, 1000.0 + 50.0 * b, 0.3 + 0.4 * b / std::max(n, 1), 200.0), 1186.6,
                    0.5, "Block " + std::to_string(b));
    return file;
}

// An image file (mapping scan, MAPSV experiment) of w x h images, one per
// value function.
inline std::unique_ptr<CVamasFile> MakeImageFile(int w, int h, const std::vector<std::function<double(int, int)>>& images)
{
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment().SetScanMode(kScanMapping);
    file->GetExperiment().SetExperimentMode(2);
    file->SetPath("map.vms");
    for (std::size_t k = 0; k < images.size(); ++k) {
        std::vector<double> values;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                values.push_back(images[k](x, y));
        file->m_blocks.emplace_back();
        CVamasBlock& block = file->m_blocks.back();
        vamas_test::FillCounts(block, 0.0, 1.0, values);
        block.SetImageDimensions(w, h);
        block.SetBlockIdentifier("Image " + std::to_string(k));
    }
    return file;
}

inline std::vector<int> FirstBlocks(int n)
{
    std::vector<int> list;
    for (int i = 0; i < n; ++i)
        list.push_back(i);
    return list;
}

// A tile on a 1600 x 1000 tenth-of-millimetre rectangle, laid out and given
// the blocks on `dc`.
inline void LayOut(CTileDisplay& tile, qx::CDrawContext& dc, CVamasFile& file, const std::vector<int>& blocks,
                   qx::CRect rect = qx::CRect(0, -1000, 1600, 0))
{
    tile.m_tile_rect = rect;
    tile.SetBlocks(0, &dc, &file, blocks, 1);
    tile.UpdateHeaderAndAbscissaLabels(&dc, &file, blocks);
    tile.CalcLayout(&dc);
    tile.CalcRanges(0, &dc, &file, 1);
}

// A recording context in tenths of a millimetre, y up, as the view draws.
struct MetricContext : qx::CRecordingDrawContext {
    MetricContext() { SetMapMode(qx::MapMode::LoMetric); }
};

}  // namespace tile_test
