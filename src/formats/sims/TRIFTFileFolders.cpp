// Folder conversions: every spectrum file of one kind in a folder converted
// and merged into a new document (XYT LUT spectra and region images, XYT
// sum spectra, spectrum tables, ".trf" spectra), and the sum of a folder's
// spectrum tables by nominal mass with a log of the files that failed.
#include "app/AppLibraries.h"
#include "formats/sims/SeriesFolder.h"
#include "formats/sims/TRIFTFile.h"

#include "app/ApplicationLinks.h"
#include "dataops/MergeVamasFiles.h"
#include "convert/ConvertPaths.h"
#include "platform/AtomicFileWriter.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

namespace {

// Gives the count alone; ConvertMergeFolderLogged also writes the names to its log.
void ReportFailedConversions(qx::IReporter& reporter, int failed)
{
    reporter.Warn(qx::Format("Conversion failed for %d files.", failed));
}

// A converter that writes source + ".vms": the entry becomes that path.
template <class F>
auto WrittenBeside(F convert)
{
    // The suffix is added to the whole name, "a.txt" becoming "a.txt.vms", and only after a
    // success. The converter is copied into the returned function, but what it captured by
    // reference still belongs to the caller, so the result must not outlive that call.
    return [convert](std::string& file, int index) {
        if (!convert(file, index))
            return 0;
        file += ".vms";
        return 1;
    };
}

}  // namespace

// Returns 1 with path unchanged when the merge yields no document, and 0 when there is no host or
// the host declines. Once the host has accepted the document, path becomes the name it was given
// under, so a caller must compare path to tell the two successes apart.
int CTRIFTFile::MergeIntoDocument(const std::vector<std::string>& outputs, std::string& path, const char* suffix,
                                  const MergedDocumentHost& host)
{
    CMergeVamasFiles merge(GetAppProgressOwner(), GetAppHelpPath(), GetAppElementLibraries());
    merge.SetReporter(m_reporter, GetAppAngleQuestion());
    std::unique_ptr<CVamasFile> merged = merge.MergeByOriginalIndex(outputs, true);
    if (!merged)
        return 1;
    if (!host)
        return 0;
    const std::string output = path + suffix;
    // The document is handed over here and must not be used afterwards, whatever the host answers.
    if (!host(std::move(merged), output))
        return 0;
    path = output;
    return 1;
}

// Lists the folder, converts file by file, then merges the written files. The path is handed on to
// MergeIntoDocument, which alone may change it. A null extension selects the spectrum tables
// instead of files with one extension. An empty folder counts as success and leaves path as it
// was.
int CTRIFTFile::ConvertFolderFiles(std::string& path, const char* extension, bool confirm, const char* suffix,
                                   const std::function<int(std::string&, int)>& convert,
                                   const MergedDocumentHost& host)
{
    std::vector<sims::SeriesFile> files;
    const bool listed = extension != nullptr ? sims::ListSeriesFiles(path, extension, sims::kMaxSeriesFiles, files)
                                             : sims::ListSpectrumTables(path, files);
    if (!listed)
        return 0;
    if (confirm && !sims::ConfirmSeries(m_reporter, files.size()))
        return 0;
    if (files.empty())
        return 1;
    std::vector<std::string> outputs;
    int failed = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The converter gets a copy and rewrites it to the name of the file it wrote, so outputs
        // collects results while the listed source names stay intact.
        std::string output = files[i].path;
        if (convert(output, static_cast<int>(i)))
            outputs.push_back(output);
        else
            ++failed;
    }
    // One failure prevents the merge, but the loop has run to its end by then: with 10 files and 1
    // failure, the other 9 have been converted and the result is still 0.
    if (failed > 0) {
        ReportFailedConversions(m_reporter, failed);
        return 0;
    }
    return MergeIntoDocument(outputs, path, suffix, host);
}

int CTRIFTFile::ConvertFolderToLutSpectra(std::string& path, const MergedDocumentHost& host)
{
    return ConvertFolderFiles(path, ".xyt", false, ".vms",
                              [this](std::string& file, int) { return XytToLutSpectra(file); }, host);
}

int CTRIFTFile::ConvertFolderToImage(std::string& path, const CVamasBlock* source, const MergedDocumentHost& host)
{
    // Capturing by reference works because the conversions run before ConvertFolderFiles returns.
    return ConvertFolderFiles(path, ".xyt", false, ".vms",
                              [&](std::string& file, int) { return XytRegionsToImages(file, source, true); }, host);
}

int CTRIFTFile::ConvertMergeXytFolder(std::string& path, const MergedDocumentHost& host)
{
    return ConvertFolderFiles(path, ".xyt", false, "_spectra.vms",
                              [this](std::string& file, int) { return ConvertXyt(file); }, host);
}

int CTRIFTFile::ConvertMergeIonFolder(std::string& path, int mode, const MergedDocumentHost& host)
{
    // The file's position in the listing goes along as the third argument, counted from 0 and
    // including files that failed.
    return ConvertFolderFiles(path, nullptr, true, "_spectra.vms", WrittenBeside([&](const std::string& file, int index) {
                                  return ConvertSpectrumTable(file, mode, index);
                              }),
                              host);
}

int CTRIFTFile::ConvertMergeTrfFolder(std::string& path, int mode, const MergedDocumentHost& host)
{
    return ConvertFolderFiles(path, ".trf", true, "_spectra.vms", WrittenBeside([&](const std::string& file, int index) {
                                  return ConvertTrf(file, mode, index);
                              }),
                              host);
}

// Unlike ConvertFolderFiles, this goes on when some files fail: they are logged and the sum is
// written from the filled slots of m_block_store.
int CTRIFTFile::ConvertMergeFolderLogged(std::string& path)
{
    std::vector<sims::SeriesFile> files;
    if (!sims::ListSpectrumTables(path, files))
        return 0;
    // Set before the first conversion, and a sample identifier that is already there is kept.
    if (!files.empty() && m_block_store_sample_id.empty()) {
        const std::string folder = qx::FolderPart(files.front().path);
        const std::size_t separator = qx::LastSeparator(folder);
        // The cut starts at the separator itself, so the separator stays in the identifier.
        m_block_store_sample_id = separator == std::string::npos ? folder : folder.substr(separator);
    }
    if (!sims::ConfirmSeries(m_reporter, files.size()))
        return 0;
    if (files.empty())
        return 1;
    // ".txt" files are named in the log without their folder.
    const bool tables = qx::EndsWithNoCase(files.front().path, ".txt");
    std::vector<std::string> failed;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Mode 3 is fixed here. The log entry is the name with ".vms" added, not the source name.
        if (!ConvertSpectrumTable(files[i].path, 3, static_cast<double>(i)))
            failed.push_back((tables ? qx::FileNamePart(files[i].path) : files[i].path) + ".vms");
    }
    if (!failed.empty()) {
        ReportFailedConversions(m_reporter, static_cast<int>(failed.size()));
        qx::CAtomicFileWriter log(path + ".log");
        if (!log.Open())
            return 0;
        log.Write("Log of Files that Failed during Conversion\n==========================================\n\n");
        for (const std::string& entry : failed)
            log.Write(entry + "\n");
        // Commit comes first in the test, so the log is kept even when every file failed. With 2
        // of 5 failing the sum goes on; with 5 of 5 only the log remains.
        if (!log.Commit() || failed.size() == files.size())
            return 0;
    }
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    // Empty slots are skipped and the blocks numbered without gaps: filled slots 1, 12 and 14
    // become blocks 0, 1 and 2.
    for (std::size_t slot = 0; slot < m_block_store.size(); ++slot) {
        if (!m_block_store_filled[slot])
            continue;
        blocks.emplace_back();
        // The new block is already in the vector, hence size - 1 as its index.
        blocks.back().CopyFrom(m_block_store[slot], header, static_cast<int>(blocks.size()) - 1, 0, 0, 0);
    }
    if (blocks.empty())
        return 0;
    // Changed before the write so that both the writer and the warning below use the output name.
    path += ".vms";
    if (CVamasExp::WriteFile(path, header, static_cast<int>(blocks.size()), blocks, -1) != 0)
        return 1;
    // The command opens only a written sum: say why there is none.
    m_reporter.Warn(qx::FileNamePart(path) + ": the summed file cannot be written");
    return 0;
}
