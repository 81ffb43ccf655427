// The spectrum view's image commands that the image pages call: the dragged
// line in image pixels, rotations and shifts by it, zone line scans, the
// joining of each tile's blocks and the conversions into new documents.
#include "view/QuorXPSView.h"

#include "images/ImageFrame.h"
#include "images/ImageLineScans.h"
#include "images/ImageRotation.h"
#include "images/ImageShift.h"
#include "images/ImageViewConversions.h"
#include "images/ImageViewLineScans.h"
#include "platform/DesktopServices.h"
#include "platform/DrawContext.h"
#include "vamas/VamasBlock.h"
#include "view/SelectionSource.h"
#include "view/ViewDocument.h"

#include <algorithm>
#include <cmath>

namespace {

// The file-name part of a path (after its last "/" or "\").
std::string FileNamePart(const std::string& path)
{
    const std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// A null file counts as no image file, so callers may pass the pointer unchecked.
bool IsImageFile(const CVamasFile* file)
{
    return file != nullptr && file->GetExperiment().GetExperimentMode() == kModeMAPSV;
}

// Device offset `d` into the drawn image of `drawn` device units showing
// `pixels` pixels, as a pixel index (truncated toward zero).
int DeviceToPixel(int d, int drawn, int pixels)
{
    // Worked in double so the product cannot overflow: offset 150 in an image drawn 600 wide with
    // 256 pixels gives 64. The clamp keeps the cast within int for points far outside. The drawn
    // size must not be zero, which FindDrawnImage sees to.
    const double p = static_cast<double>(d) * pixels / drawn;
    return static_cast<int>(std::clamp(std::trunc(p), -1e9, 1e9));
}

}  // namespace

// Fills the source that the image functions work from. The file is held as a plain pointer into
// the open document, and a document without a path takes its title from the file's own name.
bool CQuorXPSView::GetImageSource(images::CImageSource& source) const
{
    CVamasFile* file = nullptr;
    if (!m_view_document || !GetVamasFile(file) || !file)
        return false;
    source.file = file;
    std::string path = m_view_document->GetPathName();
    if (path.empty())
        path = file->GetFileName();
    source.title = FileNamePart(path);
    source.documents = m_image_documents;
    return true;
}

namespace {
// The active image tile's first image: its block, pixel counts, drawn
// origin and size on `dc`.
struct DrawnImage {
    const CVamasBlock* block = nullptr;
    int columns = 0, rows = 0, ox = 0, oy = 0, drawn_w = 0, drawn_h = 0;
};

// True only if pixel counts and drawn size are all positive, so callers can divide by them. After
// a failure some of the fields may already be filled and must not be used.
bool FindDrawnImage(CTileDisplay* tile, CVamasFile* file, const std::vector<int>& blocks, qx::CDrawContext* dc,
                    DrawnImage& image)
{
    if (!tile || !IsImageFile(file) || blocks.empty() || !dc)
        return false;
    image.block = file->GetBlock(blocks[0]);
    return image.block && image.block->GetImageDimensions(image.columns, image.rows) && image.columns > 0 &&
           image.rows > 0 && tile->GetImageOrigin(dc, file, image.ox, image.oy) &&
           tile->GetImageDrawnSize(dc, file, image.drawn_w, image.drawn_h) && image.drawn_w > 0 && image.drawn_h > 0;
}
}  // namespace

// Takes the line stored in the active tile's transform from logical to device points, then to
// pixels of the tile's first image. The results are not held within the image, and on failure the
// arguments are left unchanged.
bool CQuorXPSView::GetDraggedImagePoints(int& x1, int& y1, int& x2, int& y2)
{
    CVamasFile* file = nullptr;
    CTileDisplay* tile = GetActiveTile();
    std::vector<int> blocks;
    auto dc = PreparedClientDC();
    DrawnImage image;
    if (!m_view_document || !GetVamasFile(file) || !GetActiveTileBlockIndices(blocks) ||
        !FindDrawnImage(tile, file, blocks, dc.get(), image))
        return false;
    CTransform transform;
    tile->GetTileTransform(transform);
    qx::CPoint p1, p2;
    transform.GetLinePoints(p1, p2);
    // Converted with the same context that gave the image's origin and size, so that both are in
    // the same device units.
    const qx::CPoint d1 = dc->LPtoDP(p1), d2 = dc->LPtoDP(p2);
    x1 = DeviceToPixel(d1.x - image.ox, image.drawn_w, image.columns);
    y1 = DeviceToPixel(d1.y - image.oy, image.drawn_h, image.rows);
    x2 = DeviceToPixel(d2.x - image.ox, image.drawn_w, image.columns);
    y2 = DeviceToPixel(d2.y - image.oy, image.drawn_h, image.rows);
    return true;
}

// Returns true for points outside the image as well; the column and row then lie out of range and
// the value stays empty. Callers tell the cases apart by the value.
bool CQuorXPSView::GetImagePixelAt(qx::CPoint device, int& column, int& row, std::optional<double>& value)
{
    CVamasFile* file = nullptr;
    CTileDisplay* tile = GetActiveTile();
    std::vector<int> blocks;
    auto dc = PreparedClientDC();
    DrawnImage image;
    value.reset();
    if (!m_view_document || !GetVamasFile(file) || !GetActiveTileBlockIndices(blocks) ||
        !FindDrawnImage(tile, file, blocks, dc.get(), image))
        return false;
    column = DeviceToPixel(device.x - image.ox, image.drawn_w, image.columns);
    row = DeviceToPixel(device.y - image.oy, image.drawn_h, image.rows);
    int n = 0;
    double* values = nullptr;
    // Values are stored row by row: with 256 columns, row 2 and column 5 give index 517. It is
    // also checked against the number of values, which need not match the image dimensions.
    const long long index = static_cast<long long>(row) * image.columns + column;
    if (column >= 0 && column < image.columns && row >= 0 && row < image.rows &&
        file->GetBlockActiveOrdinate(blocks[0], n, values) && values && index < n)
        value = values[index];
    return true;
}

// Goes tile by tile and stops at the first that has no blocks or fails; conversions already made
// for earlier tiles stay.
void CQuorXPSView::ConvertBlocksToVariables()
{
    images::CImageSource source;
    if (!GetImageSource(source) || source.file->GetExperiment().GetScanMode() == kScanIrregular)
        return;
    for (int t = 0; t < GetTileCount(); ++t) {
        std::vector<int> blocks;
        if (!GetTileBlockIndices(t, blocks) || blocks.empty())
            return;
        std::string message;
        const bool done = images::BlocksToCorrespondingVariables(source, blocks, &message);
        // A message can come with a success too, so it is shown before the result is looked at.
        if (!message.empty() && qx::HasDesktop())
            qx::Desktop().MessageBox(message, qx::kProgramName, qx::MsgButtons::Ok, qx::MsgIcon::Warning);
        if (!done)
            return;
    }
}

// Mode 0 rotates, mode 1 shifts by the drag, and mode 2 shifts with the label values of two
// images. A drag that starts and ends on the same pixel gives no direction or distance and only
// brings up a hint.
void CQuorXPSView::RotateOrShiftImages(int mode)
{
    images::CImageSource source;
    std::vector<int> blocks;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!GetImageSource(source) || !GetActiveTileBlockIndices(blocks) || blocks.empty())
        return;
    if (!GetDraggedImagePoints(x1, y1, x2, y2) || (x1 == x2 && y1 == y2)) {
        // The line or box comes from a drag on the active image.
        if (qx::HasDesktop())
            qx::Desktop().MessageBox(mode == 0 ? "Draw a line across the active image first: Rotate turns the images "
                                                 "so that the line becomes horizontal."
                                               : "Drag across the active image first: the drag gives the shift.",
                                     qx::kProgramName, qx::MsgButtons::Ok, qx::MsgIcon::Information);
        return;
    }
    if (mode == 0) {
        images::RotateImages(source, blocks, x1, y1, x2, y2, true);
    } else if (mode == 1) {
        images::ShiftImages(false, source, blocks, x1, y1, x2, y2, 0.0, 0.0);
    } else if (mode == 2 && blocks.size() == 2) {
        // Mode 2 needs exactly two images in the active tile and otherwise does nothing. Their
        // label values are read first, because the block list may be replaced by the browser's
        // selection below: the two images give the values, the selected blocks are shifted.
        double a = 0.0, b = 0.0;
        source.file->GetBlockLabelVariableValue(blocks[0], &a);
        source.file->GetBlockLabelVariableValue(blocks[1], &b);
        if (m_browser) {
            blocks = m_browser->GetSelectedBlocks();
            if (blocks.empty())
                return;
        }
        images::ShiftImages(true, source, blocks, x1, y1, x2, y2, a, b);
    }
}

// Returns the number of zones, not of scans made; 0 stands both for no zones and for no usable
// image.
int CQuorXPSView::LineScanFromZones()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!GetActiveTile() || !GetImageSource(source) || !IsImageFile(source.file) || !GetActiveTileBlockIndices(blocks) ||
        blocks.empty())
        return 0;
    const CVamasBlock* first = source.file->GetBlock(blocks[0]);
    if (!first)
        return 0;
    int zones = 0;
    std::string line;
    // Only entries that begin with the text count, not those that contain it further on. The loop
    // ends at the first index without an entry.
    for (int i = 0; first->GetHistoryEntry(i, line); ++i)
        if (line.rfind("Image ZONE", 0) == 0)
            ++zones;
    if (zones > 0)
        images::CreateLineScans(source, blocks);
    return zones;
}

bool CQuorXPSView::PlaceImageLineScan(bool shift, bool create)
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    CVamasFile* file = nullptr;
    std::vector<int> blocks;
    if (!GetDraggedImagePoints(x1, y1, x2, y2) || !GetVamasFile(file) || !GetActiveTileBlockIndices(blocks) ||
        blocks.empty())
        return false;
    // The pointer needs no test here: GetDraggedImagePoints succeeds only with an active tile.
    CTileDisplay& tile = *GetActiveTile();
    const CVamasBlock* block = file->GetBlock(blocks[0]);
    int columns = 0, rows = 0;
    if (!shift && !create && x1 == x2 && y1 == y2 && block && block->GetImageDimensions(columns, rows)) {
        // A click places the row across the whole drawn image; to create
        // scans it stays a click (every row and every column).
        x1 = 0;
        // With 256 columns, a click on row 40 gives the line from (0, 40) to (256, 40).
        x2 = columns;
    }
    if (shift) {
        // The stored line keeps its length and direction and moves to the new start: (10, 10) to
        // (40, 20) placed at (100, 50) ends at (130, 60).
        qx::CPoint start, end;
        tile.GetLineScanPoints(start, end);
        x2 = x1 + (end.x - start.x);
        y2 = y1 + (end.y - start.y);
    }
    tile.SetLineScanPoints(qx::CPoint(x1, y1), qx::CPoint(x2, y2));
    // The image is released so that the next paint builds it again with the new line.
    tile.ReleaseImageCache();
    Invalidate();
    images::CImageSource source;
    // More than 3 pixels in either direction counts as a line, so a drag of 3 by 2 still scans
    // rows and columns. The columns follow only if the row scans succeeded.
    if (create && GetImageSource(source)) {
        // A short drag scans every row and then every column.
        if (std::abs(x1 - x2) > 3 || std::abs(y1 - y2) > 3)
            images::MakeLineScan(source, blocks, x1, y1, x2, y2);
        else if (images::MakeLineScansByRows(source, blocks))
            images::MakeLineScansByColumns(source, blocks);
    }
    // True means that the line was placed, whatever became of the scans.
    return true;
}
