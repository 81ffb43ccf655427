/*
 * Opens a library file, runs the caller's read on it and turns what that read throws into one
 * warning and the result 0.
 */
#include "elements/LibTableFrame.h"

#include "platform/Reporter.h"
#include "platform/StringUtil.h"

#include <exception>
#include <new>

namespace ellib {

int LoadTable(const std::string& path, qx::IReporter& reporter, const std::function<int(CLibLineReader&)>& read)
{
    if (path.empty())
        return 0;
    CLibLineReader reader;
    if (!reader.Open(path))
        return 0;
    // CLibInputError is itself a std::exception, so its handler must stand first or its own
    // message would be lost.
    try {
        return read(reader);
    } catch (const CLibInputError&) {
        reporter.Warn(kInputFormatError);
    } catch (const std::exception&) {
        reporter.Warn(kStandardLibraryError);
    } catch (...) {
        reporter.Warn(kUnknownError);
    }
    return 0;
}

std::vector<std::string> Words(const std::string& line)
{
    return qx::Split(line, " \t", false);
}

}  // namespace ellib
