// libFuzzer target: the Avantage pre-scan and the spectrum, iteration,
// image and two-axis parsers on any bytes. The parsers fill no more blocks than the pre-scan
// counted, and every block they fill is consistent. The seeds in
// fuzz/seeds/Avantage (tests/tools/make_avantage_dumps.py) also run in
// test_formats_avantage.
#include "formats/lab/LabStream.h"
#include "LabFormatsFuzzOne.h"
#include "formats/avantage/VGAvantage.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "FuzzReporter.h"

#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static qx::CHeadlessDesktopScope desktop;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (int kind = 1; kind <= 5; ++kind) {
        CVGAvantage reader(FuzzReporter());
        int count = 0;
        try {
            CLabStream in(bytes);
            if (reader.Prescan(in, count, kind, kind == 4 ? 1 : 0) == 0)
                continue;
        } catch (const std::exception&) {
            continue;
        }
        if (count < 0 || count > CVGAvantage::kMaxBlocks)
            continue;
        std::vector<CVamasBlock> blocks(static_cast<std::size_t>(count));
        CVamasExp exp;
        int cursor = 0;
        try {
            CLabStream in(bytes);
            if (kind == 3)
                reader.ParseImageDump(in, exp, blocks, cursor, 0, 0);
            else if (kind == 4 || kind == 5)
                reader.ParseTwoAxisDump(in, exp, blocks, cursor, 0, kind == 4 ? 1 : 0);
            else if (kind == 2)
                reader.ParseIterationDump(in, exp, blocks, cursor, 0, 0);
            else
                reader.ParseSpectrumDump(in, exp, blocks, cursor, 0, 0);
        } catch (const std::exception&) {
        }
        if (cursor < 0 || cursor > count)
            __builtin_trap();
        labfuzz::CheckAll(blocks);
    }
    desktop->Clear();  // the messages of one input go with it
    return 0;
}
