// The pictures of the application's settings folder, for code that draws
// them and nothing else of the application. Each is null while no
// application exists or its file is missing.
#pragma once

namespace qx {
class CImageBuffer;
}

// The picture behind the browser's rows.
const qx::CImageBuffer* GetAppMessagePicture();
// The picture (or current slide) of a document without a file.
const qx::CImageBuffer* GetAppTileMessagePicture();
// The logo printed on every page.
const qx::CImageBuffer* GetAppLogoPicture();
