#include "platform/qt/QtIcons.h"

#include "platform/FileBytes.h"
#include "platform/StringUtil.h"
#include "platform/UserCache.h"
#include "platform/qt/QtConvert.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QSaveFile>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QtEndian>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::qt {

namespace {

// The icon cache holds each drawn picture as its raw pixels behind a short
// header ("QXIC", width, height, device pixel ratio in hundredths, 32-bit
// little-endian each): reading one costs a file read, where a PNG would take
// the image plugins' machinery and a decoder.
constexpr char kCacheMagic[4] = {'Q', 'X', 'I', 'C'};
constexpr int kCacheHeader = 16;
constexpr int kCacheMaxSide = 1024;

// The cached picture and its device pixel ratio; false for a file that is
// missing, short, long or not of this layout. Read with two system calls: a
// tool bar reads one file for each of its buttons as the window first shows.
bool ReadCachedPicture(const QString& file, QImage& image, qreal& ratio)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto read_all = [fd](void* data, std::size_t bytes) {
        auto* at = static_cast<char*>(data);
        while (bytes > 0) {
            const ssize_t got = ::read(fd, at, bytes);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            at += got;
            bytes -= static_cast<std::size_t>(got);
        }
        return true;
    };
    bool read = false;
    struct stat info {};
    char header[kCacheHeader];
    if (::fstat(fd, &info) == 0 && read_all(header, kCacheHeader) && std::memcmp(header, kCacheMagic, 4) == 0) {
        const auto width = qFromLittleEndian<quint32>(header + 4), height = qFromLittleEndian<quint32>(header + 8),
                   hundredths = qFromLittleEndian<quint32>(header + 12);
        if (width > 0 && height > 0 && width <= kCacheMaxSide && height <= kCacheMaxSide && hundredths > 0 &&
            hundredths <= 1600 && info.st_size == kCacheHeader + qint64(width) * height * 4) {
            image = QImage(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
            // 32-bit rows have no padding: the pixels are one block.
            read = !image.isNull() && image.bytesPerLine() == qsizetype(width) * 4 &&
                   read_all(image.bits(), std::size_t(width) * height * 4);
            ratio = hundredths / 100.0;
        }
    }
    ::close(fd);
    if (!read)
        image = QImage();
    return read;
}

// The icons' folder in the program's cache folder; empty without one.
QString IconCacheFolder()
{
    const std::string folder = qx::UserCacheFolder();
    return folder.empty() ? QString() : ToQString(folder + "/icons");
}

void WriteCachedPicture(const QString& file, const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qreal ratio = pixmap.devicePixelRatio();
    if (image.isNull() || image.width() > kCacheMaxSide || image.height() > kCacheMaxSide || !(ratio > 0.0) ||
        ratio > 16.0 || !QDir().mkpath(QFileInfo(file).path()))
        return;
    char header[kCacheHeader];
    std::memcpy(header, kCacheMagic, 4);
    qToLittleEndian(quint32(image.width()), header + 4);
    qToLittleEndian(quint32(image.height()), header + 8);
    qToLittleEndian(quint32(qRound(ratio * 100)), header + 12);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(header, kCacheHeader) != kCacheHeader)
        return;
    for (int y = 0; y < image.height(); ++y)
        if (out.write(reinterpret_cast<const char*>(image.constScanLine(y)), qint64(image.width()) * 4) !=
            qint64(image.width()) * 4)
            return;
    out.commit();
}

// The picture in the cache `file` when there is one that `fits` (the image
// and its ratio), else the one `draw` makes, left in the cache for the next
// time. No cache without a file name.
template <typename Fits, typename Draw>
QPixmap CachedPicture(const QString& file, Fits fits, Draw draw)
{
    QImage image;
    qreal ratio = 1.0;
    if (!file.isEmpty() && ReadCachedPicture(file, image, ratio) && fits(image, ratio)) {
        QPixmap pixmap = QPixmap::fromImage(std::move(image));
        pixmap.setDevicePixelRatio(ratio);
        return pixmap;
    }
    const QPixmap pixmap = draw();
    if (!file.isEmpty() && !pixmap.isNull())
        WriteCachedPicture(file, pixmap);
    return pixmap;
}

// The names of the icon folder's pictures, read once (the folder is found
// once): one listing in place of a look-up per icon.
const QSet<QString>& IconNames()
{
    // One pass over the folder's entries; a name of unknown type is asked of the file.
    static const QSet<QString> names = [] {
        QSet<QString> found;
        const QByteArray folder = QFile::encodeName(ProgramIconDir());
        DIR* dir = folder.isEmpty() ? nullptr : opendir(folder.constData());
        if (dir == nullptr)
            return found;
        while (const dirent* entry = readdir(dir)) {
            const std::string_view name(entry->d_name);
            if (name.size() <= 4 || name.substr(name.size() - 4) != ".svg")
                continue;
            bool regular = entry->d_type == DT_REG;
            if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
                struct stat info {};
                regular = fstatat(dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
            }
            if (regular)
                found.insert(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size() - 4)));
        }
        closedir(dir);
        return found;
    }();
    return names;
}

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
        return Kept(size, 1.0, mode, state, [&] {
            return InMode(mode, Cached(size, 1.0, state, [&] { return Icon().pixmap(size, QIcon::Normal, state); }));
        });
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Kept(size, scale, mode, state, [&] {
            return InMode(mode, Cached(size, scale, state, [&] {
                              return ScaledIconPixmap(Icon(), size, QIcon::Normal, state, scale);
                          }));
        });
    }
    // Scalable pictures fill any size asked for.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new CFileIconEngine(m_path); }
    QString key() const override { return QStringLiteral("QuorXPSFile"); }

private:
    // The pictures given out, kept for the process by cache file and mode
    // while that file stays as it was: a tool button asks for its picture at
    // every paint, and every window that opens brings bars of new buttons on
    // the same files. Nothing is kept without a cache file.
    template <typename Make>
    QPixmap Kept(const QSize& size, qreal scale, QIcon::Mode mode, QIcon::State state, Make make)
    {
        struct Entry {
            QPixmap pixmap;
            struct stat file {};
        };
        static QHash<QString, Entry> kept;
        constexpr qsizetype kMaxKept = 1024;
        const QString file = CacheFile(size, scale, state);
        const QString key = file + QLatin1Char('/') + QString::number(int(mode));
        const auto same = [](const struct stat& a, const struct stat& b) {
            return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
                   a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
        };
        struct stat now {};
        const bool cached = !file.isEmpty() && ::stat(QFile::encodeName(file).constData(), &now) == 0;
        if (cached)
            if (const auto found = kept.constFind(key); found != kept.constEnd() && same(found->file, now))
                return found->pixmap;
        QPixmap made = make();
        struct stat written {};
        if (!made.isNull() && !file.isEmpty() && ::stat(QFile::encodeName(file).constData(), &written) == 0) {
            if (kept.size() >= kMaxKept)
                kept.clear();
            kept.insert(key, Entry{made, written});
        }
        return made;
    }
    // The picture of a size in the normal mode comes from the user's icon
    // cache, where its first drawing left it (drawing an SVG costs far more
    // than reading a PNG).
    template <typename Draw>
    QPixmap Cached(const QSize& size, qreal scale, QIcon::State state, Draw draw)
    {
        // A cached picture larger than the size asked for is not used (a
        // drawing at twice the size was once cached at a ratio of 2).
        const auto fits = [&size](const QImage& image, qreal) {
            return image.width() <= size.width() && image.height() <= size.height();
        };
        return CachedPicture(CacheFile(size, scale, state), fits, draw);
    }
    // Other modes (disabled, active, selected) are the style's rendering of
    // the normal picture, as Qt makes them for a drawn SVG.
    static QPixmap InMode(QIcon::Mode mode, const QPixmap& normal)
    {
        if (mode == QIcon::Normal || normal.isNull())
            return normal;
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
            return normal;  // no widget style to ask
        QStyleOption option(0);
        option.palette = QGuiApplication::palette();
        const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, normal, &option);
        return generated.isNull() ? normal : generated;
    }
    // The cache file of the picture at a size: named by the SVG's name, time
    // and size, so that a changed SVG is drawn afresh. Empty without a cache folder.
    QString CacheFile(const QSize& size, qreal scale, QIcon::State state) const
    {
        const QString root = IconCacheFolder();
        struct stat svg {};
        if (root.isEmpty() || !size.isValid() || !(scale > 0.0) || scale > 16.0 ||
            ::stat(QFile::encodeName(m_path).constData(), &svg) != 0)
            return QString();
        const qint64 modified_ms = qint64(svg.st_mtim.tv_sec) * 1000 + svg.st_mtim.tv_nsec / 1000000;
        const QFileInfo info(m_path);  // names only: no look-up
        return root + QStringLiteral("/%1-%2-%3-%4-%5x%6@%7%8.argb")
                          .arg(info.completeBaseName())
                          .arg(qHash(info.absoluteFilePath()), 0, 16)
                          .arg(modified_ms)
                          .arg(qint64(svg.st_size))
                          .arg(size.width())
                          .arg(size.height())
                          .arg(qRound(scale * 100))
                          .arg(state == QIcon::On ? QStringLiteral("-on") : QString());
    }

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

QPixmap StylePicture(const QString& resource)
{
    const QResource stored(resource);
    if (!stored.isValid() || stored.data() == nullptr)
        return QPixmap();
    // A picture is fixed for a given Qt library: its cache file is named by
    // its name and a hash of its stored bytes.
    const QString root = IconCacheFolder();
    const QString file =
        root.isEmpty() ? QString()
                       : root + QStringLiteral("/qt-%1-%2.argb")
                                    .arg(QFileInfo(resource).completeBaseName())
                                    .arg(qHash(QByteArrayView(reinterpret_cast<const char*>(stored.data()),
                                                              stored.size())),
                                         0, 16);
    return CachedPicture(file, [](const QImage&, qreal ratio) { return ratio == 1.0; }, [&resource] {
        QImageReader reader(resource, "png");
        reader.setAutoDetectImageFormat(false);
        QImage image;
        return reader.read(&image) ? QPixmap::fromImage(std::move(image)) : QPixmap();
    });
}

QPixmap ScaledIconPixmap(const QIcon& icon, const QSize& device_size, QIcon::Mode mode, QIcon::State state,
                         qreal scale)
{
    const QSize logical(qRound(device_size.width() / scale), qRound(device_size.height() / scale));
    if (scale > 1.0 && logical * scale == device_size)
        return icon.pixmap(logical, scale, mode, state);
    return icon.pixmap(device_size, 1.0, mode, state);
}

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
    const QString stem = ToQString(name);
    if (!IconNames().contains(stem))
        return QIcon();
    return QIcon(new CFileIconEngine(dir + QLatin1Char('/') + stem + QStringLiteral(".svg")));
}

std::string CommandIconName(int command)
{
    // "NUMBER NAME" a line; "#" starts a comment. Read at once: the table is
    // asked for while the first window is made.
    static const std::map<int, std::string> names = [] {
        std::map<int, std::string> map;
        const QString dir = ProgramIconDir();
        std::string text;
        if (dir.isEmpty() || !qx::ReadFileBytes(QFile::encodeName(dir + QStringLiteral("/commands.txt")).toStdString(), text))
            return map;
        for (const std::string& line : qx::Split(text, "\n")) {
            const std::vector<std::string> fields = qx::Split(line, " \t\v\f\r", false);
            if (fields.size() != 2 || fields[0][0] == '#')
                continue;
            const std::string& number = fields[0];
            int value = 0;
            const auto [last, error] = std::from_chars(number.data(), number.data() + number.size(), value);
            if (error == std::errc() && last == number.data() + number.size())
                map[value] = fields[1];
        }
        return map;
    }();
    const auto it = names.find(command);
    return it == names.end() ? std::string() : it->second;
}

}  // namespace qx::qt
