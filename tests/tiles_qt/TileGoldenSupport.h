// The golden tile pictures of tests/tiles/golden: where they are, how far a
// drawing may differ from one, and where every drawn picture is kept when
// QUORXPS_TILE_PICTURES names a folder.
#pragma once

#include <QDir>
#include <QImage>

#include <cstdlib>
#include <string>

namespace tile_golden {

inline void Keep(const QImage& image, const std::string& name)
{
    const char* folder = std::getenv("QUORXPS_TILE_PICTURES");
    if (folder && *folder)
        image.save(QDir(folder).filePath(QString::fromStdString(name)));
}

inline std::string GoldenPath(const std::string& name)
{
    return std::string(QUORXPS_SOURCE_DIR) + "/tests/tiles/golden/" + name;
}

// Share of pixels whose channels differ by more than 48 from the golden.
inline double DifferingShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1.0;
    long long differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48 ||
                std::abs(qBlue(p) - qBlue(q)) > 48)
                ++differ;
        }
    }
    return static_cast<double>(differ) / (static_cast<double>(a.width()) * a.height());
}

}  // namespace tile_golden
