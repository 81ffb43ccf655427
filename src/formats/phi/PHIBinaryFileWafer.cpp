// Wafer-site export: every sub-folder of the chosen file's folder holds one
// MultiPak spectrum file per measured site; the files are converted and
// summarised as comma-separated tables of binding energy and intensity.
// Every path is joined to the chosen folder from names the listing gives,
// and linked entries are not followed, so nothing is written outside it.
#include "formats/phi/PHIBinaryFile.h"

#include "app/ApplicationLinks.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FolderListing.h"
#include "platform/StringUtil.h"
#include "processing/ReadVamasFile.h"
#include "settings/Settings.h"
#include "vamas/ConversionOutputs.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <memory>

namespace {

// Both caps count the entries that pass the filter in SortedNames, in the order the listing gives
// them and before the sort. Once a cap is reached, the rest of the listing is not looked at.
constexpr std::size_t kMaxFolders = 5000;
constexpr std::size_t kMaxFiles = 4000;

// Ten significant digits, where the plain %lg of the stage position keeps six: 1186.123456 stays
// whole here and would become 1186.12 there.
std::string Number(double value)
{
    return qx::Format("%.10lg", value);
}

// An empty folder gives the bare name, because a leading "/" would turn a relative name into one
// that starts at the root.
std::string Join(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

// Both separators count, whatever the platform. A path that ends in a separator gives an empty
// name.
std::string FileName(const std::string& path)
{
    const std::size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

// The path of `path` from the chosen folder: its sub-folder and name.
std::string FromChosenFolder(const std::string& path)
{
    const std::size_t sep = path.find_last_of("/\\");
    // A separator at position 0 has to stop here: sep - 1 would wrap round to the largest size_t,
    // and the second search would cover the whole path again. Otherwise the last two parts remain,
    // so "/data/lot7/site1/a.csv" gives "site1/a.csv".
    if (sep == std::string::npos || sep == 0)
        return path;
    const std::size_t folder = path.find_last_of("/\\", sep - 1);
    return folder == std::string::npos ? path : path.substr(folder + 1);
}

// The converted file's name without its ".vms".
std::string Stem(const std::string& path)
{
    const std::size_t vms = path.find(".vms");
    return FileName(vms == std::string::npos ? path : path.substr(0, vms));
}

// Writes a table whole; the reason of a failure goes to `error`.
bool WriteTable(const std::string& path, const std::string& text, std::string& error)
{
    // The error is set on failure and left alone on success, so the reason of one failed table
    // outlives later tables that succeed. ConvertOpDirectory depends on this when it checks
    // m_table_error after its loop.
    qx::CAtomicFileWriter writer(path);
    if (writer.Open()) {
        writer.Write(text);
        if (writer.Commit())
            return true;
    }
    error = writer.GetError().empty() ? "cannot write " + path : writer.GetError();
    return false;
}

// The stage position and acquisition name kept in the experiment comment.
struct CSiteInfo {
    std::string stage;
    std::string acquisition;
};

// Reads both texts from the comment lines by their prefix. A text whose line is absent or does not
// parse stays empty, and when a prefix occurs more than once the last usable line wins.
CSiteInfo SiteInfo(const CVamasFile& file)
{
    std::vector<std::string> lines;
    file.GetExperiment().GetCommentLines(lines);
    CSiteInfo info;
    for (const std::string& line : lines) {
        double x = 0.0, y = 0.0;
        // Both numbers must be read or the line is ignored. "StagePosition: 1.5 -2 0 0 0" gives
        // "1.5,-2"; the tables put this text in quotes because its comma would otherwise start a
        // new column.
        if (line.rfind("StagePosition:", 0) == 0 && qx::Scan(line.c_str(), "StagePosition: %lg %lg ", &x, &y) == 2)
            info.stage = qx::Format("%lg,%lg", x, y);
        const std::size_t slash = line.find_last_of('\\');
        // The name is taken only from a path with a backslash, and its last extension is dropped:
        // "AcqFilename: C:\data\A12.spe" gives "A12". Without a backslash the acquisition stays
        // empty, and ExportSiteTable then uses its site argument.
        if (line.rfind("AcqFilename:", 0) == 0 && slash != std::string::npos) {
            std::string tail = line.substr(slash + 1);
            const std::size_t dot = tail.rfind('.');
            if (dot != std::string::npos)
                tail.erase(dot);
            info.acquisition = tail;
        }
    }
    return info;
}

// Binding energies and intensities (counts per second) of a block; false
// without values or dwell time.
bool SiteValues(const CVamasBlock& block, std::vector<double>& energies, std::vector<double>& intensities)
{
    int n = 0;
    const double* values = nullptr;
    double dwell = 0.0;
    // The lower limit on the dwell time keeps the division below from running into zero. On a
    // false return both vectors keep their earlier contents, so callers must not read them as this
    // block's values.
    if (!block.GetOrdinateArray(0, n, values) || !block.GetTotalDwellTime(dwell) || dwell < 1e-200)
        return false;
    double start = 0.0, step = 0.0;
    int count = 0;
    // Only start and step are used from this call. The number of points comes from the ordinate
    // array, so that energies and intensities have equal lengths.
    block.GetAbscissa(start, step, count, 1);
    double source = 0.0;
    block.GetSourceEnergy(source);
    energies.resize(static_cast<std::size_t>(n));
    intensities.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The abscissa is subtracted from the source energy to get the binding energy. With a
        // source of 1486.6, a start of 1186.6 and a step of 0.1, the first point lies at 300 and
        // the second at 299.9, so a rising abscissa gives falling binding energies.
        energies[static_cast<std::size_t>(i)] = source - (start + i * step);
        intensities[static_cast<std::size_t>(i)] = values[i] / dwell;
    }
    return true;
}

// With the blank a label reads "C 1s", as in the site and merged tables. Without it the label
// reads "C1s", which ExportFolderTable uses both as the printed name and as the key that matches
// blocks across files. The blank is added even when the transition is empty.
std::string Label(const CVamasBlock& block, bool blank)
{
    std::string species, transition;
    block.GetSpeciesLabel(species);
    block.GetTransitionLabel(transition);
    return species + (blank ? " " : "") + transition;
}

// Trimming matters for labels built with a blank: species "XRF" with an empty transition arrives
// as "XRF ". The whole text must match, so a label with anything more than that is not skipped.
bool IsXrf(const std::string& text)
{
    return qx::ToLower(qx::Trim(text)) == "xrf";
}

// Lists either the sub-folders or the spectrum files of a folder, as names without their path. The
// callers join them to the folder again.
std::vector<std::string> SortedNames(const std::string& folder, bool directories)
{
    std::vector<std::string> names;
    for (const qx::CFolderEntry& entry : qx::ListFolder(folder)) {
        if (entry.hidden || entry.symlink || entry.directory != directories)
            continue;
        // A name with ".vms" anywhere after its first character is refused even if it ends in
        // ".spe"; the ending itself is compared without regard to case.
        if (!directories && (entry.name.find(".vms", 1) != std::string::npos || !qx::EndsWithNoCase(entry.name, ".spe")))
            continue;
        names.push_back(entry.name);
        if (names.size() == (directories ? kMaxFolders : kMaxFiles))
            break;
    }
    // Sorting makes the order of sites, and with it the order of table columns, independent of the
    // order in which the file system lists them. The comparison is by character code, so "site10"
    // comes before "site2".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// The vector owns its files through raw pointers, so they are deleted here before the entries go.
// Each entry is set to null first, and calling this on an empty vector does nothing.
void CPHIBinaryFile::ClearVamasFiles()
{
    for (CVamasFile*& file : m_vamas_files) {
        delete file;
        file = nullptr;
    }
    m_vamas_files.clear();
}

// Converts the spectra of one sub-folder and appends the outputs to m_converted_files, which the
// caller must have cleared. True means only that the folder holds candidate files: a file that
// does not convert is skipped, so the list can still be empty, and ConvertOpDirectory tests both.
bool CPHIBinaryFile::ConvertSpeFolder(const std::string& folder)
{
    const std::vector<std::string> names = SortedNames(folder, false);
    if (names.empty())
        return false;
    for (const std::string& name : names) {
        // A local copy, since after a successful conversion the code below treats path as the name
        // of the output and no longer as that of the spectrum.
        std::string path = Join(folder, name);
        if (ConvertMultiPak(path) != 1)
            continue;
        // Inside a conversion an unrelated VAMAS file of the output's name is
        // kept and the text goes beside it: the tables read what was written.
        if (const CConversionOutputs* outputs = CConversionOutputs::Active())
            path = outputs->Actual(path);
        m_converted_files.push_back(path);
    }
    return true;
}

// Reads one converted file back and writes its blocks below each other in a table beside it. A
// file that cannot be read gives false without setting m_table_error, so the export as a whole
// passes over it; only a failed write leaves a reason.
bool CPHIBinaryFile::ExportSiteTable(const std::string& converted, const std::string& site)
{
    CVamasFile file;
    file.SetReporter(m_reporter, GetAppAngleQuestion());
    if (!ReadVamasFile(file, converted, nullptr, GetAppProgressOwner(), m_help_path))
        return false;
    // Only the last extension is replaced, so "site1/a.vms" gives "site1/a.csv".
    const std::size_t dot = converted.rfind('.');
    const std::string table = (dot == std::string::npos ? converted : converted.substr(0, dot)) + ".csv";
    const CSiteInfo info = SiteInfo(file);
    std::string text = "Filename: " + FromChosenFolder(table) + ",\r\n\r\n";
    text += ",Site#," + (info.acquisition.empty() ? site : info.acquisition) + ",,\r\n";
    text += ",Positon[mm],\"" + info.stage + "\",\r\n";
    text += "Species,BE[eV],int[cps],\r\n";
    std::vector<double> energies, intensities;
    for (int b = 0; b < file.GetNumberOfBlocks(); ++b) {
        const CVamasBlock& block = *file.GetBlock(b);
        const std::string name = Label(block, true);
        if (IsXrf(name))
            continue;
        // The table ends here, keeping what it holds.
        if (!SiteValues(block, energies, intensities)) {
            WriteTable(table, text, m_table_error);
            return false;
        }
        for (std::size_t i = 0; i < energies.size(); ++i)
            text += name + "," + Number(energies[i]) + "," + Number(intensities[i]) + ",\r\n";
        text += "\r\n";
    }
    return WriteTable(table, text, m_table_error);
}

// Sets the files of one sub-folder side by side, two columns for each file, and matches their
// blocks by label. It works on m_converted_files as left by ConvertSpeFolder and keeps the read
// files in m_vamas_files, index for index, so that column k belongs to the same file in the
// headings and in the values. The folder argument serves only for the heading.
bool CPHIBinaryFile::ExportFolderTable(const std::string& folder, const std::string& table_path, std::string* section)
{
    ClearVamasFiles();
    for (const std::string& converted : m_converted_files) {
        // The unique_ptr holds the file until it has been read, so the early return below frees
        // it. Files already handed to m_vamas_files stay there until the next ClearVamasFiles.
        auto file = std::make_unique<CVamasFile>();
        file->SetReporter(m_reporter, GetAppAngleQuestion());
        if (!ReadVamasFile(*file, converted, nullptr, GetAppProgressOwner(), m_help_path))
            return false;
        m_vamas_files.push_back(file.release());
    }
    std::vector<std::string> names;
    std::vector<int> counts;
    for (const CVamasFile* file : m_vamas_files) {
        for (int b = 0; b < file->GetNumberOfBlocks(); ++b) {
            const CVamasBlock& block = *file->GetBlock(b);
            std::string species;
            block.GetSpeciesLabel(species);
            if (IsXrf(species))
                continue;
            const std::string name = Label(block, false);
            const auto at = std::find(names.begin(), names.end(), name);
            const int points = block.GetPointsPerOrdinate();
            // Names keep the order in which they are first met, and each has the largest number of
            // points found in any file. With 201 points in one file and 181 in another, the name
            // gets 201 lines, and the second file's last 20 cells are blank.
            if (at == names.end()) {
                names.push_back(name);
                counts.push_back(points);
            } else {
                int& count = counts[static_cast<std::size_t>(at - names.begin())];
                count = std::max(count, points);
            }
        }
    }
    if (names.empty())
        return false;
    std::vector<CSiteInfo> infos;
    for (const CVamasFile* file : m_vamas_files)
        infos.push_back(SiteInfo(*file));
    std::string text = "Filename: " + FileName(folder) + ".csv,\r\n\r\n";
    text += ",Site#,";
    for (const std::string& converted : m_converted_files)
        text += Stem(converted) + ",,";
    text += "\r\n,";
    for (const CSiteInfo& info : infos)
        text += "Positon[mm],\"" + info.stage + "\",";
    text += "\r\nSpecies,";
    for (std::size_t k = 0; k < infos.size(); ++k)
        text += "BE[eV],int[cps],";
    text += "\r\n";
    std::vector<std::vector<double>> energies(m_vamas_files.size()), intensities(m_vamas_files.size());
    // Tells whether file k has a block of the current name. The energies and intensities of an
    // earlier name stay in their vectors, so without this flag a file that lacks the name would
    // show old values.
    std::vector<bool> present(m_vamas_files.size(), false);
    // A missing value still yields its two commas; dropping them would shift the cells of all
    // later files into the wrong columns.
    const auto cell = [&](std::size_t k, int i) {
        return present[k] && static_cast<std::size_t>(i) < energies[k].size()
                   ? Number(energies[k][static_cast<std::size_t>(i)]) + "," +
                         Number(intensities[k][static_cast<std::size_t>(i)]) + ","
                   : std::string(",,");
    };
    // A table that cannot go on ends where it stands, keeping what it holds:
    // a file with two blocks of one name, or a block without values or
    // dwell time, stops it at that file's cell of the name's first line.
    bool complete = true;
    for (std::size_t n = 0; n < names.size() && complete; ++n) {
        std::fill(present.begin(), present.end(), false);
        for (std::size_t k = 0; k < m_vamas_files.size() && complete; ++k) {
            const CVamasFile& file = *m_vamas_files[k];
            int found = 0;
            for (int b = 0; b < file.GetNumberOfBlocks(); ++b) {
                const CVamasBlock& block = *file.GetBlock(b);
                if (Label(block, false) != names[n])
                    continue;
                // The broken line gets the name and the first point of each file before k, then
                // nothing more. The flag ends both outer loops, since the break leaves only the
                // loop over blocks.
                if (++found > 1 || !SiteValues(block, energies[k], intensities[k])) {
                    text += names[n] + ",";
                    for (std::size_t j = 0; j < k; ++j)
                        text += cell(j, 0);
                    complete = false;
                    break;
                }
                present[k] = true;
            }
        }
        if (!complete)
            break;
        for (int i = 0; i < counts[n]; ++i) {
            text += names[n] + ",";
            for (std::size_t k = 0; k < m_vamas_files.size(); ++k)
                text += cell(k, i);
            text += "\r\n";
        }
        text += "\r\n";
    }
    // With a section the text goes to the caller and table_path is not used; an incomplete table
    // is handed over as well, and only the return value tells the difference.
    if (section != nullptr) {
        *section += text;
        return complete;
    }
    return WriteTable(table_path, text, m_table_error) && complete;
}

// Stricter than ExportFolderTable: the sites must agree in the number of regions and, region by
// region, in name, points, energies and source, because blocks are matched by position and not by
// label. Everything is checked and collected before any text is built, so a misfit at a late site
// leaves no partial table.
bool CPHIBinaryFile::ExportMergedSiteTable(const std::string& folder, const std::string& table_path)
{
    struct CRegion {
        std::string name;
        int count = 0;
        double start = 0.0, step = 0.0, source = 0.0;
    };
    std::vector<CRegion> regions;
    std::vector<CSiteInfo> sites;
    // Per site and region: the values in counts per second.
    std::vector<std::vector<std::vector<double>>> values;
    for (std::size_t k = 0; k < m_converted_files.size(); ++k) {
        const std::string& converted = m_converted_files[k];
        // Why the sites of the folder cannot share one table.
        const auto fail = [&](const std::string& why) {
            m_table_error = FileName(folder) + "/" + FileName(converted) + ": " + why;
            return false;
        };
        CVamasFile file;
        file.SetReporter(m_reporter, GetAppAngleQuestion());
        if (!ReadVamasFile(file, converted, nullptr, GetAppProgressOwner(), m_help_path))
            return fail("it cannot be read as a VAMAS file");
        // The region names have to be built before they are counted. Fewer names than blocks means
        // that several blocks share a region, and position j would no longer stand for one region.
        file.BuildSpectralRegionList();
        const int blocks = file.GetNumberOfBlocks();
        const int names = static_cast<int>(file.GetExperiment().GetSpectralRegionNames().size());
        if (names != blocks)
            return fail("its " + std::to_string(blocks) + " blocks have " + std::to_string(names) +
                        " region names; each region must be one block");
        if (k > 0 && blocks != static_cast<int>(regions.size()))
            return fail("it has " + std::to_string(blocks) + " regions, the first site " +
                        std::to_string(regions.size()));
        std::vector<std::vector<double>> site_values;
        for (int j = 0; j < blocks; ++j) {
            const CVamasBlock& block = *file.GetBlock(j);
            CRegion region;
            region.name = Label(block, true);
            region.count = block.GetPointsPerOrdinate();
            int count = 0;
            block.GetAbscissa(region.start, region.step, count, 1);
            block.GetSourceEnergy(region.source);
            if (k == 0) {
                regions.push_back(region);
            } else {
                const CRegion& first = regions[static_cast<std::size_t>(j)];
                // The energies are compared exactly, without tolerance. The first site sets the
                // pattern, and its regions supply the energies printed for every site.
                if (region.name != first.name || region.count != first.count || region.start != first.start ||
                    region.step != first.step || region.source != first.source)
                    return fail("its region " + std::to_string(j + 1) + " (" + region.name +
                                ") differs from that of the first site in its name, points, energies or source");
            }
            std::vector<double> energies, intensities;
            // The length check lets the loop that writes the table index each site's values up to
            // region.count without a further test. For the first site it compares the block's
            // stated number of points with the array it really returns.
            if (!SiteValues(block, energies, intensities) ||
                static_cast<int>(intensities.size()) != regions[static_cast<std::size_t>(j)].count)
                return fail("its region " + std::to_string(j + 1) + " (" + region.name +
                            ") has no values or no dwell time");
            // Stored for XRF regions too, although the table leaves them out, so that index j
            // stays the same in regions and in each site's values.
            site_values.push_back(std::move(intensities));
        }
        CSiteInfo info = SiteInfo(file);
        info.stage += "|" + info.acquisition;
        sites.push_back(info);
        values.push_back(std::move(site_values));
    }
    if (sites.empty() || regions.empty())
        return false;
    std::string text = "Filename: " + FileName(folder) + ".csv,\r\n\r\n";
    for (std::size_t j = 0; j < regions.size(); ++j) {
        const CRegion& region = regions[j];
        if (IsXrf(region.name))
            continue;
        if (j == 0) {
            text += ",Site#,";
            for (const std::string& converted : m_converted_files)
                text += Stem(converted) + ",,";
            text += "\r\n,";
            // The stage text consists of formatted numbers and a comma, so the first "|" is the
            // separator added above, and what stands before it is the position.
            for (const CSiteInfo& site : sites)
                text += "Positon[mm],\"" + site.stage.substr(0, site.stage.find('|')) + "\",";
            text += "\r\nSpecies,";
            for (std::size_t k = 0; k < sites.size(); ++k)
                text += "BE[eV],int[cps],";
            text += "\r\n";
        }
        for (int i = 0; i < region.count; ++i) {
            text += region.name + "," ;
            for (std::size_t k = 0; k < sites.size(); ++k)
                text += Number(region.source - (region.start + i * region.step)) + "," +
                        Number(values[k][j][static_cast<std::size_t>(i)]) + ",";
            text += "\r\n";
        }
        text += "\r\n";
    }
    return WriteTable(table_path, text, m_table_error);
}

// Runs the export for the sub-folders beside the chosen file. Mode 1 writes a table for each
// converted file, mode 2 one for each sub-folder, mode 3 a single table with a section for each
// sub-folder, and mode 4 a merged table for each sub-folder whose sites must match. Modes 1 to 3
// go on after a sub-folder that yields nothing, while mode 4 stops at the first one that fails.
bool CPHIBinaryFile::ConvertOpDirectory(const std::string& path, int mode)
{
    m_converted_files.clear();
    m_table_error.clear();
    if (GetSettings() == nullptr || mode < 1 || mode > 4)
        return false;
    // The path must hold a dot and a separator that is not its first character; only the part
    // before the last separator is used from here on.
    const std::size_t sep = path.find_last_of("/\\");
    if (path.find('.') == std::string::npos || sep == std::string::npos || sep == 0)
        return false;
    const std::string parent = path.substr(0, sep);
    const std::vector<std::string> folders = SortedNames(parent, true);

    std::string combined;
    std::string combined_path;
    if (mode == 3) {
        const std::string name = folders.empty() ? std::string("all_file.csv") : FileName(parent) + ".csv";
        combined_path = Join(parent, name);
        combined = "Filename: " + name + "\r\n\r\n";
        // The combined table must be creatable before any work is done.
        qx::CAtomicFileWriter probe(combined_path);
        if (!probe.Open()) {
            if (CConversionOutputs* outputs = CConversionOutputs::Active())
                outputs->SetReason(probe.GetError().empty() ? "cannot write " + combined_path : probe.GetError());
            return false;
        }
        probe.Discard();
    }
    for (const std::string& name : folders) {
        // The list must hold the current sub-folder's files only, since the export methods take it
        // as their list of columns.
        m_converted_files.clear();
        const std::string folder = Join(parent, name);
        const bool any = ConvertSpeFolder(folder);
        const std::string table = Join(parent, name + ".csv");
        switch (mode) {
        case 1:
            // The result is not needed here: a failed write is remembered in m_table_error, and
            // the remaining files still get their tables.
            for (const std::string& converted : m_converted_files)
                ExportSiteTable(converted, m_converted_files.empty() ? name : Stem(m_converted_files.front()));
            break;
        case 2:
            if (!m_converted_files.empty())
                ExportFolderTable(name, table, nullptr);
            break;
        case 3:
            if (!m_converted_files.empty()) {
                std::string section;
                ExportFolderTable(name, table, &section);
                combined += section;
            }
            break;
        case 4:
            // ExportMergedSiteTable puts its own reason in m_table_error, so the text for an empty
            // sub-folder is set only when that method will not be called.
            if (!any || m_converted_files.empty())
                m_table_error = "the sub-folder " + name + " holds no MultiPak spectrum (\".spe\") file that converts";
            if (!any || m_converted_files.empty() || !ExportMergedSiteTable(name, table)) {
                if (CConversionOutputs* outputs = CConversionOutputs::Active())
                    outputs->SetReason(m_table_error);
                return false;
            }
            break;
        }
    }
    // Written even when no sub-folder gave a section; the table then holds just its heading line.
    if (mode == 3)
        WriteTable(combined_path, combined, m_table_error);
    // Sub-folders and files without usable spectra are passed over, but a
    // table that could not be written is a failed export, with its reason.
    if (!m_table_error.empty()) {
        if (CConversionOutputs* outputs = CConversionOutputs::Active())
            outputs->SetReason(m_table_error);
        return false;
    }
    return true;
}
