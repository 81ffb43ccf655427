// The fuzz seeds of the MultiPak readers, whole and cut short at many
// lengths, run through both readers: nothing may crash or read outside the
// file (the sanitizer build checks), and every whole seed reads.
#include "formats/phi/PHIBinaryFile.h"

#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Each file in the seed folder is read into memory, then written to a temporary file at growing
// lengths and handed to the MultiPak reader that its extension picks. A cut copy passes if the
// call returns at all, since its result is not looked at. A complete seed has to return 1.
TEST(PHIFuzzSeeds, SeedsAndTheirPrefixesReadSafely)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    const fs::path seeds = fs::path(QUORXPS_SOURCE_DIR) / "fuzz" / "seeds" / "PHIMultiPak";
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(seeds)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const bool line_scan = entry.path().extension() == ".lin";
        // Aims for about 80 cuts whatever the size: 8050 bytes give a stride of 100. The lower
        // bound of 1 keeps the loop moving for seeds under 80 bytes, where the division gives 0.
        const std::size_t stride = std::max<std::size_t>(1, bytes.size() / 80);
        for (std::size_t length = 0; length <= bytes.size(); length += stride) {
            const std::string path = dir.Write("seed", bytes.substr(0, length));
            CPHIBinaryFile phi(ShownReporter());
            CVamasExp header;
            std::vector<CVamasBlock> blocks;
            const int result = line_scan ? phi.ReadMultiPakLineScan(path, header, blocks)
                                         : phi.ReadMultiPak(path, header, blocks);
            if (length == bytes.size()) {
                EXPECT_EQ(result, 1) << entry.path();
            }
        }
        // The stride may step over the full length, as 8050 bytes are last cut at 8000, so the
        // whole seed gets a read of its own.
        CPHIBinaryFile phi(ShownReporter());
        CVamasExp header;
        std::vector<CVamasBlock> blocks;
        const std::string path = dir.Write("whole", bytes);
        EXPECT_EQ(line_scan ? phi.ReadMultiPakLineScan(path, header, blocks) : phi.ReadMultiPak(path, header, blocks), 1)
            << entry.path();
        ++count;
    }
    // Without this an empty seed folder would pass.
    EXPECT_GE(count, 5);
}

}  // namespace
