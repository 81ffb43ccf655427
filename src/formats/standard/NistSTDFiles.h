// Column text files described by a conversion string: the selected file's
// folder of ".dat" (else ".txt", else ".csv") files, or one ".tsf" file,
// read block by block into one VAMAS file. Definitions by topic:
// NistSTDFilesOptions.cpp (options and the line delimiter),
// NistSTDFilesColumns.cpp (the folder driver), NistSTDFilesPairs.cpp (the
// two-column block readers), NistSTDFilesResample.cpp (the readers that
// resample onto a regular grid), NistSTDFilesStack.cpp (image stacks and
// their header files), NistSTDFilesIgor.cpp (IGOR text waves),
// NistSTDFilesDsims.cpp (dynamic SIMS profiles, "-dsims").
#pragma once

#include "formats/standard/ColumnStream.h"
#include "platform/Reporter.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasVocabulary.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CVamasExp;

class CNistSTDFiles {
public:
    // Result codes of the driver and of every block reader.
    enum { kFailed = 0, kFileEnded = 1, kMoreBlocks = 2, kNoBlock = 3 };
    // Modes of the column converter, chosen by the selected file's extension.
    enum { kModeTsf = 0, kModeIrr = 1, kModeIrf = 2, kModeIrm = 3, kModeIrs = 4, kModeIrl = 5 };

    // Technique code of ISS (the model names only the ones it uses itself).
    static constexpr int kTechniqueISS = 6;

    static constexpr int kMaxFiles = 65536;
    static constexpr int kMaxStackImages = 20000;
    static constexpr int kMaxBlocks = 65536;
    static constexpr int kMaxPoints = 132000;
    // Longest line the readers take (a longer one ends the file).
    static constexpr std::size_t kMaxLine = 4095;
    // Spectra of one IGOR text-wave set.
    static constexpr int kMaxIgorSpectra = 1999;

    explicit CNistSTDFiles(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CNistSTDFiles() = default;
    CNistSTDFiles(const CNistSTDFiles&) = delete;
    CNistSTDFiles& operator=(const CNistSTDFiles&) = delete;

    // Converts the folder (or ".tsf" file) the conversion string names; on
    // reaching the writing step the string names the output. Nonzero when
    // the VAMAS file was written.
    int ConvertColumnFile(std::string& conversion, int mode);

    // Start values of the column converter, its header, and its options
    // read from the conversion string; false for a rejected "-expand".
    bool ReadColumnOptions(const std::string& conversion, CVamasExp& header);
    // The end of the path: the smallest position of a given option (the
    // string's length when none is given).
    std::size_t PathEnd() const { return m_path_end; }

    // Reads file `index` of the file list into slots after `last`.
    int ReadColumnFile(CVamasExp& header, std::vector<CVamasBlock>& blocks, int index, int& last, int mode);

    // The block reader of `mode`.
    int ReadBlock(CColumnStream& in, CVamasExp& header, CVamasBlock& block, int mode, int pass);
    // Block readers over the lines of an open file.
    int ReadTsfBlock(CColumnStream& in, CVamasExp& header, CVamasBlock& block);
    int ReadIrfBlock(CColumnStream& in, CVamasExp& header, CVamasBlock& block);
    int ReadIrrBlock(CColumnStream& in, CVamasExp& header, CVamasBlock& block);
    int ReadIrmBlock(CColumnStream& in, CVamasExp& header, CVamasBlock& block);
    int ReadIrsBlock(CColumnStream& in, CVamasExp& header, CVamasBlock& block);
    // `pass` selects the value column (1 for the first).
    int ReadIrlBlock(CColumnStream& in, CVamasExp& header, CVamasBlock& block, int pass);

    // "-dsims": one run of (etch time, count) lines as a nine-variable
    // profile block. A run ends at a short line, at an etch time off the
    // run's spacing (carried to the next run of the file) or at the end.
    int ReadDsimsProfileBlock(CColumnStream& in, CVamasExp& header, CVamasBlock& block, bool first_of_file);
    // The cycle time of each block of one file (slots first..last) from the
    // etch times of its neighbours, into its cycle-time variables (and its
    // counts times that time with "-cps"); 0 for a negative first slot.
    int SetDsimsCycleTimes(CVamasExp& header, std::vector<CVamasBlock>& blocks, int first, int last) const;

    // Image stacks: every ".tif", ".bmp" or (for ".mpi") ".txt" file of the
    // selected file's folder as one image block each, in energy order when
    // the folder's first ".dat" file is a stack header.
    int ConvertTifStack(std::string& conversion);
    int ConvertBmpStack(std::string& conversion);
    int ConvertMpiStack(std::string& conversion);
    // Reads a stack header's keywords into the members: 1 when it holds a
    // "FILE_ID =" line, else 0.
    int ReadStackHeader(CColumnStream& in);
    // The label of a source energy (within 2 eV of a known line), else "Sync".
    static std::string SourceLabelForEnergy(double energy);

    // The files of `folder` whose names end in `extension` (any case), the
    // first `limit` in byte order of their lower-cased paths; sub-folders so
    // named are listed too when `with_folders` is set. `matched`, when
    // given, receives how many matched before the cut.
    static std::vector<std::string> ListFolderFiles(const std::string& folder, std::string_view extension, int limit,
                                                    bool with_folders = false, std::size_t* matched = nullptr);

    // The output path of a conversion string: cut before the last (or the
    // first) `extension` found in a lower-cased copy, else at the end of the
    // path; trailing white space removed and ".vms" appended.
    static std::string OutputName(const std::string& conversion, std::string_view extension, std::size_t path_end,
                                  bool last = true);

    // Image folders: every ".dat" (else ".txt") text image of the selected
    // ".aif" file's folder, binned 2 x 2, or every ".sai" 16-bit image of
    // the folder (after asking when there are several), one image block
    // each. Nonzero when written; 0 also when the user declines.
    int ConvertAif(std::string& conversion);
    int ConvertSaiFolder(std::string& conversion);
    // Block `index` from file `index` of m_file_list: 1 when filled (an SAI
    // file of another kind leaves it as it was), 0 when the file cannot be
    // read or does not hold the image.
    int AddAifImageBlock(CVamasExp& header, std::vector<CVamasBlock>& blocks, int index, int rows, int columns);
    int AddSaiImageBlock(CVamasExp& header, std::vector<CVamasBlock>& blocks, int index);

    // ".ren": a Raman map text of (stage X, stage Y, shift, intensity)
    // rows, one block per stage position; true when written.
    bool ConvertRamanMap(std::string& conversion);
    // The map of a text held in memory into `blocks` (at most
    // kMaxMapSpectra); false when neither of its first two lines is a row.
    bool ReadRamanMap(std::string_view text, CVamasExp& header, std::vector<CVamasBlock>& blocks);
    static constexpr int kMaxMapSpectra = 16384;
    static constexpr int kMaxMapPoints = 64000;
    // ".xml": every Raman XML export of the selected file's folder, one
    // block per spectrum; nonzero when written.
    int ConvertRamanXml(std::string& conversion, int mode);
    // The spectra of file `index` of m_file_list appended to `blocks` (at
    // most kMaxBlocks): the code of its last spectrum, 0 on failure.
    int ReadRamanXmlFile(CVamasExp& header, std::vector<CVamasBlock>& blocks, int index, int mode);
    // The same over a text held in memory.
    int ReadRamanXmlText(std::string_view text, CVamasExp& header, std::vector<CVamasBlock>& blocks, int index);

    // ".agt": every AGT spectrum file of the selected file's folder, one
    // block each; ".stb": every STB region file, one block per region (at
    // most two per file on average). Nonzero when written.
    int ConvertAgt(std::string& conversion);
    int ConvertStb(std::string& conversion);
    // One AGT spectrum held in memory into `block` (1 read, 0 failed).
    int ReadAgtSpectrum(std::string_view text, CVamasExp& header, CVamasBlock& block);
    // The regions of one STB file held in memory appended to `blocks`,
    // file `index` of m_file_list naming them; 0 when the file fails.
    int ReadStbRegions(std::string_view text, int index, CVamasExp& header, std::vector<CVamasBlock>& blocks);

    // IGOR text waves: the parameter file `path` ("<stem>_allx" or
    // "<stem>_allx.dat") and its wave file ("<stem>", "<stem>.itx") as one
    // block per spectrum; on success the path names the output.
    int ConvertIgorText(std::string& path);
    // First pass over a parameter file: the spectra N (one value per
    // spectrum in the first section) and the sections S; 0 when the file is
    // not a parameter file or holds more than kMaxIgorSpectra spectra.
    static int ReadIgorParameterCounts(std::string_view text, int& spectra, int& sections);
    // Reads a set held in memory into `blocks`: kFileEnded when read,
    // kNoBlock for a set to skip silently (no parameter file, bad
    // "X SetScale/I x" lines, fewer than two points), kFailed for a section
    // or data section shorter than its counts.
    int ReadIgorSet(std::string_view parameters, std::string_view waves, CVamasExp& header,
                    std::vector<CVamasBlock>& blocks);

    // Why the last block reader failed, naming the line ("line 7: ...").
    const std::string& BlockFailure() const { return m_failure; }

    // The line delimiter of the text readers: chosen from the first line of
    // a file each time a reader opens one.
    char LineDelimiter() const { return m_line_delimiter; }
    static char ChooseLineDelimiter(std::string_view text);
    // Reads a whole file; false when it cannot be read.
    static bool ReadWholeFile(const std::string& path, std::string& text);

    // ===== Members =====
    std::vector<std::string> m_file_list;
    std::size_t m_files_matched = 0;  // files of the folder that matched before the cut
    bool m_blocks_full = false;  // a column file's block was left unread: no slot was free
    std::string m_source_label;
    double m_source_energy = 0.0;
    std::string m_abscissa_label;
    e_units m_abscissa_units = kUnitsEV;
    double m_dwell_time = 0.0;
    int m_number_of_scans = 0;
    int m_counts_per_second = 0;
    int m_technique = kTechniqueXPS;
    int m_dsims = 0;
    int m_reverse_abscissa = 0;
    std::string m_find_string;
    int m_skip_lines = 0;
    int m_header_lines = 0;
    double m_expand_factor = -1.0;
    int m_image_rows = -1;
    int m_image_columns = -1;
    double m_pass_energy = 1e37;
    double m_axis_start = 0.0;
    double m_axis_stop = 1.0;
    double m_axis_step = 1.0;
    int m_axis_points = 0;
    std::string m_header_texts[8] = {"Not Defined", "Not Defined", "Not Defined", "Not Defined", "Not Defined"};
    double m_sample_position_x = 0.0;
    double m_sample_position_y = 0.0;
    double m_field_of_view_x = 1.0;
    double m_field_of_view_y = 1.0;

private:
    enum class StackKind { kTif, kBmp, kMpi };
    int ConvertStack(std::string& conversion, StackKind kind);
    // Start values and options of the image-folder entries, and their header.
    void ReadImageFolderOptions(const std::string& conversion, bool aif, CVamasExp& header);
    // Start values and options of the AGT and STB entries, and their header.
    void ReadAgtOptions(const std::string& conversion, CVamasExp& header);
    // The files of the conversion string's folder with `extension` into
    // m_file_list; false (with the message when the folder has none) on failure.
    bool ListAgtFolder(const std::string& conversion, std::string_view extension);
    // Sets up an image block of `first` x `second` points named by `index`.
    static void SetUpFolderImageBlock(CVamasBlock& block, int index, int first, int second);
    // Whether `option` is given in the conversion string (first occurrence,
    // at position 1 or later); its value behind it. Moves the end of the path.
    bool GivenOption(const std::string& conversion, const char* option, std::string* value);
    // "-anode": the source its value names; false (nothing changed) for another word.
    bool ApplyAnode(const std::string& value);

    // Sets the fields every resampling reader gives the header and block.
    void SetUpResampledBlock(CVamasExp& header, CVamasBlock& block, int variables) const;
    // Bins the points onto an even grid from the smallest to the largest
    // abscissa (`bins` of them, at least the point count) and fills one
    // variable per value column; false for a grid of two bins or less.
    bool BinPoints(CVamasBlock& block, const std::vector<double>& xs, const std::vector<std::vector<double>>& columns,
                   double min, double max, int bins) const;
    // The factor every stored value is multiplied by.
    double ScaleFactor() const;
    // Reads up to and including the line holding the find text; false when
    // the text ends first.
    bool FindStart(CColumnStream& in) const;
    // Notes why a block reader fails at the line last read; kFailed.
    int Fail(const CColumnStream& in, const std::string& why);
    // Why a line of a two-column block is refused.
    static constexpr const char* kNotAPair = "it is not two numbers (separated by white space or a comma)";
    // Tells why file `index` of m_file_list failed the conversion of
    // `selected` (the reason in m_failure); 0.
    int TellFileFailure(const std::string& selected, int index) const;

    std::size_t m_path_end = 0;
    char m_line_delimiter = '\n';
    std::string m_failure;
    // The site line and stage position of the last Raman XML spectrum
    // that had properties, for the spectra after it that have none.
    std::string m_raman_site_line;
    std::string m_raman_position;
    // The point that ended the last "-dsims" run of the file, when pending.
    double m_carried_time = 0.0;
    double m_carried_count = 0.0;
    bool m_carried_pending = false;
    // The line at which a "-dsims" file's runs stopped short of its end (0: none),
    // and per file what that left out.
    int m_dsims_stop_line = 0;
    std::vector<std::pair<std::string, std::string>> m_dsims_notes;  // path, note

    qx::IReporter& m_reporter;  // tells and asks the person
};
