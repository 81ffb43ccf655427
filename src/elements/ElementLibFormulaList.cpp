// Conversion of a list of chemical formulae into a library file of ion lines.
#include "elements/ElementLib.h"
#include "elements/IsotopeMassTable.h"
#include "platform/AtomicFileWriter.h"
#include "elements/LibLineReader.h"
#include "elements/LibTableFrame.h"
#include "platform/FileStamp.h"
#include "platform/Reporter.h"
#include "platform/StringUtil.h"

#include <cmath>
#include <limits>

namespace {

// Start of the file name in a path; both separators count.
std::size_t NameStart(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? 0 : separator + 1;
}

// Position of the extension's point within the file name, npos when the
// name has none after its first character.
std::size_t ExtensionPoint(const std::string& path)
{
    const std::size_t start = NameStart(path);
    const std::size_t point = path.find_last_of('.');
    if (point == std::string::npos || point <= start)
        return std::string::npos;
    return point;
}

int NearestMassNumber(double mass)
{
    const double rounded = std::floor(mass + 0.5);
    if (rounded > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

}  // namespace

std::string CElementLib::FormulaListOutputPath(const std::string& path)
{
    const std::size_t point = ExtensionPoint(path);
    return (point == std::string::npos ? path : path.substr(0, point)) + ".lib";
}

bool CElementLib::ConvertFormulaList(const std::string& path, CIsotopeMassTable* table)
{
    if (path.empty())
        return false;
    if (!table)
        return false;
    const std::size_t point = ExtensionPoint(path);
    const std::string output = FormulaListOutputPath(path);
    if (output == path)
        return false;  // never written over the list being read
    const std::size_t start = NameStart(path);
    const std::string stem = point == std::string::npos ? path.substr(start) : path.substr(start, point - start);

    CLibLineReader reader;
    if (!reader.Open(path))
        return false;
    qx::CAtomicFileWriter writer(output);
    if (!writer.Open()) {
        GetReporter().Warn(ellib::kOpenForWriteError);
        return false;
    }
    std::string text = "1\r\n";
    std::string line;
    try {
        while (reader.ReadLine(line)) {
            const std::string formula_line = qx::TrimLeft(line);
            if (formula_line.empty())
                continue;
            std::string formula = formula_line;
            const double mass = table->GetExpressionOrCompactMass(formula);
            if (!(mass > 0.0)) {
                GetReporter().Warn("Error in Formula : " + line);
                // The lines converted so far reach a new file; an existing
                // library is never replaced by a cut-off list.
                if (!qx::CFileStamp::Of(output).exists) {
                    writer.Write(text);
                    writer.Commit();
                }
                return false;
            }
            qx::AppendFormat(text, "%d\t%s\t%s[%s]\t%e\tKE\t%e\t%e\tLA(5,4.8,0)\t%e\tIon Gun\t\r\n",
                             NearestMassNumber(mass), stem.c_str(), stem.c_str(), formula.c_str(), mass, mass, -1.0,
                             100.0);
        }
    } catch (const CLibInputError&) {
        GetReporter().Warn(ellib::kInputFormatError);
        return false;
    }
    writer.Write(text);
    if (!writer.Commit()) {
        GetReporter().Warn(ellib::kInputFormatError);
        return false;
    }
    return true;
}
