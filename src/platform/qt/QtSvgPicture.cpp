/*
 * Records drawing as an SVG picture in memory and, on Finish, saves it to a file if a path was
 * given. The constructor starts the painter on the print module's generator, the caller draws
 * through Context, and Finish ends the painter and takes the data.
 */
#include "platform/qt/QtSvgPicture.h"

#include "platform/AtomicFileWriter.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtPrintModule.h"
#include "platform/qt/QtPrintModuleLoader.h"

#include <algorithm>

namespace qx::qt {

CQtSvgPicture::CQtSvgPicture(const PictureSpec& spec) : m_path(spec.path)
{
    const double dpi = spec.dpi > 0 ? spec.dpi : 96.0;
    // There are 2540 units of 0.01 mm in an inch: a width of 5080 at 96 dpi gives 192 pixels.
    // Halves round up, and a tiny or empty frame still gets one pixel.
    const QSize size(std::max(1, static_cast<int>(spec.frame_himetric.cx * dpi / 2540.0 + 0.5)),
                     std::max(1, static_cast<int>(spec.frame_himetric.cy * dpi / 2540.0 + 0.5)));
    m_buffer.open(QIODevice::WriteOnly);
    if (const QtPrintModule* module = CQtPrintModuleLoader::Get()) {
        m_generator.reset(module->new_svg(m_buffer, size, static_cast<int>(dpi + 0.5), ToQString(spec.title)));
        m_painter.begin(m_generator.get());
    }
    DeviceCaps caps;
    caps.dpi_x = caps.dpi_y = dpi;
    caps.size = CSize(size.width(), size.height());
    caps.picture = true;
    caps.raster = false;
    m_dc = std::make_unique<CQtDrawContext>(m_painter, caps);
}

CQtSvgPicture::~CQtSvgPicture()
{
    // The drawing context uses the painter, so it goes before the painter ends. Context must not
    // be used after Finish for the same reason.
    m_dc.reset();
    if (m_painter.isActive())
        m_painter.end();
}

bool CQtSvgPicture::Finish()
{
    // The painter is inactive when it never started, which gives false, or after an earlier
    // Finish, whose result is returned again.
    if (!m_painter.isActive())
        return m_ok;
    m_dc.reset();
    m_painter.end();
    // Copied after the painter has ended, when the picture is complete; the data stays available
    // even if the file cannot be written.
    m_data = m_buffer.data().toStdString();
    m_ok = true;
    if (!m_path.empty()) {
        // The program's own safe writer, so that a confined scope holds here too.
        CAtomicFileWriter file(m_path);
        m_ok = file.Open();
        if (m_ok) {
            file.Write(m_data);
            m_ok = file.Commit();
        }
    }
    return m_ok;
}

}  // namespace qx::qt
