// SIMS files that cannot be converted, through the dispatcher: the failure
// names the file and what was wrong where; no message box calls a read
// failure a failed write, and nothing is written.
#include "formats_sims/SimsFixtures.h"
#include "formats_sims/SpcFixtures.h"

#include "convert/ConvertDispatcher.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/ShownReporter.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Each case is a small file with one fault, and its expected reason gives the line or the size
// that shows it. Where several readers take the same extension in turn, as for ".spc", the reason
// is that of the last form tried.
TEST(ConversionReasons, RefusedSimsFilesSayWhatWasWrongWhere)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    std::string lst_words;
    // Stands for list data, put straight behind the header text, so that the missing "[DATA]" line
    // is the fault and not a missing body.
    simstest::PutU32(lst_words, 0);
    simstest::SpcSpec spc;
    // 100 of the 512 header bytes: too short to be read, but enough to be a file with content. It
    // serves the set of SPC files at the end.
    const std::string cut_spc = simstest::SpcHeaderBytes(spc).substr(0, 100);
    const struct {
        const char* file;
        std::string bytes;
        // Handed to the dispatcher as its second argument. Only the ".dat" case sets it to 1; the
        // others pass 0.
        int list_mode;
        std::string reason;
        // Empty by default, and no case fills it: the reason comes back in the result, and a
        // message box beside it would tell the user twice.
        std::vector<std::string> boxes = {};
    } cases[] = {
        {"table.csv", "x,y\n1,2\n", 0,
         "table.csv: line 1: \"x,y\" does not begin with the number of data rows, as a Hiden gas-analyser table does"},
        {"title.trf", "Bin Counts\n1 10\n", 0,
         "title.trf: line 1: \"Bin Counts\" is not a row of bin and counts, or of bin, mass and counts"},
        {"header.pak", "Title: x\nMass/Time: 1\n", 0, "header.pak: no \"EOFH\" line ends its header, so it holds no spectrum"},
        {"short.lif", std::string(20, '\0'), 0, "short.lif: it is 20 bytes long, shorter than its 62-byte header"},
        {"titles.prn", "Title\nSecond title\n1 2\n", 0, "titles.prn: no row of two numbers follows its title line"},
        {"columns.ion", "Channel, Mass, Counts\n0, 1.0, 10\n", 0,
         "columns.ion: line 1: \"Channel, Mass, Counts\" is not a row of three numbers separated by commas"},
        {"empty.grd", std::string(19, '\0'), 0, "empty.grd: it holds no events"},
        {"nodata.lst", "Kore ToF list\n#cmline0=x\n" + lst_words, 0, "nodata.lst: no \"[DATA]\" line ends its header"},
        {"zero.xyt", simstest::XytHeader(1034, 1, true) + std::string(4, '\0'), 0,
         "zero.xyt: none of its ions lies in a time bin from 1 to 1999999"},
        {"short.dat", std::string(100, '\0'), 1, "short.dat: it is 100 bytes long, shorter than its 4656-byte header"},
        {"ten.spc", std::string(10, 'x'), 0,
         "ten.spc: read as a ToF time spectrum, the last form of SPC file tried, it is 10 bytes long, shorter than its "
         "12-byte header"},
        {"nothing.xtp", "handle", 0, "nothing.xtp: no \"Depth<n>\" folder beside it holds an \"Image<m>.xtspc\" list file"},
        // A handle file is often empty: the reader's reason still stands.
        {"empty.xtp", "", 0, "empty.xtp: no \"Depth<n>\" folder beside it holds an \"Image<m>.xtspc\" list file"},
        {"words.dp_ascii", "CAMECA\nx\n", 0, "words.dp_ascii: IMS header missing from ASCII File."},
        {"element.dp_atomika", "DEPTH PROFILE\nx\nELEMENT\n1\nx\n1 1\n", 0,
         "element.dp_atomika: line 3: \"ELEMENT\" names no species"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A folder of its own for each case, so that the search below sees nothing left by
        // another. The ".xtp" cases also need it bare, since their reader looks for "Depth<n>"
        // folders beside the file.
        qxtest::CTempDir folder;
        desktop->Clear();
        std::string path = folder.Write(c.file, c.bytes);
        CConvertDispatcher dispatcher;
        const qx::CFileResult result = dispatcher.ConvertFile(path, c.list_mode, 0, ShownReporter());
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(desktop->Messages(), c.boxes);
        // Looks through the whole folder instead of asking for one name, so output under an
        // unexpected name is found too.
        for (const auto& entry : fs::directory_iterator(folder.Path("")))
            EXPECT_NE(entry.path().extension(), ".vms") << entry.path();
    }

    // A set of SPC files: the file at fault is told on its own, the set after it.
    fs::create_directory(dir.Path("set"));
    dir.Write("set/a.spc", cut_spc);
    std::string kgc = dir.Write("set/run.kgc", "handle");
    desktop->Clear();
    const qx::CFileResult result = CConvertDispatcher().ConvertFile(kgc, 0, 0, ShownReporter());
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.reason, "run.kgc: its SPC file a.spc could not be read, so no VAMAS file was written");
    // Here a box is expected, unlike above: it tells what is wrong with the member file, while the
    // result speaks for the set.
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"a.spc: it is 100 bytes long, shorter than its 512-byte header"});
}

}  // namespace
