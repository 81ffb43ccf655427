#include "platform/qt/QtIcons.h"

#include "platform/qt/QtConvert.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>

#include <map>

namespace qx::qt {

namespace {

// A picture file read when the icon is first drawn: the tool bars hold many
// icons, most of them on bars that are hidden, and reading the pictures at
// start-up costs more than drawing the first window.
class CFileIconEngine final : public QIconEngine {
public:
    explicit CFileIconEngine(QString path) : m_path(std::move(path)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Icon().pixmap(size, scale, mode, state);
    }
    // Scalable pictures fill any size asked for.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new CFileIconEngine(m_path); }
    QString key() const override { return QStringLiteral("QuorXPSFile"); }

private:
    const QIcon& Icon()
    {
        if (m_icon.isNull())
            m_icon = QIcon(m_path);
        return m_icon;
    }

    QString m_path;
    QIcon m_icon;
};

}  // namespace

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
    return QIcon(new CFileIconEngine(path));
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
