// The laboratory fuzz target's seeds run through every reader without a fault.
#include "../../fuzz/LabFormatsFuzzOne.h"

#include "LabFixtures.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(LabFormats, FuzzSeedsReadWithoutFault)
{
    qx::CHeadlessDesktopScope desktop;
    int count = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(QUORXPS_SOURCE_DIR) / "fuzz" / "seeds" / "LabFormats")) {
        const std::string bytes = labtest::Bytes(entry.path().string());
        labfuzz::LabFormatsFuzzOne(bytes);
        for (std::size_t cut : {bytes.size() / 2, bytes.size() - 1})
            labfuzz::LabFormatsFuzzOne(bytes.substr(0, cut));
        ++count;
    }
    EXPECT_GT(count, 10);
}
