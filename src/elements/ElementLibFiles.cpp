// Own library files: loading formats 0, 1 and 2, saving format 2 with the
// sensitivity factors as stored or corrected.
#include "settings/QuantSettings.h"
#include "elements/ElementLib.h"
#include "elements/LibTableFrame.h"
#include "elements/LibraryCache.h"
#include "platform/AtomicFileWriter.h"
#include "platform/StringUtil.h"
#include "platform/UnwatchedReporter.h"

#include <exception>
#include <filesystem>

namespace {

// Sets the application's angular mode for one save and restores it after.
class CAngularModeScope {
public:
    // With null settings the scope does nothing at either end. Otherwise both flags are read
    // before they are overwritten, so the destructor puts back exactly what was there, also when
    // the save leaves by an early return.
    CAngularModeScope(bool correct, bool table) : m_app(GetQuantSettings())
    {
        if (!m_app)
            return;
        m_correct = m_app->m_correct_angular_distribution;
        m_table = m_app->m_rsf_source_angle_54_44;
        m_app->m_correct_angular_distribution = correct;
        m_app->m_rsf_source_angle_54_44 = table;
    }
    ~CAngularModeScope()
    {
        if (!m_app)
            return;
        m_app->m_correct_angular_distribution = m_correct;
        m_app->m_rsf_source_angle_54_44 = m_table;
    }
    CAngularModeScope(const CAngularModeScope&) = delete;
    CAngularModeScope& operator=(const CAngularModeScope&) = delete;

private:
    CQuantSettings* m_app;
    bool m_correct = false;
    bool m_table = false;
};

}  // namespace

// Blank lines before the number are skipped. When the first line with content has no integer at
// its start, the throw comes before the assignment, so m_file_format keeps its earlier value.
void CElementLib::ReadFormatNumber(CLibLineReader& reader)
{
    std::string line;
    do {
        line = reader.ReadRequiredLine();
    } while (qx::TrimView(line).empty());
    int format = 0;
    if (!qx::ParseIntPrefix(line, format))
        throw CLibInputError("format number expected");
    m_file_format = format;
}

// The format number picks one reader through a member pointer, and AppendEntries then runs that
// reader for the rest of the table. Any number other than 0, 1 or 2 returns 0 before an entry is
// read, but m_file_format already holds that number by then.
int CElementLib::LoadLibrary(const std::string& path)
{
    return ellib::LoadTable(path, GetReporter(), [this](CLibLineReader& reader) {
        ReadFormatNumber(reader);
        int (CElLibEntry::*read_entry)(CLibLineReader&) = nullptr;
        switch (m_file_format) {
        case 0:
            read_entry = &CElLibEntry::ReadFormat0;
            break;
        case 1:
            read_entry = &CElLibEntry::ReadFormat1;
            break;
        case 2:
            read_entry = &CElLibEntry::ReadFormat2;
            break;
        default:
            return 0;
        }
        ellib::AppendEntries(reader, m_entries, [read_entry](CElLibEntry& entry, CLibLineReader& r) {
            return (entry.*read_entry)(r) == 1;
        });
        return 1;
    });
}

// The cache stores and returns the whole of m_entries. It is therefore used while the list is
// still empty; with entries present, a Store would file the earlier ones under this path too, so
// the plain load is taken instead.
int CElementLib::LoadLibraryCached(const std::string& path)
{
    if (!m_entries.empty())
        return LoadLibrary(path);
    // Stamped before the read: a file changed while it is read is not kept
    // as what it has become.
    const qx::CFileStamp stamp = qx::CFileStamp::Of(path);
    if (CLibraryCache::Load(path, stamp, m_file_format, m_entries))
        return 1;
    const int result = LoadLibrary(path);
    // A failed load is not stored, so the next call reads the file again.
    if (result == 1)
        CLibraryCache::Store(path, stamp, m_file_format, m_entries);
    return result;
}

void CElementLib::WriteEntries(std::string& out, bool apply_angle, double angle, int mode) const
{
    const CVamasBlock* block = GetActiveBlock();
    for (const CElLibEntry& entry : m_entries)
        entry.WriteTabLine(out, apply_angle, angle, mode, block);
}

// The complete text is built in memory, then written, then committed. A failure at one of these
// steps gives a warning and 0, and m_modified stays set, so the library still counts as unsaved.
int CElementLib::WriteLibraryFile(const std::string& path, bool apply_angle, double angle, int mode)
{
    qx::CAtomicFileWriter writer(path);
    // A folder of that name can never become the file.
    std::error_code folder_error;
    // The error_code overload does not throw, and a path that does not exist yet gives false, so a
    // new file goes on to writer.Open().
    if (std::filesystem::is_directory(path, folder_error) || !writer.Open()) {
        GetReporter().Warn(ellib::kOpenForWriteError);
        return 0;
    }
    try {
        // The leading 2 is the number LoadLibrary dispatches on, so it must match the layout
        // WriteTabLine produces, which ReadFormat2 reads back.
        std::string text = "2\r\n";
        WriteEntries(text, apply_angle, angle, mode);
        writer.Write(text);
    } catch (const std::exception&) {
        GetReporter().Warn(ellib::kStandardLibraryError);
        return 0;
    } catch (...) {
        GetReporter().Warn(ellib::kUnknownError);
        return 0;
    }
    if (!writer.Commit()) {
        GetReporter().Warn(ellib::kInputFormatError);
        return 0;
    }
    m_modified = 0;
    return 1;
}

qx::IReporter& CElementLib::GetReporter() const
{
    static qx::CUnwatchedReporter unwatched;
    return m_reporter != nullptr ? *m_reporter : unwatched;
}

int CElementLib::SaveLibrary(const std::string& path)
{
    return WriteLibraryFile(path, false, 0.0, 0);
}

int CElementLib::SaveWithAngularCorrection(const std::string& path, double angle, int mode)
{
    // The scope must be a named local: an unnamed temporary would restore the flags before
    // WriteLibraryFile runs. An angle of zero or less, or NaN, fails the comparison and writes
    // with apply_angle false.
    const CAngularModeScope scope(true, false);
    return WriteLibraryFile(path, angle > 0.0, angle, mode);
}

int CElementLib::SaveRemovingAngularCorrection(const std::string& path, double angle, int mode)
{
    // These flags are the exact opposite of those in SaveWithAngularCorrection; the rest of the
    // two calls is the same.
    const CAngularModeScope scope(false, true);
    return WriteLibraryFile(path, angle > 0.0, angle, mode);
}
