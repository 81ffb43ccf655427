// CInputFilter: recognises a text data file by its first lines and converts
// it into a VAMAS file written next to it (the input's full name + ".vms").
// Definitions by topic: InputFilter.cpp (frame), InputFilterSniff.cpp
// (recognition and entries), InputFilterPairs.cpp (x-y pairs),
// InputFilterJcamp.cpp (JCAMP-DX), InputFilterProdigy.cpp (Prodigy xy),
// InputFilterScan.cpp (scan files), InputFilterAcquisition.cpp (acquisition-
// header spectra), InputFilterPdos.cpp (densities of states),
// InputFilterA1Soft.cpp (A1Soft step tables), InputFilterRegions.cpp,
// InputFilterBeamline.cpp, InputFilterTables.cpp and InputFilterSections.cpp
// (the other text formats), InputFilterDialog.cpp (the paired-data dialog).
//
// Result codes of every converter: 4 written (the path then names the
// output), 1 not converted, 0 not this format or empty, 2 a required value
// or a count is bad, 3 the VAMAS file could not be made or written.
#pragma once

#include "convert/InputFilterSettings.h"
#include "platform/Reporter.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CVamasBlock;
class CVamasFile;
namespace qx {
class CTextCursor;
}

class CInputFilter {
public:
    // Result codes.
    enum { kNotThisFormat = 0, kNotConverted = 1, kBadValue = 2, kNoVamas = 3, kConverted = 4 };
    // Longest line the converters read (a longer one is cut and ends the reading).
    static constexpr std::size_t kMaxLine = 16383;
    // Technique states of the settings.
    enum {
        kFTIR = 0, kRaman = 1, kXPS = 2, kAuger = 3, kISS = 4, kRGA = 5, kXRD = 7, kUVVis = 9,
        kTofUniformBins = 10, kTofTimeBins = 11, kSynchrotron = 12, kNMR = 13
    };

    // The readers it runs tell and ask the person through `reporter`.
    CInputFilter(CInputFilterSettings& settings, qx::IReporter& reporter);
    virtual ~CInputFilter();
    CInputFilter(const CInputFilter&) = delete;
    CInputFilter& operator=(const CInputFilter&) = delete;

    // --- Recognition and entries (InputFilterSniff.cpp) ---
    int SniffTextFormat(std::string& path, int pairsOnly, int allowTofText);
    int ConvertSniffedTextFile(std::string& path, int allowTofText);
    int ConvertSniffedPairsFile(std::string& path);

    // --- Converters ---
    int ConvertPairedData(std::string& path, int separatorMode, int variant);
    // Rows of numbers written with decimal commas: kConverted, with the
    // commas of those rows turned into points and the mode 6 where the whole
    // table reads so; kNotConverted, with the reason, where some rows do not
    // or every comma may separate thousands; kConverted, unchanged, without them.
    int ReadDecimalCommas(int& separatorMode);
    int ParseHeaderKeyword(const std::string& line);
    int ConvertJcampDx(std::string& path);
    int ConvertProdigyFile(std::string& path, int option);
    int ConvertScanFile(std::string& path);
    int ConvertAcquisitionFile(std::string& path);
    int ConvertProjectedDos(std::string& path);
    int ConvertA1SoftFile(std::string& path);
    // Region files (InputFilterRegions.cpp).
    int ConvertScanSummaryFile(std::string& path);
    int ConvertRegionFileV122(std::string& path);
    int ConvertRegionFileDetector(std::string& path);
    int ConvertRegionFileV131(std::string& path);
    int ConvertSweepFile(std::string& path, int threeColumns);
    // Beamline and infrared files (InputFilterBeamline.cpp).
    int ConvertInfraredFile(std::string& path);
    int ConvertCatcherFile(std::string& path);
    int ConvertMdaFile(std::string& path);
    // Column and region tables, image-stack lists (InputFilterTables.cpp).
    int ConvertDatasetTable(std::string& path);
    int ConvertFiveColumnTable(std::string& path);
    int ConvertRegionTable(std::string& path);
    int ConvertImageStackList(std::string& path);
    // Sectioned, scan-table and Eclipse texts (InputFilterSections.cpp).
    int ConvertSectionFile(std::string& path);
    int ConvertEasyViewFile(std::string& path);
    int ConvertEclipseTextFile(std::string& path);
    // Minutes from the start of 1968 (0 for day 0).
    static double TimeStampToMinutes(int hours, int minutes, int seconds, int day, int month, int year);
    // The species label of detector column `index`: A..Z, AA..AZ, BA.. as
    // spreadsheet columns are named.
    static std::string ColumnLetters(int index);

    // The paired-data settings dialog over the conversion settings: `value`
    // after OK, 0 after Cancel (InputFilterDialog.cpp).
    int RunPairedDataDialog(int value);

    // JCAMP-DX ASDF decoding: DUP expansion, then SQZ/DIF decoding.
    // ExpandDup returns the number of DUP groups, 0 when a count does not
    // read, and kDupRefused when the repeats of the line come to more than
    // `maxValues` copies (nothing is expanded then).
    static constexpr int kDupRefused = -1;
    static constexpr long long kMaxDupValues = 100000000;
    static int ExpandDup(std::string_view line, std::string& out, long long maxValues = kMaxDupValues);
    static int DecodeSqzDif(std::string_view line, std::string& out, int keepLast);

    CInputFilterSettings& Settings() { return m_settings; }
    const std::string& GetText() const { return m_text; }

    // ===== Members =====
    char m_line_end = '\n';
    std::string m_comment;
    std::string m_comment_date;
    std::string m_comment_file;
    std::string m_abscissa_label;
    std::string m_ordinate_label;
    std::string m_resolution;
    int m_divide_by_abscissa = 0;
    double m_exp_variable = 0.0;
    std::string m_sample_id = "Not Specified";
    std::string m_block_id = "Not Specified";
    std::string m_species = "Not Specified";
    std::string m_transition = "Not Specified";
    double m_abscissa_start = 0.0;
    double m_abscissa_end = 0.0;
    double m_abscissa_step = 0.0;
    int m_num_points = 0;
    int m_var_dim2 = 0;
    int m_var_dim3 = 0;
    double m_x_factor = 1.0;
    double m_y_factor = 1.0;
    double m_real_factor = 1.0;
    double m_imag_factor = 1.0;
    double m_collection_time = 1.0;
    int m_num_scans = 1;
    double m_ion_atomic_number = 18.0;
    double m_source_polar_angle = 45.0;
    double m_ion_energy = 1000.0;
    double m_pass_energy = 1e37;
    double m_transmission = 1.0;
    std::unique_ptr<CVamasFile> m_vamas_file;
    std::string m_text;  // the whole input file (or the prefix the recognition reads)
    // Why a recognised file was not converted, in words ("the file ends
    // inside ..."); and what a converted file had wrong without failing.
    // The convert entries clear both; the dispatcher reports them.
    std::string m_error_text;
    std::string m_warning_text;

private:
    // A recognition code of the text sniffer: what it names and its converter.
    struct SniffedFormat;
    static const SniffedFormat* FindSniffedFormat(int code);
    // Reads the whole file into m_text: kConverted on success, else the code
    // of the frame (1 unreadable, 0 empty). At most `limit` bytes are kept.
    int ReadText(const std::string& path, std::size_t limit);
    // Reads the start of the file: at least `lines` lines (or everything),
    // at most `limit` bytes.
    int ReadLeadingLines(const std::string& path, std::size_t lines, std::size_t limit);
    // Gives a block corresponding variables with these labels (units "d")
    // and arrays of `points` values; false when an array is missing.
    static bool SetUpVariables(CVamasBlock& block, const std::vector<std::string>& labels, int points,
                               std::vector<double*>& arrays);
    // Writes m_vamas_file to `output` (path + ".vms" when empty) and drops
    // it; on success the path takes that name and the result is kConverted,
    // else kNoVamas and the path is unchanged.
    // Drops the file under construction and says it holds no spectra: kBadValue.
    int NoSpectra();
    // Drops the file under construction and says no file of `blocks` blocks
    // could be made: kNoVamas.
    int NoVamasBlocks(int blocks);
    int WriteMemberFile(std::string& path, std::string output = {});
    // Drops m_vamas_file and returns `code`.
    int DropVamas(int code);
    // Refuses the file: `why` becomes the reason, m_vamas_file is dropped
    // and `code` returned.
    int Refuse(int code, std::string why);
    // The number of the line of m_text that holds `offset` (1 for the first).
    long long LineNumberAt(std::size_t offset) const;
    // True when m_text has a last line without its line end, which a cut
    // inside its last value would leave.
    bool LastLineUnended() const;
    // True when the text from `offset` on is the rest of such a last line.
    bool InUnendedLastLine(std::size_t offset) const;
    // The warning for such a last line: "line N, the last, has no line end: ...".
    std::string UnendedLastLineWarning() const;
    // True when m_text holds only blanks and line ends from `offset` on: a
    // line there that does not read is where the text was cut short.
    bool OnlyBlanksFrom(std::size_t offset) const;
    // Adds `text` to m_warning_text, after "; " when it holds one already.
    void AddWarning(const std::string& text);
    // Whether a table of `rows` lines may stand in the `remaining` bytes of
    // the text: as many as those bytes can hold (two a line) and, for a text
    // cut short inside the table, as many again or 2^20 more.
    static bool RowsFitCutText(long long rows, std::size_t remaining);
    // The file name of `path`, " Dir:" and its folder with the trailing
    // separator; the whole path when it has no separator after its first
    // character.
    static std::string NameAndFolder(const std::string& path);
    // The output beside `path`: a three-letter extension replaced by
    // ".vms", else ".vms" appended; never the input itself.
    static std::string StemVmsPath(const std::string& path);
    // Region text files: 0 V122, 1 Detector, 2 V131.
    int ConvertRegionFile(std::string& path, int variant);
    // Kinetic and binding energy columns: the dataset table or the five-column table.
    int ConvertEnergyColumns(std::string& path, bool dataset);
    // The beamline scan rows from the cursor on, indexed from `first`:
    // sets m_num_points, m_abscissa_start and m_abscissa_step; the cursor
    // is left where it was.
    void CountIndexedRows(qx::CTextCursor& in, int first);
    // A new m_vamas_file of one beamline block per species label, set from
    // the members; `exp_value`, when given, is each block's variable value.
    // A beamline row short of its numbers: kBadValue, with the reason.
    int ShortRow(std::string_view line, int row, int rows, int numbers);
    bool SetUpBeamlineBlocks(const std::vector<std::string>& species, int technique, int points,
                             const double* exp_value, std::vector<double*>& arrays);

    CInputFilterSettings& m_settings;
    qx::IReporter& m_reporter;
};
