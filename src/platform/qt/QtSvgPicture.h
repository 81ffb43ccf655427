// An SVG picture on the print module's SVG generator: a drawing context whose
// frame is given in 0.01 mm at the resolution of the reference surface, kept
// in memory and, when a path is given, written through a temporary file
// renamed over it. Without the module nothing is drawn and Finish fails.
#pragma once

#include "platform/Picture.h"
#include "platform/qt/QtDrawContext.h"

#include <QBuffer>
#include <QPaintDevice>
#include <QPainter>

#include <memory>
#include <string>

namespace qx::qt {

class CQtSvgPicture : public IPicture {
public:
    explicit CQtSvgPicture(const PictureSpec& spec);
    ~CQtSvgPicture() override;
    CDrawContext& Context() override { return *m_dc; }
    bool Finish() override;
    const std::string& Data() const override { return m_data; }

private:
    std::string m_path;
    QBuffer m_buffer;
    std::unique_ptr<QPaintDevice> m_generator;
    QPainter m_painter;
    std::unique_ptr<CQtDrawContext> m_dc;
    std::string m_data;
    bool m_ok = false;
};

}  // namespace qx::qt
