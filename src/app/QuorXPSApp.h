// The application object: program-wide settings and state that
// every subsystem reads through GetQuorXPSApp(), the names derived from the
// install root, and the parameter-file readers. Start-up,
// frames, templates and pictures come with the application shell.
#pragma once

#include "app/AppLibraries.h"
#include "app/ApplicationShell.h"
#include "app/DisplayDefaultsTarget.h"
#include "app/AppOpenBrowsers.h"
#include "elements/ElementLib.h"
#include "elements/IsotopeMassTable.h"
#include "platform/Colour.h"
#include "platform/ImageBuffer.h"
#include "platform/Reporter.h"
#include "settings/Settings.h"
#include "vamas/DefaultAngleQuestion.h"
#include "vamas/FileSelection.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CVamasBlock;
class CVamasExp;
class CVamasFile;

class CQuorXPSApp : public CSettings {
public:
    // Constructing the object makes it the application of this process, and
    // its settings the installed ones, until it is destroyed (the previous
    // ones, if any, are current again then). Every member takes its default;
    // nothing is read from disk.
    CQuorXPSApp();
    virtual ~CQuorXPSApp();
    CQuorXPSApp(const CQuorXPSApp&) = delete;
    CQuorXPSApp& operator=(const CQuorXPSApp&) = delete;

    // The file data line shapes read when parsed without a file of their
    // own: the shell sets it to the document it opened last.
    void SetCurrentFilePath(const std::string& path);
    const std::string& GetCurrentFilePath() const { return m_current_file_path; }

    // --- Names derived from the install root ----------------------------
    // On Linux there is no help file beside the program: the root is a path
    // that stands for it, "<dir>/QuorXPS.hlp", from which the settings
    // directory ("<dir>/QuorXPS.DEF") and the library names derive exactly
    // as they derive from the help path there. Names needing the ".hlp"
    // test are empty when the root does not end in ".hlp" (any case).
    void SetHelpPath(const std::string& path) { m_help_path = path; }
    // Sets the root from a data directory: "<dir>/QuorXPS.hlp".
    void SetInstallDirectory(const std::string& directory);
    const std::string& GetHelpPath() const { return m_help_path; }
    bool HasSettingsDirectory() const;
    std::string GetSettingsDirectory() const;
    std::string GetParameterFilePath() const;
    std::string GetSlideShowFolder() const;
    std::string GetElementLibraryName() const;
    std::string GetCrossSectionLibraryName() const;
    std::string GetQuantLibraryName() const;
    std::string GetScratchFileName() const;
    std::string GetAltDisplayDirectory() const;

    // --- Parameter file ------------------------------------
    // Pass A: server port and help switch.
    bool ReadStartupParameters();
    // Pass B: its resets, then the keys of table B.
    bool ReadParameterFile();
    // Pass C: its resets, then the keys of table C; CQuorXPSApp::
    // ReadDisplayDefaults calls it in mode 2 after the
    // display-default files.
    bool ReadDisplayParameters();
    // The passes over text already read (one line per entry, as the file
    // gives them); the file readers above feed them. Used by tests.
    void ApplyStartupParameterLines(const std::vector<std::string>& lines);
    void ApplyParameterFileLines(const std::vector<std::string>& lines);
    void ApplyDisplayParameterLines(const std::vector<std::string>& lines);
    // Reads a parameter file: lines up to LF (a trailing CR dropped), at
    // most 4095 characters; a longer line ends the reading there, and its
    // number goes to `cut_at_line` (0 when the file was read to its end).
    // Empty when the file cannot be opened.
    static std::vector<std::string> ReadParameterLines(const std::string& path, std::size_t* cut_at_line = nullptr);

    // --- Element libraries and isotope masses (QuorXPSAppLibraries.cpp) ----
    CElementLib* GetElementLibrary() { return &m_element_library; }
    CElementLib* GetCrossSectionLibrary() { return &m_cross_section_library; }
    CElementLib* GetQuantLibrary() { return &m_quant_library; }
    CElementLib* GetExactMassLibrary() { return &m_exact_mass_library; }
    // The mass of a formula over the isotope table; 0 for a bad formula,
    // told "Error in Formula : " and the formula through `report_to` where given.
    double GetFormulaMass(const std::string& formula, qx::IReporter* report_to);

    // Clears pending floating-point exception flags and gives back the
    // exception traps in force when the object was made (printer drivers
    // may change them); no other bit of the environment is touched.
    static void RestoreFPControl();

    // Library file types of the main library, by number.
    enum LibraryFileType {
        kLibQuorXPS = 0, kLibPlinex = 1, kLibSSIType1 = 2, kLibSSIType2 = 3, kLibPZR = 4, kLibSimpleTable = 5,
        kLibRBDTable = 6, kLibVGScofield = 7, kLibVGWagner = 8, kLibJEOLAES = 9, kLibThermo = 10,
        kLibUlvacPHI = 11, kLibJEOLXPS = 12
    };
    // Empties the main library and loads the file as its type says; the
    // result of the (first) read, 0 for an unknown type (library untouched).
    // A vendor table's converter tells the person through `reporter`.
    int LoadElementLibrary(const std::string& path, int type, qx::IReporter& reporter);
    // The same, appending to the entries present.
    int MergeElementLibrary(const std::string& path, int type, qx::IReporter& reporter);
    // Empty the companion library and load an own library file into it; 1
    // when the file was read.
    int LoadScofieldLibrary(const std::string& path);
    int LoadQuantLibrary(const std::string& path);
    // Writes the main library with RSFs corrected for the angle (degrees)
    // and mode, or with the correction removed; 1 when written.
    [[nodiscard]] int SaveCorrectedElementLibrary(const std::string& path, double angle, int mode, int remove);
    // Loads the main install library again (type 0); TRUE.
    bool ReloadElementLibrary();
    // Start-up: the main, cross-section and quantification install libraries,
    // each when its name can be built; a missing file leaves that one empty.
    void LoadInstallLibraries();
    // Who the four libraries tell what fails in their reads and writes.
    void SetLibraryReporter(qx::IReporter& reporter);
    // Vendor libraries (SSI types 1 and 2, Plinex) are converted into an own
    // library file before they are loaded; the vendor-format readers install
    // the converter. It writes `output` and returns 1 on success.
    using LibraryConverter = int (*)(int type, const std::string& path, const std::string& output,
                                     qx::IReporter& reporter);
    static void SetLibraryConverter(LibraryConverter converter);

    // --- Display-default files (QuorXPSAppDisplayDefaults.cpp) -----------
    // The view layer serves the default tile display's part (DisplayDefaultsTarget.h).
    using IDisplayDefaultsTarget = ::IDisplayDefaultsTarget;
    static void SetDisplayDefaultsTarget(IDisplayDefaultsTarget* target);
    // Mode 0: the settings folder; 1: the alternative display folder; 2: the
    // settings folder, then the parameter file's third pass, CurrentDir.txt
    // and PrintFootNote.txt.
    void ReadDisplayDefaults(int mode);
    // Writes the chosen groups into the settings folder or the alternative
    // one; 0 when the user declines to write over the other set, else 1.
    // The question and a failure are told through `reporter`; without one
    // nobody is asked and nothing is told.
    int WriteDisplayDefaults(bool colours, bool settings, bool fonts, bool page_formats, bool alternative,
                             qx::IReporter* reporter = nullptr);
    // The installed data folder and the user's copy (set at start-up): a
    // write into the installed folder goes into the user's copy instead.
    std::string m_installed_data_directory;
    std::string m_user_data_directory;

    // --- Copying selected blocks (QuorXPSAppCopyBlocks.cpp) -----------------
    using SelectedBlocks = CFileSelection;
    // Appends copies of the selected blocks of the sources whose scan mode
    // is the target's after the target's blocks: the processed data alone,
    // or the unprocessed data with the source's processing, regions,
    // components and annotations; with `increment_exp_variable` each source
    // gets label values above the ones before (then ranked); with
    // `numbered` the copy sequence number is advanced and appended to the
    // transitions. "Copy failed due to mismatch in VAMAS file information"
    // and 0 when no source fits (told through `reporter`); a copy that fails
    // leaves the target as it was.
    int CopyBlocksToFile(CVamasFile* target, const std::vector<SelectedBlocks>& sources, bool processed_only,
                         bool increment_exp_variable, bool numbered, qx::IReporter& reporter);
    // The same into a new, empty file, which takes the experiment and scan
    // mode, the angle and the comment of the first source with a selection;
    // "Copy failed: Please select regular VAMAS blocks only" and 0 when
    // nothing fits.
    int CopyBlocksToNewDocument(CVamasFile* target, const std::vector<SelectedBlocks>& sources, bool processed_only,
                                bool increment_exp_variable, qx::IReporter& reporter);

    // --- Operations on all open files (QuorXPSAppAllFiles*.cpp) ------------
    // The open documents' browsers, answered by the shell; not owned. Without
    // them every operation does nothing and returns 0 or null.
    void SetOpenBrowsers(IOpenBrowsers* browsers) { m_open_browsers = browsers; }
    IOpenBrowsers* GetOpenBrowsers() const { return m_open_browsers; }
    // The first browser (documents in opening order) with a selection: its
    // document index (-1 when none), its current file, the block of its
    // first selected index (null when out of range).
    int FindDocumentWithSelection() const;
    CVamasFile* FindFileWithSelection() const;
    CVamasBlock* FindFirstSelectedBlock() const;
    // Selected blocks summed over all browsers with a file.
    int CountSelectedBlocks() const;
    // The titles of the documents with a current file in which no browser
    // has a block selected, in document order: what the reports over all
    // files leave out.
    std::vector<std::string> DocumentsWithoutSelection() const;
    // The selected blocks of `sources` that can be copied into `target`:
    // experiment modes both curve-like (MAP, NORM, SDP) or the same of MAPSV
    // and SDPSV, and the same scan mode; a target of mode 8 is compared as if
    // it had the first source's modes. 0 at the first incompatible source.
    static int CountCompatibleSelectedBlocks(const std::vector<SelectedBlocks>& sources, const CVamasFile* target);
    int ClearSelectionAllFiles(bool reset_anchor);
    // Match modes 0-4 add the blocks matching `reference` (every block
    // without one) to each selection; 5 keeps the selections. Display mode 2
    // then overlays each selection in one tile, any other non-zero one shows
    // it one block per tile.
    int SelectBlocksAllFiles(const CVamasBlock* reference, int display_mode, int match_mode);
    // Documents marked `mark` are marked "Done" and all their blocks selected.
    int SelectAllBlocksOfMarkedDocuments(const std::string& mark);
    // Transition 2 presses the key in every browser, anything else releases it.
    int BroadcastKeyState(int virtual_key, int transition);
    int NextExpVarAllFiles();
    // Sums of the selected spectra of every browser by sample identifier,
    // by column (`by_column`) or by row (QuorXPSAppSums.cpp): one new file per
    // browser with a result, each opened as a new document titled with its
    // path. False without a VAMAS document template.
    bool SumSampleIdAllFiles(bool by_column);
    // Every browser takes the selection colours, its spectrum view the
    // default tile display with one block per tile; then the documents' views
    // are updated.
    int ApplyDisplayDefaultsAllFiles();
    // Copies one property of the source's regions or components to every
    // selected block of every file (codes of the copy dialog: 2 component
    // names, 3 region names, 4 region RSFs, 5 component tags, 6 component
    // RSFs, 7 region tags, 9 SIMS RSFs, 10 SIMS RSFs when matched, 11 sputter
    // rates, 14 component colour indices, 15 reverse the smallest component
    // area, 16 region limits, 17 region average widths). Per-item codes need
    // as many items in the target as in the source. The number of blocks that
    // took the property.
    int CopyItemPropertyToSelection(const CVamasBlock* source, int code);
    // Runs an expression over one document's file into `target`, the running
    // block number shared by the documents of one call; true on success. The
    // spectrum calculator installs it.
    using DocumentExpressionEvaluator = std::function<bool(CVamasFile* file, const std::string& expression,
                                                           CVamasFile* target, int& next_block)>;
    static void SetDocumentExpressionEvaluator(DocumentExpressionEvaluator evaluator);
    // For every browser with a spectrum view, an active block and a
    // selection: action 8 lists the document titles ("No File" for an empty
    // one), 13 evaluates the expression ("OK" or "ERROR" each).
    void EvaluateExpressionAllFiles(int action, CVamasFile* target, const std::string& expression,
                                    std::vector<std::string>& results);

    // --- Propagation and calibration across files (QuorXPSAppPropagation.cpp)
    // Propagation options, in the order of the Browser Operations dialog.
    enum PropagateOption {
        kPropagateProcessing, kPropagateRegions, kPropagateComponents, kPropagateRegionErrors,
        kPropagateComponentErrors, kPropagateAnnotation, kPropagateMatch, kPropagateAutoFit, kPropagateOptions
    };
    // Propagation of the source's processing, regions, components and
    // annotations (as the options say) to every selected block of every open
    // file, with refits and error bars, in three steps for a worker: the
    // targets listed on the interface thread, each propagated on the worker,
    // then the documents of the first `done` targets marked modified on the
    // interface thread.
    struct PropagationTarget {
        int document = -1;
        CVamasFile* file = nullptr;
        CVamasBlock* block = nullptr;
    };
    std::vector<PropagationTarget> CollectPropagationTargets() const;
    void PropagateToTarget(CVamasBlock* source, const std::array<int, kPropagateOptions>& options,
                           const PropagationTarget& target) const;
    void MarkPropagatedDocuments(const std::vector<PropagationTarget>& targets, int done);
    // Every spectrum view of every open file rescales its tiles.
    void RescaleAllSpectrumViews();
    // Energy calibration of the selected blocks of every file from the block
    // of each browser's active tile: action 8 lists the targets (block and
    // file labels), 0 applies a range calibration (the peak between `start`
    // and `end`), 1 a first-component calibration. `calibration` is the
    // calibration page's text ("Calib M = .. A = .." and its flags).
    void CalibrateAllFilesBySelection(int action, const std::string& calibration, double start, double end,
                                      std::vector<std::string>& file_labels, std::vector<std::string>& block_labels);
    // The same per browser row: each tile's lead block calibrates the
    // selected blocks of its own row.
    void CalibrateAllFilesByRow(int action, const std::string& calibration, double start, double end,
                                std::vector<std::string>& file_labels, std::vector<std::string>& block_labels);

    // --- All-windows operations (QuorXPSAppAllWindows.cpp) ------------------
    // Lays out every spectrum view with the tile-format file `path` (chosen
    // by the "Load Tile Format File for ALL files" command); 0 for an empty
    // path or without the VAMAS template.
    int LoadTileFormatAllFiles(const std::string& path);
    // After "Close ALL UNMODIFIED and MODIFIED (No Save) files?", asked
    // through `reporter`, closes every open document without saving.
    void CloseAllFiles(qx::IReporter& reporter);
    // Whether the all-files operations have open windows to act on.
    bool HasAllFilesTarget() const;
    // The region areas of every block of every open file; 0 without the
    // VAMAS template.
    int RecalculateRegionAreasAllFiles();

    // --- Reference spectrum -------------------------------------------------
    CVamasBlock* GetReferenceBlock() const { return m_reference_block.get(); }
    // Replaces the reference spectrum (the calculator's operand, "vb-1") by
    // a copy of `block` with its calibration shift applied, keeping the scan
    // mode of `header`; false (the old one kept) when the copy fails.
    bool SetReferenceBlock(const CVamasBlock& block, const CVamasExp& header);
    int GetReferenceScanMode() const { return m_reference_scan_mode; }
    // The footnote under printed pages and pictures: the template and, unless
    // file names are off, the last four parts of `file`'s path. `file` may be
    // null. Also stored in `out`.
    std::string GetPrintFootnote(std::string& out, const CVamasFile* file) const;

    // --- Settings-folder pictures (QuorXPSAppPictures.cpp) --------------
    // Without a settings folder these do nothing and return true.
    bool LoadLogoBitmap();
    bool LoadMessageBitmaps();
    // The slide show's pictures: "*.bmp" of the slide-show folder, sorted,
    // at most 2000.
    bool BuildSlideShowList();
    // Moves the slide index by `step` (clamped) and loads that slide; false
    // with no slides or when a forward step passed the last one.
    bool StepSlideShow(int step);

    // --- Documents and windows, answered by the shell -----------------------
    // Not owned; null while the program has no windows.
    void SetShell(IApplicationShell* shell) { m_shell = shell; }
    IApplicationShell* GetShell() const { return m_shell; }
    qx::CDocument* OpenVamasDocument(const std::string& path)
    {
        return m_shell && !path.empty() ? m_shell->OpenVamasDocument(path) : nullptr;
    }
    qx::CDocument* NewVamasDocument() { return m_shell ? m_shell->NewVamasDocument() : nullptr; }
    // See IApplicationShell::ConvertFile; nothing is converted without a shell.
    [[nodiscard]] qx::CFileResult ConvertFile(std::string& path)
    {
        return m_shell && !path.empty() ? m_shell->ConvertFile(path) : qx::CFileResult{};
    }
    // The open file whose path is m_current_file_path (case-sensitive).
    CVamasFile* FindCurrentVamasFile() const { return m_shell ? m_shell->FindOpenVamasFile(m_current_file_path) : nullptr; }
    // The scratch VAMAS file: "<root>_tempfile", empty without a settings root.
    std::string GetTempFilePath() const { return GetScratchFileName(); }
    const void* GetProgressOwner() const { return m_shell ? m_shell->ProgressOwner() : nullptr; }

    // Owned objects and texts.
    CIsotopeMassTable m_isotope_mass_table;
    // Asked by the reads of each open command, rearmed by the command.
    CDefaultAngleQuestion m_angle_question;
    CElementLib m_element_library;
    CElementLib m_cross_section_library;
    CElementLib m_quant_library;
    CElementLib m_exact_mass_library;
    std::unique_ptr<CVamasBlock> m_reference_block;
    int m_reference_scan_mode = 0;
    // Pictures of the settings folder (QuorXPSAppPictures.cpp), null when
    // their file is missing or unreadable: the logo printed on every page
    // and its pixel copy, the picture behind the browser's rows, and the
    // picture (or current slide) of a document without a file.
    std::unique_ptr<qx::CImageBuffer> m_logo_bitmap;
    int m_logo_width = 0;
    int m_logo_height = 0;
    std::vector<qx::COLORREF> m_logo_pixels;
    std::unique_ptr<qx::CImageBuffer> m_message_bitmap;
    std::unique_ptr<qx::CImageBuffer> m_tile_message_bitmap;
    std::vector<std::string> m_slide_show_files;
    int m_slide_show_index = -1;
    std::string m_current_file_path;

    // Command server and help.
    int m_server_port = -1;
    bool m_html_help_enabled = true;

    // State flags.
    bool m_browser_background_picture = false;
    bool m_server_opening_file = false;
    bool m_alt_display_loaded = false;

private:
    int ReadIntoElementLibrary(const std::string& path, int type, qx::IReporter& reporter);

    std::string m_help_path;
    CQuorXPSApp* m_previous_app = nullptr;
    CSettingsInstall m_settings_install{this};
    IApplicationShell* m_shell = nullptr;
    IOpenBrowsers* m_open_browsers = nullptr;
};

// The application object, or null when none exists (callers then do nothing).
CQuorXPSApp* GetQuorXPSApp();
