// Plinex dumps: map images. The values come before the image size, so the
// reader remembers where they start and reads them again, summed into bins.
#include "formats/vendor/PlinexFile.h"

#include "formats/vendor/PlinexStream.h"

#include <algorithm>

bool CPlinexFile::LocateImageData(CPlinexStream& in, std::size_t& position, long long& count)
{
    position = 0;
    count = 0;
    try {
        while (in.NonBlank() != '{') {
        }
        position = in.Tell();
        char separator = 0;
        do {
            in.Number();
            ++count;
            separator = in.NonBlank();
        } while (count < kMaxImageValues && separator != '}');
        return separator == '}';
    } catch (const CPlinexStream::Failure&) {
        return false;
    }
}

int CPlinexFile::ImageBinning(int nx, int ny, int mode)
{
    long long e = static_cast<long long>(nx) * ny / 1048576;
    if (e < 1)
        e = 1;
    if (mode == 3 && nx == 256 && ny == 256)
        e = 2;
    return static_cast<int>(std::min<long long>(e, 1 << 30));
}

bool CPlinexFile::ReadImageData(CPlinexStream& in, CVamasBlock& block, std::size_t position, long long count, int nx,
                                int ny, int e)
{
    const std::size_t back = in.Tell();
    if (e <= 0 || nx <= 0 || ny <= 0)
        return false;
    long long w = nx / e, h = ny / e;
    // The shorter side stays at 128 pixels or more.
    if (w >= h) {
        if (h < 128 && h < ny)
            e = std::max(1, ny / 128);
    } else if (w < 128 && w < nx) {
        e = std::max(1, nx / 128);
    }
    w = nx / e;
    h = ny / e;
    // Sizes from the file allocate no more pixels than the list has values,
    // or than an unbinned image holds: a short list leaves its last pixels 0.
    if (w * h <= 0 || w * h > std::max<long long>(count, kUnbinnedPixels))
        return false;
    bool complete = false;
    try {
        block.SetImageDimensions(static_cast<int>(w), static_cast<int>(h));
        block.SetNumberOfCorrespondingVariables(1);
        block.AllocateOrdinates(static_cast<int>(w * h));
        int n = 0;
        double* pixels = nullptr;
        if (block.GetOrdinateArray(0, n, pixels) == 0 || n != w * h)
            return false;
        in.Seek(position);
        char separator = 0;
        for (long long j = 0; j < count && separator != '}'; ++j) {
            const double v = in.Number();
            separator = in.NonBlank();
            const long long column = j % nx, row = j / nx;
            const long long index = (row / e) * w + column / e;
            if (index >= 0 && index < w * h)
                pixels[index] += v;
        }
        complete = separator == '}';
    } catch (const CPlinexStream::Failure&) {
        complete = false;
    }
    // The dump's reading goes on after the size entry; a failed stream throws here.
    in.Seek(back);
    return complete;
}
