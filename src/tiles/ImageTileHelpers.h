// Helpers of the image tile drawing: device units for a scope and the
// length scale bar.
#pragma once

#include "platform/DrawContext.h"

#include <string>

class CVamasBlock;

namespace tile_detail {

// Device pixels of the surface for the scope (y down, no origins); the
// context's state comes back at the end of the scope.
class DeviceUnits {
public:
    explicit DeviceUnits(qx::CDrawContext* dc);
    ~DeviceUnits();
    DeviceUnits(const DeviceUnits&) = delete;
    DeviceUnits& operator=(const DeviceUnits&) = delete;

private:
    qx::CDrawContext* m_dc;
    int m_level;
};

// The length scale bar of an image tile: half the block's field of view (in
// um, or in nm when that rounds to nothing), a strip with its text above the
// image top; nothing when the field of view is unset. `up` is +1 when
// logical y grows upward. A bar drawn from the left
// that would reach past `limit_x` moves left by the overlap and one text
// height; `from_right` draws it ending at the image's right edge.
void DrawScaleBar(qx::CDrawContext* dc, const CVamasBlock& block, int image_left, int image_right, int image_top, int up,
                  const qx::LogFont& font, qx::COLORREF colour, qx::COLORREF background, int limit_x, bool from_right);

}  // namespace tile_detail
