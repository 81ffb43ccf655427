// Conversions between the platform's plain types and Qt's.
#pragma once

#include "platform/Colour.h"
#include "platform/Cursor.h"
#include "platform/Geometry.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <string>
#include <string_view>

namespace qx::qt {

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
// Alpha is dropped, since a COLORREF is built here from three channels: a half-transparent red
// comes back from ToQColor as opaque red.
inline COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
// The length is taken from the view, so the text needs no terminating null. Bytes that are not
// valid UTF-8 become replacement characters and do not survive the way back.
inline QString ToQString(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string FromQString(const QString& s) { return s.toUtf8().toStdString(); }
inline QPoint ToQPoint(CPoint p) { return QPoint(p.x, p.y); }
inline CPoint FromQPoint(const QPoint& p) { return CPoint(p.x(), p.y()); }
// Right and bottom of a CRect lie outside it; QRect's lie inside.
inline QRect ToQRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
// Adds the size to the corner, because QRect::right() and bottom() are one less: QRect(10, 20, 30,
// 40) has right() 39 but must give a CRect that ends at 40, 60.
inline CRect FromQRect(const QRect& r) { return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }
inline QSize ToQSize(CSize s) { return QSize(s.cx, s.cy); }
inline CSize FromQSize(const QSize& s) { return CSize(s.width(), s.height()); }

inline Qt::CursorShape ToQCursorShape(CursorShape shape)
{
    switch (shape) {
    case CursorShape::Arrow: return Qt::ArrowCursor;
    case CursorShape::Cross: return Qt::CrossCursor;
    case CursorShape::IBeam: return Qt::IBeamCursor;
    case CursorShape::Wait: return Qt::WaitCursor;
    case CursorShape::SizeWE: return Qt::SizeHorCursor;
    case CursorShape::SizeNS: return Qt::SizeVerCursor;
    case CursorShape::SizeNWSE: return Qt::SizeFDiagCursor;
    case CursorShape::SizeNESW: return Qt::SizeBDiagCursor;
    case CursorShape::SizeAll: return Qt::SizeAllCursor;
    case CursorShape::Hand: return Qt::PointingHandCursor;
    case CursorShape::No: return Qt::ForbiddenCursor;
    }
    // Reached by a value outside the enumeration. As the switch has no default label, the compiler
    // can warn about an enumerator without a case.
    return Qt::ArrowCursor;
}

}  // namespace qx::qt
