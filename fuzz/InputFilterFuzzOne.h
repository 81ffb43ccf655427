// One run of the input-filter fuzz target on a file's bytes, shared by the
// libFuzzer program and the seed regression test: the entries and text
// converters of CInputFilter run on the bytes (the fuzzer's input chooses
// one converter, the seed test runs all); a file a converter reports as
// written must read back as VAMAS.
#pragma once

#include "convert/InputFilter.h"
#include "vamas/VamasFile.h"
#include "FuzzReporter.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzzone {

inline std::string ScratchFolder()
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/quorxps-fuzz-" + std::to_string(getpid());
}

// A converter result of 4 must name a file our reader takes.
inline bool CheckWritten(int result, const std::string& output)
{
    if (result != CInputFilter::kConverted)
        return true;
    CVamasFile file;
    const bool ok = file.Read(output, 0) != 0;
    std::remove(output.c_str());
    return ok;
}

using Converter = int (*)(CInputFilter&, std::string&);

// The two entries and every text converter of CInputFilter.
inline const Converter kConverters[] = {
    [](CInputFilter& f, std::string& p) { return f.ConvertSniffedTextFile(p, 1); },
    [](CInputFilter& f, std::string& p) { return f.ConvertSniffedPairsFile(p); },
    [](CInputFilter& f, std::string& p) { return f.ConvertJcampDx(p); },
    [](CInputFilter& f, std::string& p) { return f.ConvertProdigyFile(p, 1); },
    [](CInputFilter& f, std::string& p) { return f.ConvertPairedData(p, 6, 11); },
    [](CInputFilter& f, std::string& p) { return f.ConvertPairedData(p, 7, 7); },
    [](CInputFilter& f, std::string& p) { return f.ConvertPairedData(p, 25, 25); },
    [](CInputFilter& f, std::string& p) { return f.ConvertScanSummaryFile(p); },
    [](CInputFilter& f, std::string& p) { return f.ConvertRegionFileV122(p); },
    [](CInputFilter& f, std::string& p) { return f.ConvertRegionFileDetector(p); },
    [](CInputFilter& f, std::string& p) { return f.ConvertRegionFileV131(p); },
    [](CInputFilter& f, std::string& p) { return f.ConvertSweepFile(p, 1); },
    [](CInputFilter& f, std::string& p) { return f.ConvertSweepFile(p, 0); },
    [](CInputFilter& f, std::string& p) { return f.ConvertInfraredFile(p); },
    [](CInputFilter& f, std::string& p) { return f.ConvertCatcherFile(p); },
    [](CInputFilter& f, std::string& p) { return f.ConvertMdaFile(p); },
    [](CInputFilter& f, std::string& p) { return f.ConvertDatasetTable(p); },
    [](CInputFilter& f, std::string& p) { return f.ConvertFiveColumnTable(p); },
    [](CInputFilter& f, std::string& p) { return f.ConvertRegionTable(p); },
    [](CInputFilter& f, std::string& p) { return f.ConvertImageStackList(p); },
    [](CInputFilter& f, std::string& p) { return f.ConvertSectionFile(p); },
    [](CInputFilter& f, std::string& p) { return f.ConvertEasyViewFile(p); },
    [](CInputFilter& f, std::string& p) { return f.ConvertEclipseTextFile(p); },
};
inline constexpr std::size_t kConverterCount = sizeof(kConverters) / sizeof(kConverters[0]);

// Which converters run on one input.
enum class Reach {
    kAll,     // every one (the seed test)
    kChosen,  // the recognising entry, and the one converter the first byte names
};

// False when an invariant failed.
inline bool RunInputFilter(const std::uint8_t* data, std::size_t size, Reach reach = Reach::kAll)
{
    static const std::string folder = [] {
        const std::string f = ScratchFolder();
        ::mkdir(f.c_str(), 0700);
        return f;
    }();
    const std::string input = folder + "/in.txt";
    if (FILE* f = std::fopen(input.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return true;
    }
    bool ok = true;
    auto run = [&](Converter convert) {
        CInputFilterSettings settings;
        CInputFilter filter(settings, FuzzReporter());
        std::string path = input;
        const int result = convert(filter, path);
        ok = ok && CheckWritten(result, path);
    };
    if (reach == Reach::kAll) {
        for (Converter convert : kConverters)
            run(convert);
    } else {
        // The recognising entry reaches the converter of whatever the bytes
        // are; the first byte (part of the file too) sends the same bytes to
        // one converter directly, so that each input costs two conversions.
        run(kConverters[0]);
        const std::size_t chosen = size > 0 ? 1 + data[0] % (kConverterCount - 1) : 1;
        run(kConverters[chosen]);
    }
    // The ASDF decoding on the first line.
    const std::string line(reinterpret_cast<const char*>(data), size < 4096 ? size : 4096);
    std::string expanded, decoded;
    // Repeats bounded by what the input could declare, as a table bounds them.
    CInputFilter::ExpandDup(line, expanded, 8 * static_cast<long long>(size) + 64);
    CInputFilter::DecodeSqzDif(expanded, decoded, 1);
    return ok;
}

}  // namespace fuzzone
