// The ToF-SIMS reader object: conversions of ToF spectra and event list
// files into VAMAS files, the list-file operations behind the spectrum
// view's ToF commands (region images, look-up-zone spectra, profiles,
// layer spectra), and the unit-mass split with its block store.
//
// Definitions by topic: TRIFTFileFrame.cpp (entries, output names, the
// accumulation buffer), TRIFTFileList.cpp (the list reader of IonToF
// ".grd", ToF SIMS ".lst" and ToF INI lists), TRIFTFileIni.cpp (the
// ".ini" settings), TRIFTFileText.cpp (ToF text spectra),
// TRIFTFileUnitMass.cpp (unit-mass split and block store), TRIFTFileSpc.cpp
// (SPC spectra and KGC sets), TRIFTFileXtp.cpp (SAI list directories),
// TRIFTFileSai.cpp (SAI list operations), TRIFTFileProfile.cpp
// (mass-calibrated profiles of a folder), TRIFTFileReport.cpp (profile
// reports of a folder), TRIFTFileFolders.cpp (folders converted and merged).
#pragma once

#include "platform/Reporter.h"
#include "vamas/VamasBlock.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

class CEventStream;
class CVamasExp;
class CVamasFile;
class CVendorText;

namespace sims {
struct ListFileFormat;
}

class CTRIFTFile {
public:
    explicit CTRIFTFile(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CTRIFTFile() = default;
    CTRIFTFile(const CTRIFTFile&) = delete;
    CTRIFTFile& operator=(const CTRIFTFile&) = delete;
    // Where it tells and asks the person.
    qx::IReporter& Reporter() const { return m_reporter; }

    static constexpr int kTimeBins = 2000000;
    static constexpr int kMaxStoreSlots = 9999;
    static constexpr std::size_t kMaxLine = 2047;

    // List-file tags: each is followed directly by the list file's path in
    // the experiment identifier of every file the list readers write.
    static constexpr const char* kLstTag = "ToF SIMS List File:";
    static constexpr const char* kXytTag = "ToF SIMS XYT File:";
    static constexpr const char* kGrdTag = "IonToF List File:";
    static constexpr const char* kIniTag = "ToF INI List File:";
    static constexpr const char* kSaiTag = "SAI List Dir:";

    // --- Single spectra (frame A: output = source path + ".vms") ---------
    // ".trf" time-bin text (mass text with the "trf format use mass bins"
    // setting); modes 0, 2, 3, 4 as in SplitIntoUnitMassBlocks.
    int ConvertTrf(const std::string& path, int mode, double sample_index);
    // Paired text declared as ToF data by the input filter: time bins
    // (flag nonzero) or uniform mass bins; on success `path` names the output.
    int ConvertSniffedText(std::string& path, int time_bin);

    // Readers over text in memory; nonzero when handed to the writer (or
    // split), 0 when the data are refused (the entry tells the reason) or
    // the writer fails ("Failed to write VAMAS file").
    int ReadTimeBinText(CVendorText& in, const std::string& output, int mode, double sample_index);
    int ReadMassText(CVendorText& in, const std::string& output, int mode);

    // ".pak", ".sur", ".lif" and ".prn" spectra (output: source + ".vms").
    int ConvertPak(const std::string& path);
    int ConvertSur(const std::string& path);
    int ConvertLif(const std::string& path);
    int ConvertPrn(const std::string& path);
    int ReadPak(const std::string& text, const std::string& output);
    int ReadSur(const std::string& bytes, const std::string& output);
    int ReadLif(const std::string& bytes, const std::string& output);
    int ReadPrn(const std::string& text, const std::string& output);

    // ".ion"/".ico" (mode 0) and ".amu" (mode 2) tables: channel, mass and
    // counts, or mass and intensity, after header lines naming the columns.
    int ConvertSpectrumTable(const std::string& path, int mode, double sample_index);
    int ReadSpectrumTable(const std::string& text, const std::string& output, int mode, double sample_index);

    // --- Unit-mass split and block store ---------------------------------
    // Cuts the first block (a calibrated time-bin spectrum) into one block
    // per nominal mass, rebinned to mass: mode 2 writes them, 3 writes and
    // stores them, 4 only stores them. 0 when refused or the write fails.
    int SplitIntoUnitMassBlocks(const std::string& output, const CVamasExp& header, int spectra,
                                std::vector<CVamasBlock>& blocks, int mode, double sample_index);
    int GrowBlockStore(int slots);
    int StoreBlock(const CVamasExp& header, const CVamasBlock& block);
    static int AddSpectrumInto(CVamasBlock& target, const CVamasBlock& source);
    void ResetBlockStore();
    int GetBlockStoreSize() const { return static_cast<int>(m_block_store.size()); }

    // --- IonToF list files (".grd", 20-byte records) ----------------------
    int ConvertGrd(std::string& path);
    int IonToFRegionsToImages(std::string& path, const CVamasExp& current, const CVamasBlock* source);
    int IonToFToLutSpectra(std::string& path);
    int IonToFToProfile(std::string& path, const CVamasBlock* source, int scans_per_layer);
    int IonToFToLayerSpectra(std::string& path, const CVamasBlock* source);

    // --- ToF SIMS list files (".lst": text header, 32-bit words) ----------
    int ConvertLst(std::string& path);
    int KoreRegionsToImages(std::string& path, const CVamasBlock* source);
    int KoreToLutSpectra(std::string& path);
    int KoreToProfile(std::string& path, const CVamasBlock* source, int cycles_per_layer, double etch_time);
    int KoreToLayerSpectra(std::string& path, const CVamasBlock* source);

    // --- ToF INI list files (".ini" settings beside a ".lst" of 24-bit
    // big-endian records) --------------------------------------------------
    int ConvertIni(std::string& path);
    int IniRegionsToImages(std::string& path, const CVamasBlock* source);
    int IniToLutSpectra(std::string& path);
    int IniToProfile(std::string& path, const CVamasBlock* source, int cycles_per_layer, double etch_time);
    int IniToLayerSpectra(std::string& path, const CVamasBlock* source);
    // Reads the settings lines of an ".ini" into the members below.
    void ReadIniSettings(CEventStream& in);

    // --- ToF SIMS XYT files (4656-byte header, N x N pixel records) -------
    int ConvertXyt(std::string& path);
    // Images of the regions' mass windows; with `use_calibration` the ions'
    // masses come from the file's "_mass_calibrated.vms" when it reads.
    int XytRegionsToImages(std::string& path, const CVamasBlock* source, bool use_calibration);
    int XytToLutSpectra(std::string& path);

    // --- SAI list directories ("Depth<n>/Image<m>.xtspc") -------------------
    // The directory of the chosen ".xtp" file summed into one spectrum;
    // `path` becomes path + ".vms". 0 (with a message) when nothing is written.
    int ConvertXtp(std::string& path);
    // The image files of the directory `folder` (empty: the current folder),
    // depth folders by depth number, images by image number, as real-case
    // paths relative to it; `folder` becomes the directory's absolute path
    // (empty without depth folders). `highest` gets the largest image number.
    int FindSaiListFiles(std::vector<std::string>& list, std::string& folder, int& highest, int& depths);
    // Adds the events of one ".xtspc" file to the accumulation buffer.
    void SumXtspcFile(const std::string& path, int& pixels);
    int WriteSaiSumSpectrum(const std::vector<std::string>& list, const std::string& output, const std::string& folder,
                            int highest, int depths);
    // Every event of one ".xtspc" file: pixel entry, time bin, count. A file
    // that cannot be opened or has a bad pixel count gives none; a read error
    // tells "File : Input format error" after the events before it.
    using XtspcEventSink = std::function<void(std::size_t pixel, std::int32_t bin, double count)>;
    static void ReadXtspcEvents(qx::IReporter& reporter, const std::string& path, int& pixels,
                               const XtspcEventSink& add);
    // The list operations on the directory `folder` (the text after the
    // tag): region images, LUT spectra, profiles and layer spectra. The
    // output goes into that directory, named from the source block's
    // identifier without separators; `folder` becomes its path. 0 otherwise,
    // after the directory's name and what the block lacks are told.
    int SaiRegionsToImages(std::string& folder, const CVamasExp& current, const CVamasBlock* source);
    int SaiToLutSpectra(std::string& folder, const CVamasBlock* source);
    int SaiToProfile(std::string& folder, const CVamasBlock* source);
    int SaiToLayerSpectra(std::string& folder, const CVamasBlock* source);

    // ToF ".dat" spectra (list-file mode of the dispatcher): stem + ".vms".
    int ConvertDat(std::string& path);
    int ReadDatSpectrum(CEventStream& in, const std::string& output);

    // --- SPC spectra (output: stem + "_SPC.vms", left in `path`) ---------
    // Galactic SPC maps and single spectra fail silently (the dispatcher
    // tries the next reader); the ToF time-spectrum entry, tried last,
    // reports its failure.
    int ConvertSpcMap(std::string& path);
    int ConvertSpcSpectrum(std::string& path);
    int ConvertSpcTimeSpectrum(std::string& path);
    int ReadSpcMap(const unsigned char* data, std::size_t size, const std::string& output);
    int ReadSpcSpectrum(const unsigned char* data, std::size_t size, const std::string& output);
    int ReadSpcTimeSpectrum(const unsigned char* data, std::size_t size, const std::string& output);

    // --- KGC sets: every ".SPC" file of the ".kgc" file's folder, one block
    // per file (data set, date stamp); output: path cut at ".kgc" + ".vms" --
    int ConvertKgc(std::string& path);
    // One SPC time spectrum into blocks[index] (the header is not used);
    // 0, after a message, when the file cannot be opened or read.
    int LoadSpcBlock(const std::string& path, CVamasExp& header, std::vector<CVamasBlock>& blocks, int index);
    int ReadSpcBlock(const unsigned char* data, std::size_t size, std::vector<CVamasBlock>& blocks, int index);

    // --- Profiles from a folder of spectra -------------------------------
    // Every ".SPC" (or ".xyt") file of the chosen file's folder is given the
    // source block's formula-named regions, mass-calibrated from them, its
    // peaks found above `threshold` and written as file + ".vms"; the peak
    // areas become one profile block per peak name over the file index.
    // `path` becomes the profile file on success (1).
    int ProfileFromFiles(std::string& path, const CVamasBlock* source, double threshold);
    // With `profile` 0 only the mass-calibrated copies (file +
    // "_mass_calibrated.vms") are written; 1 after the folder.
    int ProfileFromXytFiles(std::string& path, const CVamasBlock* source, double threshold, int profile);
    // The sum spectrum of one ".xyt" file into blocks[index]; the header's
    // identifier names the file. `path` becomes stem + ".vms" (not written).
    int LoadXytBlock(std::string& path, CVamasExp& header, std::vector<CVamasBlock>& blocks, int index);
    int ReadXytBlock(CEventStream& in, CVamasExp& header, std::vector<CVamasBlock>& blocks, int index,
                     const std::string& path);

    // --- Profile reports from a folder of unit-mass spectra ---------------
    // The source file's peak model propagated to and refitted on each file
    // of the chosen file's folder (spectrum tables ".txt", else ".ion";
    // ".trf" spectra; ".vms" files other than ".sum.vms", refitted in place
    // once all are fitted), or each ".vms" file's own components with the
    // first file as reference. One profile block per component (counts,
    // mass, goodness of fit over the file index) and the reports chosen
    // path + "_report.tab", "_header.tab", "_intensity.tab", "_norm.tab".
    // `path` becomes the profile file on success (nonzero).
    int ProfileReportFromFiles(std::string& path, CVamasFile* source);
    int ProfileReportFromTrfFiles(std::string& path, CVamasFile* source);
    int ProfileReportFromRefittedFiles(std::string& path, CVamasFile* source);
    int ProfileReportFromComponents(std::string& path);

    // --- Folder conversions merged into a new document -------------------
    // Takes a merged file as a new document saved at `path`; false when no
    // document can be had (the file is then dropped).
    using MergedDocumentHost = std::function<bool(std::unique_ptr<CVamasFile> file, const std::string& path)>;
    // LUT spectra of every ".xyt" file of the chosen file's folder, or the
    // images of the source block's regions (mass-calibrated copies used
    // where present), merged into the document chosen path + ".vms".
    int ConvertFolderToLutSpectra(std::string& path, const MergedDocumentHost& host);
    int ConvertFolderToImage(std::string& path, const CVamasBlock* source, const MergedDocumentHost& host);
    // Every ".xyt" (sum spectra), ".txt" or else ".ion" (spectrum tables in
    // `mode`), or ".trf" file of the folder converted beside itself and the
    // outputs merged into the document chosen path + "_spectra.vms". 0 when
    // refused at the prompt or a file failed ("Conversion failed for %d
    // files."), 1 otherwise (also for nothing to merge).
    int ConvertMergeXytFolder(std::string& path, const MergedDocumentHost& host);
    int ConvertMergeIonFolder(std::string& path, int mode, const MergedDocumentHost& host);
    int ConvertMergeTrfFolder(std::string& path, int mode, const MergedDocumentHost& host);
    // The folder's spectrum tables split by nominal mass and summed in the
    // block store, written to path + ".vms" (left in `path`); the files that
    // failed are listed in path + ".log".
    int ConvertMergeFolderLogged(std::string& path);

    // --- List-file helpers -----------------------------------------------
    // The number of look-up entries of the application's image zone map,
    // which the false-colour display fills (largest entry + 1; 0 for none or
    // for a map of no size).
    static int CountLutEntries();
    // The first tag found in `identifier` (profile operations skip the XYT
    // tag) and the list path after the identifier's first colon; false
    // when the identifier holds no tag.
    static bool FindListFile(const std::string& identifier, bool profile_operation, std::string& tag,
                             std::string& list_path);
    // `path` cut before the last '.' of its file name, followed by `suffix`
    // (the suffix appended when the name has no '.' after its first
    // character).
    static std::string ReplaceExtension(const std::string& path, const std::string& suffix);
    // The spectrum length: index + 1 of the last positive element of the
    // accumulation buffer above element 0; 0 when there is none.
    int CountTimeBins() const;

    // The wide time-bin block: "Wide", SIMS, "Time Bin" from 0 in steps of 1.
    static void InitWideBlock(CVamasBlock& block);

    // Accumulation buffer of the list readers: up to kTimeBins doubles, as
    // many as the highest bin counted needs.
    const std::vector<double>& GetCountsBuffer() const { return m_counts_buffer; }
    // The time bins the list readers count, at most kTimeBins (the default);
    // a fuzz harness bounds them by its input's size. This thread only.
    static void SetTimeBinLimit(int limit);
    static int GetTimeBinLimit();

private:
    using EventReader = std::function<int(CEventStream&, const std::string& output)>;
    // Frame A: source opened in memory, output = source + ".vms".
    int RunTextEntry(const std::string& path,
                     const std::function<int(const std::string& text, const std::string& output)>& reader);
    // Frame B for list files: output = stem + suffix, left in `path` on success.
    // A refusal is told of `input` (the file chosen, when it is not the list).
    int RunListEntry(std::string& path, const char* suffix, const EventReader& reader, const std::string& input = {});
    int RunSpcEntry(std::string& path, bool report,
                    int (CTRIFTFile::*reader)(const unsigned char*, std::size_t, const std::string&));
    // Empties the accumulation buffer.
    bool ResetCountsBuffer();
    // Adds `weight` to time bin `bin` (below kTimeBins), growing the buffer to reach it.
    void AddCount(std::size_t bin, double weight)
    {
        if (bin >= static_cast<std::size_t>(GetTimeBinLimit()))
            return;
        if (bin >= m_counts_buffer.size())
            GrowCountsBuffer(bin);
        m_counts_buffer[bin] += weight;
    }
    void GrowCountsBuffer(std::size_t bin);

    // The list reader (TRIFTFileList.cpp): every operation of every list
    // format, driven by the format's row.
    struct ListHead;
    // Frame B, after the ".ini" beside the list for INI lists.
    int RunListOperation(const sims::ListFileFormat& format, std::string& path, const char* suffix,
                         const EventReader& reader);
    int ListRegionsToImages(const sims::ListFileFormat& format, std::string& path, const CVamasExp* current,
                            const CVamasBlock* source);
    int ListToLutSpectra(const sims::ListFileFormat& format, std::string& path);
    int ListToProfile(const sims::ListFileFormat& format, std::string& path, const CVamasBlock* source,
                      int per_layer);
    int ListToLayerSpectra(const sims::ListFileFormat& format, std::string& path, const CVamasBlock* source);
    // What precedes the records: the raster and the settings' fields (units
    // and comment, given to every block) of an INI list, the text header of
    // a Kore list (its comment lines given to every block); false when the
    // header ends before its data.
    bool ReadListHead(const sims::ListFileFormat& format, CEventStream& in, ListHead& head,
                      std::vector<CVamasBlock>& blocks);
    // Sums the time bins of the ions and goes back: the number of time bins,
    // -1 when the buffer or the seek fails. The head gets the largest
    // positions.
    int ListFirstPass(const sims::ListFileFormat& format, CEventStream& in, ListHead& head);
    // The image side of a list without positions; 0, refused with the
    // reason, when its settings or header name no raster it can walk.
    int RasterSide(const sims::ListFileFormat& format, const ListHead& head);
    int ReadListSumSpectrum(const sims::ListFileFormat& format, CEventStream& in, const std::string& output,
                            const std::string& list);
    // `current` (the sum spectrum's header) gives the map of lists with positions.
    int ReadListRegionImages(const sims::ListFileFormat& format, CEventStream& in, const std::string& output,
                             const std::string& list, const CVamasBlock& source, const CVamasExp* current);
    int ReadListLutSpectra(const sims::ListFileFormat& format, CEventStream& in, const std::string& output,
                           const std::string& list);
    int ReadListProfile(const sims::ListFileFormat& format, CEventStream& in, const std::string& output,
                        const std::string& list, const CVamasBlock& source, int per_layer);
    int ReadListLayerSpectra(const sims::ListFileFormat& format, CEventStream& in, const std::string& output,
                             const std::string& list, const CVamasBlock& source);
    int ReadXytSpectrum(CEventStream& in, const std::string& output, const std::string& input);
    // Sums one file's ions into the accumulation buffer and gives the block
    // the spectrum (no points when no time bin above 0 counts); 0 when the
    // buffer or the block's data cannot be had.
    int SumXytFile(CEventStream& in, CVamasBlock& block);
    // The folder's files (`extension`, or spectrum tables when null), each
    // run through `convert` (path in, output out; index in the sorted list),
    // then merged into a new document at path + `suffix`.
    int ConvertFolderFiles(std::string& path, const char* extension, bool confirm, const char* suffix,
                           const std::function<int(std::string&, int)>& convert, const MergedDocumentHost& host);
    int MergeIntoDocument(const std::vector<std::string>& outputs, std::string& path, const char* suffix,
                          const MergedDocumentHost& host);
    // The four profile reports: 0 tables, 1 ".trf", 2 refitted, 3 components.
    int ProfileReport(std::string& path, CVamasFile* source_file, int member);
    // The mass-calibrated profile runs over the folder's ".SPC" or ".xyt" files.
    int ProfileFromSeries(std::string& path, const CVamasBlock* source, double threshold, bool xyt, bool profile);
    int ReadXytRegionImages(CEventStream& in, const std::string& output, const std::string& input,
                            const CVamasBlock& source, bool use_calibration);
    int ReadXytLutSpectra(CEventStream& in, const std::string& output, const std::string& input);
    // Reads the ".ini" beside the list, then frame B.
    int RunIniOperation(std::string& path, const char* suffix, const EventReader& reader);

    // What was wrong with the data a reader refused ("line 3: ..."), told by
    // the entry after the file's name; empty when the write failed.
    int Refuse(std::string why)
    {
        m_refusal = std::move(why);
        return 0;
    }

    std::vector<double> m_counts_buffer;
    std::string m_refusal;
    // What a text reader could not convert of a file it wrote all the same.
    std::vector<std::string> m_notes;

public:
    // The block store: slot k sums the stored unit-mass blocks of nominal
    // mass k; a slot counts only when its fill flag is set.
    std::vector<CVamasBlock> m_block_store;
    std::vector<int> m_block_store_filled;
    std::string m_block_store_sample_id;
    // ToF INI list settings (read from the ".ini").
    int m_raster_code = -1;
    int m_cycles_per_point = -1;
    int m_frames = -1;
    int m_number_of_cycles = -1;
    int m_cycle_period_us = 1;
    std::string m_comment;
    int m_dead_time_bins = 80;

private:
    qx::IReporter& m_reporter;  // tells and asks the person
};
