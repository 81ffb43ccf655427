// Each laboratory format through the conversion dispatcher, by its
// extension, on a file of the generator script's seeds: the dispatcher
// runs its reader and leaves the path naming the written VAMAS file.
#include "convert/ConvertDispatcher.h"

#include "LabFixtures.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TestPaths.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(LabDispatch, EveryExtensionReachesItsReader)
{
    qx::CHeadlessDesktopScope desktop;
    const fs::path seeds = fs::path(QUORXPS_SOURCE_DIR) / "fuzz" / "seeds" / "LabFormats";
    struct Case {
        const char* extension;
        std::vector<std::pair<const char*, const char*>> files;  // seed, name in the folder
        const char* output;                                       // relative to the folder
    };
    const Case cases[] = {
        {".mtl", {{"montreal.mtl", "x.mtl"}}, "x.vms"},
        {".bri", {{"bristol.sp_", "a.SP_"}}, "x.vms"},
        {".run", {{"dovrent.run", "x.run"}, {"dovrent.1", "x.1"}}, "x.run.vms"},
        {".sp0", {{"dovrent.sp0", "x.sp0"}, {"dovrent.1", "x.S0"}}, "x.sp0.vms"},
        {".qsh", {{"quesh.1", "x.1"}}, "x.vms"},
        {".sim", {{"quesh.sim", "x.2"}}, "x.sim.vms"},
        {".asd", {{"tokyo.asd", "x.asd"}}, "x.vms"},
        {".scp", {{"new.sp", "s.sp"}}, "s.vms"},
        {".dts", {{"compact.dts", "x.dts"}}, "x.vms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        qxtest::CTempDir dir;
        for (const auto& [seed, name] : c.files)
            dir.Write(name, labtest::Bytes((seeds / seed).string()));
        CConvertDispatcher dispatcher;
        std::string path = dir.Path(std::string("x") + c.extension);
        const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
        ASSERT_TRUE(result.Ok()) << result.reason;
        EXPECT_EQ(path, dir.Path(c.output));
        EXPECT_NE(convtest::ReadVamas(path), nullptr);
    }
}

TEST(LabDispatch, InputsWithoutSpectraFailWithTheirReasonAlone)
{
    // A VAMAS file holds at least one block: the conversion fails, writes
    // nothing, and the reader's reason is the one message the user gets.
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    const std::string folder = std::filesystem::path(dir.Path("x")).parent_path().string();
    const struct {
        const char* name;
        const char* content;
        const char* reason;
    } cases[] = {
        {"x.bri", "", "No .SP_ file in "},
        {"x.dts.col", "", "No Eclipse data set (.dts) found in "},
        {"x.scp", "", "No .SP file in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop->Clear();
        std::string path = dir.Write(c.name, c.content);
        CConvertDispatcher dispatcher;
        const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
        EXPECT_FALSE(result.Ok());
        ASSERT_EQ(desktop->Messages().size(), 1u);
        EXPECT_EQ(desktop->Messages()[0], c.reason + folder + ", so no VAMAS file was written");
        EXPECT_TRUE(result.reason.empty()) << result.reason;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_NE(entry.path().extension(), ".vms") << entry.path();
    }
}

}  // namespace
