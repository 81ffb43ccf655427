// The program's SVG icons (data/icons): the folder is QUORXPS_ICON_DIR when
// set, else "data/icons" or "share/quorxps/icons" found upwards from the
// executable's folder. SVG icons stay sharp at every pixel ratio.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <string>

namespace qx::qt {

// The icon folder; empty when there is none.
QString ProgramIconDir();
// The named icon ("open" for open.svg); a null icon when there is no such file.
QIcon LoadProgramIcon(const std::string& name);

// A PNG picture of Qt's own resources (":/qt-project.org/..."), from the
// user's icon cache where an earlier start left it, else read as the PNG it
// is (no image plugin asked) and left there; null when it does not read.
QPixmap StylePicture(const QString& resource);

// What an icon engine's scaledPixmap answers: `device_size` is in device
// pixels, so the icon is drawn at `device_size / scale` with that ratio (at
// ratio 1 where the size does not divide).
QPixmap ScaledIconPixmap(const QIcon& icon, const QSize& device_size, QIcon::Mode mode, QIcon::State state,
                         qreal scale);
// The icon of a tool-bar command as the folder's commands.txt names it
// (lines "number name"); empty when it names none.
std::string CommandIconName(int command);

}  // namespace qx::qt
