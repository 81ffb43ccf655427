#include "platform/qt/QtIcons.h"

#include "platform/qt/QtConvert.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

namespace qx::qt {

QString ProgramIconDir()
{
    static const QString dir = [] {
        const QString env = qEnvironmentVariable("QUORXPS_ICON_DIR");
        if (!env.isEmpty() && QFileInfo(env).isDir())
            return env;
        QDir up(QCoreApplication::applicationDirPath());
        for (int level = 0; level < 6; ++level) {
            for (const char* sub : {"data/icons", "share/quorxps/icons"})
                if (QFileInfo(up.filePath(QString::fromLatin1(sub)) + QStringLiteral("/quorxps.svg")).isFile())
                    return up.filePath(QString::fromLatin1(sub));
            if (!up.cdUp())
                break;
        }
        return QString();
    }();
    return dir;
}

QIcon LoadProgramIcon(const std::string& name)
{
    // Names are plain file stems: no folders, so a name cannot leave the icon folder.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos)
        return QIcon();
    const QString dir = ProgramIconDir();
    if (dir.isEmpty())
        return QIcon();
    const QString path = dir + QLatin1Char('/') + ToQString(name) + QStringLiteral(".svg");
    if (!QFileInfo(path).isFile())
        return QIcon();
    return QIcon(path);
}

std::string CommandIconName(int command)
{
    static const std::map<int, std::string> names = [] {
        std::map<int, std::string> map;
        QFile file(ProgramIconDir() + QStringLiteral("/commands.txt"));
        if (ProgramIconDir().isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
            return map;
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() != 2 || fields[0].startsWith('#'))
                continue;
            bool ok = false;
            const int number = fields[0].toInt(&ok);
            if (ok)
                map[number] = fields[1].toStdString();
        }
        return map;
    }();
    const auto it = names.find(command);
    return it == names.end() ? std::string() : it->second;
}

}  // namespace qx::qt
