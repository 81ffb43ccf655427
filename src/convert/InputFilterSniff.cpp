// CInputFilter: recognition of text formats by their first lines, and the
// two convert entries that act on the recognition code.
#include "convert/InputFilter.h"
#include "formats/sims/TRIFTFile.h"

#include "convert/TextLines.h"
#include "platform/StringUtil.h"

#include <cstdint>

using qx::Has;

namespace {

// Lines the recognition scans, and the bytes of the file it reads for them.
constexpr int kMaxSniffLines = 1000;
// Room for every scanned line at its full length with one end character each, plus two bytes. A
// file of shorter lines therefore reaches the line limit before this byte limit.
constexpr std::size_t kSniffBytes = static_cast<std::size_t>(kMaxSniffLines) * (CInputFilter::kMaxLine + 1) + 2;

// The comparison is exact, so a version such as 5.01 is refused. The caller then passes over that
// line and goes on scanning.
bool IsJcampVersion(double v)
{
    return v == 4.24 || v == 5.0 || v == 6.0;
}

std::string TrimRightCopy(std::string_view line)
{
    return qx::TrimRight(line);
}

}  // namespace

// Returns the code of the first format whose marks are complete, or 0. Each line runs through the
// tests in order, and a test that takes the line ends its turn, so marks higher up win over those
// below. Formats with several marks keep their progress in the local flags. Labels, energies and
// settings read on the way are stored in the filter at once and stay there whatever code comes
// out.
int CInputFilter::SniffTextFormat(std::string& path, int pairsOnly, int allowTofText)
{
    m_line_end = '\n';
    m_text.clear();
    const int read = ReadLeadingLines(path, kMaxSniffLines, kSniffBytes);
    // A failed read gives 0 for kNotThisFormat and otherwise 1, the code of JCAMP-DX.
    // ConvertSniffedTextFile tells that 1 from a real match by m_text being empty.
    if (read != kConverted)
        return read == kNotThisFormat ? 0 : 1;

    // Line ends: a CR inside the first LF-ended line (or a first line too
    // long to end) means lines end in a CR alone.
    {
        qx::CTextLines first(m_text, '\n', kMaxLine);
        std::string_view line;
        // With no first line, as in an empty text, the line end stays LF.
        if (first.Next(line)) {
            const std::size_t cr = line.find('\r');
            if (first.LastWasLong() || cr != std::string_view::npos)
                m_line_end = '\r';
        }
    }

    // The text is walked again from its start, now with the line end settled above.
    qx::CTextLines lines(m_text, m_line_end, kMaxLine);
    std::string first_lower;
    // Most of these are 0 until a format's first mark is seen and 1 after it. scan_flag and iss go
    // on to 2 because their formats need a further step.
    int scan_flag = 0, summary = 0, infrared = 0, plot = 0, mda = 0, label = 0, info = 0, iss = 0;
    int dataset = 0, energy = 0, names = 0, gas = 0, absorbance = 0;
    int blank_pairs = 0, comma_pairs = 0;
    long long last_tested = -1;
    std::string_view line;
    bool last_line = false;
    for (long long index = 0; !last_line && index < kMaxSniffLines && lines.Next(line); ++index) {
        // A longer line is tested by its first kMaxLine characters, and is the last one tested.
        if (lines.LastWasLong()) {
            line = line.substr(0, kMaxLine);
            last_line = true;
        }
        // Kept in lower case for the energy column format further down, which looks in the first
        // line for the words that decide between Auger and XPS and between the anodes.
        if (index == 0)
            first_lower = qx::ToLower(line);
        // A title is free text and could contain any of the marks tested below, so it is passed
        // over before them.
        if (Has(line, "##TITLE="))
            continue;
        if ((Has(line, "SpecsLab Prodigy") || Has(line, "SpecsLab2")) && Has(line, "# Created by:"))
            return 27;
        if (Has(line, "KEY") && Has(line, "VALUE"))
            return 30;
        if (Has(line, "Software version") && Has(line, "EasyView"))
            return 31;
        if (Has(line, "MBS A1Soft"))
            return 32;
        if (Has(line, "##JCAMP-DX=") || Has(line, "##JCAMPDX=")) {
            // The copy starts at the label because the scan formats match from the beginning of
            // the string. It also gives the scan a terminated string, which a view does not.
            const std::string text(line.substr(line.find("##")));
            double v = 0.0;
            // Either spelling of the label will do. If no accepted version follows it, the line is
            // dropped and the scan goes on, so a later line can still decide.
            if (qx::Scan(text.c_str(), "##JCAMP-DX=%lg", &v) == 1 || qx::Scan(text.c_str(), "##JCAMPDX=%lg", &v) == 1)
                if (IsJcampVersion(v))
                    return 1;
            continue;
        }
        if (Has(line, "##JCAMP_DX=")) {
            const std::string text(line.substr(line.find("##JCAMP_DX=")));
            double v = 0.0;
            if (qx::Scan(text.c_str(), "##JCAMP_DX=%lg", &v) == 1 && IsJcampVersion(v))
                return 1;
            continue;
        }
        // The marks must come in the order #S, #D, #N on separate lines. Another #S sets the stage
        // back to 1, so after #S, #D, #S a new #D is needed before #N counts.
        if (Has(line, "#S")) {
            scan_flag = 1;
            continue;
        }
        if (Has(line, "#D") && scan_flag == 1) {
            scan_flag = 2;
            continue;
        }
        if (Has(line, "#N") && scan_flag == 2)
            return 24;
        // The continue ends this line's turn, so the second mark has to stand on a later line. The
        // other two-step formats below work the same way.
        if (Has(line, ";  Scan Summary")) {
            summary = 1;
            continue;
        }
        if (Has(line, ";  Aq. Start:") && summary)
            return 2;
        if (Has(line, "PE IR")) {
            infrared = 1;
            continue;
        }
        if (Has(line, "#HDR") && infrared)
            return 3;
        if (Has(line, "; VERSION: CATCHER_V1")) {
            plot = 1;
            continue;
        }
        if (Has(line, "; PVNAME") && plot)
            return 4;
        if (Has(line, "# MDA File Version = ")) {
            mda = 1;
            continue;
        }
        if (Has(line, "PV: name") && mda)
            return 5;
        if (Has(line, "YLabel,")) {
            // The cut drops the first 7 characters, the length of the mark itself, so a line
            // "YLabel,Counts" leaves "Counts". A line with nothing after the mark gives an empty
            // label.
            m_ordinate_label = line.size() > 7 ? std::string(line.substr(7)) : std::string();
            label = 1;
            continue;
        }
        if (Has(line, "PeakDirection,") && label)
            return 8;
        // This flag serves three formats, codes 9, 23 and 15. Whichever of their second marks
        // comes first after it decides.
        if (Has(line, "[Info]")) {
            info = 1;
            continue;
        }
        if (Has(line, "Version=1.2.2") && info)
            return 9;
        if (Has(line, "Version=1.3.1") && info)
            return 23;
        if (Has(line, "Detector First X-Channel") && info)
            return 15;
        if (Has(line, "SES Wrapper Version=2.3.2"))
            return 22;
        if (Has(line, "CSIRO-ISS")) {
            iss = 1;
            continue;
        }
        // The stage is 2 once the ion line has been read. The next line that no test above takes
        // is then the comment, whatever it says, and completes the format. Date and file name need
        // stage 1, so they are picked up only before the ion line.
        if (iss == 2) {
            m_comment = TrimRightCopy(line);
            return 10;
        }
        if (Has(line, "Sweep Time:") && iss == 1) {
            const std::string text(line);
            double a = 0.0, b = 0.0, c = 0.0;
            // All three numbers must read. Unlike a bad JCAMP version, a failure here ends the
            // whole recognition with 0, as it does for the ion line below.
            if (qx::Scan(text.c_str(), "Start Energy:  %lg eV, Stop Energy: %lg eV, Sweep Time: %lg S ", &a, &b, &c) != 3)
                return 0;
            m_abscissa_start = a;
            m_abscissa_end = b;
            m_collection_time = c;
            continue;
        }
        if (Has(line, "Date:") && iss == 1) {
            m_comment_date = TrimRightCopy(line);
            continue;
        }
        if (Has(line, "Filename:") && iss == 1) {
            m_comment_file = TrimRightCopy(line);
            continue;
        }
        const bool argon = Has(line, "Ion Species: Ar");
        if ((argon || Has(line, "Ion Species: He")) && iss == 1) {
            const std::string text(line);
            double e = 0.0, angle = 0.0;
            const char* format = argon ? "Ion Energy: %lg, Ion Species: Ar, Scattering Angle: %lg "
                                       : "Ion Energy: %lg, Ion Species: He, Scattering Angle: %lg ";
            if (qx::Scan(text.c_str(), format, &e, &angle) != 2)
                return 0;
            m_ion_energy = e;
            // The file gives the scattering angle, and the filter keeps its supplement: an angle
            // of 130 is stored as 50.
            m_source_polar_angle = 180.0 - angle;
            // Atomic numbers of argon and helium, the two ions the tests above accept.
            m_ion_atomic_number = argon ? 18.0 : 2.0;
            iss = 2;
            continue;
        }
        if (Has(line, "Spectra ASCII data for data set..."))
            return 12;
        if (Has(line, "Dataset")) {
            ++dataset;
            continue;
        }
        if (Has(line, "Dwell Time (s)") && dataset == 1) {
            dataset = 2;
            continue;
        }
        // The value must be exactly 2, reached by a Dataset line and then the dwell line, or by
        // two Dataset lines. One more Dataset line makes it 3, and this test no longer holds.
        if (Has(line, "Number of sweeps") && dataset == 2)
            return 19;
        if (Has(line, "Region") && Has(line, "CAE") && Has(line, "CRR") && Has(line, "Divide by Ten"))
            return 16;
        if (Has(line, "ImageNum_") && Has(line, "STV_") && Has(line, "MOBJ_") && Has(line, "Mesh_"))
            return 21;
        if (Has(line, "1: e energy [eV]")) {
            energy = 1;
            continue;
        }
        const bool en = Has(line, "2: E*N(E) [arb. units]");
        if ((en || Has(line, "2: N(E)")) && energy) {
            // A first line with "frr" makes an E*N(E) column Auger data on a kinetic scale. Any
            // other case is XPS on a binding scale, with the source taken from the first line: "Mg
            // Anode" gives Mg and 1253.6, anything else Al and 1486.6.
            if (en && Has(first_lower, "frr")) {
                m_settings.FilterTechniqueState = kAuger;
                m_settings.FilterIncreasingScale = 1;
                m_abscissa_label = "Kinetic Energy";
            } else {
                // E*N(E) is the intensity multiplied by the energy, so the XPS case asks for the
                // division. An N(E) column needs none.
                if (en)
                    m_divide_by_abscissa = 1;
                const bool mg = Has(first_lower, "mg anode");
                m_settings.FilterTechniqueState = kXPS;
                m_settings.FilterIncreasingScale = 0;
                m_abscissa_label = "Binding Energy";
                m_settings.FilterExcitationEnergy = mg ? 1253.6 : 1486.6;
                m_settings.FilterSourceLabel = mg ? "Mg" : "Al";
            }
            return 11;
        }
        if (Has(line, "Eclipse Standard Data Transfer Format"))
            return 13;
        if (Has(line, "Acquisition Name:") || Has(line, "Spectrum Name:")) {
            ++names;
            continue;
        }
        // Needs exactly two name lines before it. Both names on one line count once.
        if (Has(line, "Primary Energy:") && names == 2)
            return 14;
        if (Has(line, "Software Version,") && gas)
            return 17;
        if (Has(line, "Residual Gas Analyzer Software")) {
            gas = 1;
            continue;
        }
        if (Has(line, "# NEPTS") && Has(line, "NPROJ") && Has(line, "NSPIN")) {
            const std::string text(line);
            int a = 0, b = 0, c = 0;
            if (qx::Scan(text.c_str(), " # NEPTS %d NPROJ %d NSPIN %d ", &a, &b, &c) == 3)
                return 20;
            continue;
        }
        if (Has(line, "#X") && Has(line, "#Y") && Has(line, "#Wave") && Has(line, "#Intensity"))
            return 26;
        if (Has(line, "UV/Vis/NIR")) {
            absorbance = 1;
            continue;
        }
        if (Has(line, "nm;A") && absorbance)
            return 25;
        if (pairsOnly) {
            double x = 0.0, y = 0.0;
            // True if the line just before this one also reached the pair test. A line taken by
            // one of the marks above breaks the run.
            const bool follows = last_tested == index - 1;
            if (qx::ScanPair(line, 0, x, y) == 2) {
                // After a tested line that is no pair, six pairs count 1 to 6 and the sixth gives
                // the code. After a line taken by a mark, the first pair counts 0, so seven are
                // needed.
                blank_pairs = follows ? blank_pairs + 1 : 0;
            } else {
                blank_pairs = 0;
                // The comma is tried only after the reading with separator 0 has failed, so a line
                // that reads both ways counts as a blank-separated pair.
                if (qx::ScanPair(line, ',', x, y) == 2)
                    comma_pairs = follows ? comma_pairs + 1 : 0;
                else
                    comma_pairs = 0;
            }
            last_tested = index;
            if (comma_pairs > 5)
                return 7;
            if (blank_pairs > 5)
                return 6;
            continue;
        }
        // Here the technique already set decides, not the text. With one of the two ToF
        // techniques, the first line that no test above takes ends the scan; with another
        // technique the scan goes on.
        if (allowTofText) {
            if (m_settings.FilterTechniqueState == kTofUniformBins)
                return 28;
            if (m_settings.FilterTechniqueState == kTofTimeBins)
                return 29;
        }
    }
    return 0;
}

struct CInputFilter::SniffedFormat {
    int code;
    // What the code names, for the reason of a failed conversion.
    const char* name;
    // A plain function pointer, so the filter is passed in as an argument and the rows use lambdas
    // without captures.
    int (*convert)(CInputFilter& filter, std::string& path);
};

// Looks the code up by value, so the order of the rows does not matter. The table is static, and
// the pointer returned stays valid. A code without a row gives null, such as 0 for no match, or 6
// and 7, which ConvertSniffedPairsFile handles itself.
const CInputFilter::SniffedFormat* CInputFilter::FindSniffedFormat(int code)
{
    using F = CInputFilter;
    // Plain x-y pairs of a technique; an increasing scale where the
    // technique's abscissa is no binding energy.
    static constexpr auto pairs_of = [](F& f, std::string& p, int technique, bool increasing) {
        f.m_settings.FilterTechniqueState = technique;
        // Without the increasing flag the scale keeps the value it had before, perhaps from an
        // earlier conversion.
        if (increasing)
            f.m_settings.FilterIncreasingScale = 1;
        // 7 is the code the recognition gives to comma-separated pairs, so this is the same call
        // ConvertSniffedPairsFile makes for them.
        return f.ConvertPairedData(p, 7, 7);
    };
    // pairs_of is static, so the lambdas in the rows can name it without capturing it and still
    // convert to function pointers.
    static const SniffedFormat kFormats[] = {
        {1, "a JCAMP-DX file", [](F& f, std::string& p) { return f.ConvertJcampDx(p); }},
        {2, "a scan summary file", [](F& f, std::string& p) { return f.ConvertScanSummaryFile(p); }},
        {3, "an infrared text file", [](F& f, std::string& p) { return f.ConvertInfraredFile(p); }},
        {4, "a beamline plot file", [](F& f, std::string& p) { return f.ConvertCatcherFile(p); }},
        {5, "a beamline MDA text file", [](F& f, std::string& p) { return f.ConvertMdaFile(p); }},
        {8, "an x-y data file", [](F& f, std::string& p) { return pairs_of(f, p, kFTIR, false); }},
        {9, "a region text file", [](F& f, std::string& p) { return f.ConvertRegionFileV122(p); }},
        {10, "an x-y data file", [](F& f, std::string& p) { return pairs_of(f, p, kISS, true); }},
        {11, "an x-y data file", [](F& f, std::string& p) { return f.ConvertPairedData(p, 6, 11); }},
        {12, "an energy column file", [](F& f, std::string& p) { return f.ConvertFiveColumnTable(p); }},
        {13, "an Eclipse text file", [](F& f, std::string& p) { return f.ConvertEclipseTextFile(p); }},
        {14, "an acquisition-header spectrum", [](F& f, std::string& p) { return f.ConvertAcquisitionFile(p); }},
        {15, "a region text file", [](F& f, std::string& p) { return f.ConvertRegionFileDetector(p); }},
        {16, "a region export table", [](F& f, std::string& p) { return f.ConvertRegionTable(p); }},
        {17, "an x-y data file", [](F& f, std::string& p) { return pairs_of(f, p, kRGA, true); }},
        {19, "an energy column file", [](F& f, std::string& p) { return f.ConvertDatasetTable(p); }},
        {20, "a density-of-states file", [](F& f, std::string& p) { return f.ConvertProjectedDos(p); }},
        {21, "an image-stack list", [](F& f, std::string& p) { return f.ConvertImageStackList(p); }},
        {22, "a sweep text file",
         [](F& f, std::string& p) {
             // A first attempt that fails for whatever reason is followed by one with the other
             // flag value, and the result of the second is the one reported.
             const int three = f.ConvertSweepFile(p, 1);
             return three == kConverted ? three : f.ConvertSweepFile(p, 0);
         }},
        {23, "a region text file", [](F& f, std::string& p) { return f.ConvertRegionFileV131(p); }},
        {24, "a scan file", [](F& f, std::string& p) { return f.ConvertScanFile(p); }},
        {25, "an x-y data file",
         [](F& f, std::string& p) {
             f.m_settings.FilterTechniqueState = kUVVis;
             f.m_settings.FilterIncreasingScale = 1;
             f.m_ordinate_label = "Absorbance";
             return f.ConvertPairedData(p, 25, 25);
         }},
        {27, "a SpecsLab Prodigy export", [](F& f, std::string& p) { return f.ConvertProdigyFile(p, 1); }},
        // ToF text: the path names the written file after a success; either
        // way the search goes on, and the VAMAS file passes through it.
        {28, nullptr,
         [](F& f, std::string& p) {
             // The result is always kNotConverted, so this row has no name: with one, the caller
             // would write a failure reason even after a success.
             CTRIFTFile(f.m_reporter).ConvertSniffedText(p, false);
             return static_cast<int>(kNotConverted);
         }},
        {29, nullptr,
         [](F& f, std::string& p) {
             // The flag is the one difference from code 28: true for the time-bin technique, false
             // for uniform bins.
             CTRIFTFile(f.m_reporter).ConvertSniffedText(p, true);
             return static_cast<int>(kNotConverted);
         }},
        {30, "a sectioned key-value file", [](F& f, std::string& p) { return f.ConvertSectionFile(p); }},
        {31, "an EasyView mass scan", [](F& f, std::string& p) { return f.ConvertEasyViewFile(p); }},
        {32, "an A1Soft step table", [](F& f, std::string& p) { return f.ConvertA1SoftFile(p); }},
    };
    for (const SniffedFormat& format : kFormats)
        if (format.code == code)
            return &format;
    return nullptr;
}

// Recognises the file, runs the converter of its code and, if that fails without a reason of its
// own, words one from the format's name and the result. An unknown code gives kNotConverted with
// no reason added.
int CInputFilter::ConvertSniffedTextFile(std::string& path, int allowTofText)
{
    // Cleared before anything runs, because the test for an empty error text below must speak of
    // this call alone.
    m_error_text.clear();
    m_warning_text.clear();
    // Pair detection is off here, so codes 6 and 7 do not come out and plain pairs are left to
    // ConvertSniffedPairsFile.
    const int code = SniffTextFormat(path, 0, allowTofText);
    // Code 1 also stands for a file that could not be read at all: its
    // reason is the dispatcher's, after the extension's reader has tried it.
    const bool unread = code == 1 && m_text.empty();
    const SniffedFormat* sniffed = FindSniffedFormat(code);
    const int result = sniffed != nullptr ? sniffed->convert(*this, path) : static_cast<int>(kNotConverted);
    // A converter that knows no better reason: what the code says, in words.
    const char* format = sniffed != nullptr ? sniffed->name : nullptr;
    // A reason the converter set itself is kept. Otherwise code 13 with kBadValue, for example,
    // gives "it reads as an Eclipse text file, but a header value it needs does not read or a
    // count is out of range".
    if (result != kConverted && m_error_text.empty() && format != nullptr && !unread) {
        const std::string what = std::string("it reads as ") + format + ", but ";
        if (result == kNotConverted)
            m_error_text = what + "it ends before its data are complete";
        else if (result == kBadValue)
            m_error_text = what + "a header value it needs does not read or a count is out of range";
        else if (result == kNotThisFormat)
            m_error_text = what + "its version or identifying line does not match";
        else
            m_error_text = what + "no VAMAS file could be made of it";
    }
    return result;
}

// Converts plain pairs of numbers without a known header. A file the recognition gives another
// code is declined here, even if that code has a converter. The error and warning texts are not
// cleared, unlike in ConvertSniffedTextFile.
int CInputFilter::ConvertSniffedPairsFile(std::string& path)
{
    const int code = SniffTextFormat(path, 1, 0);
    if (code == 6 || code == 7)
        return ConvertPairedData(path, code, code);
    return kNotConverted;
}
