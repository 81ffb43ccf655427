#include "formats/vendor/SSIFiles.h"

#include "formats/vendor/VendorText.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"

namespace {

// One format-0 entry of ten lines.
void AppendSsiEntry(std::string& out, const std::string& element, const std::string& transition, bool auger,
                    double energy, double factor, const char* shape, const char* source)
{
    out += element + "\n" + transition + "\n" + element + " " + transition + "\n1\n";
    out += auger ? "KE\n" : "BE\n";
    out += qx::Format("%g\n1\n%s\n%g\n%s\n", auger ? 1486.6 - energy : energy, shape, factor, source);
}

void AppendSsiLine(std::string& out, const std::string& element, const std::string& transition, bool auger,
                   double energy, double factor, const char* shape)
{
    if (auger) {
        AppendSsiEntry(out, element, transition, true, energy, factor, shape, "Any");
        return;
    }
    AppendSsiEntry(out, element, transition, false, energy, factor, shape, "Mg");
    AppendSsiEntry(out, element, transition, false, energy, factor, shape, "Al");
}

}  // namespace

bool CSSIFiles::ConvertLineTableType1(CVendorText& in, std::string& library)
{
    std::string line;
    int count = 0;
    for (int n = 1; n <= 5; ++n) {
        if (!in.Line(line))
            return false;
        if (n == 4 && qx::Scan(line.c_str(), "line_count= %d ", &count) != 1)
            return false;
    }
    if (count > kMaxTableLines)
        return false;
    library = "0\n";
    for (int k = 0; k < count && in.Line(line); ++k) {
        const std::string element = qx::Trim(std::string_view(line).substr(0, std::min<std::size_t>(2, line.size())));
        const std::string transition =
            line.size() > 2 ? qx::Trim(std::string_view(line).substr(2, 4)) : std::string();
        int index = 0;
        double energy = 0.0, factor = 0.0;
        if (line.size() < 7 || qx::Scan(line.c_str() + 6, " %d %lg %lg ", &index, &energy, &factor) != 3)
            return false;
        AppendSsiLine(library, element, transition, transition == "a", energy, factor, "GL(30)");
    }
    return true;
}

bool CSSIFiles::ConvertLineTableType2(CVendorText& in, std::string& library)
{
    std::string line;
    int count = 0;
    for (;;) {
        if (!in.Line(line))
            return false;
        if (qx::Scan(line.c_str(), " %d line_count ", &count) >= 1 && count != 0)
            break;
    }
    if (count > kMaxTableLines)
        return false;
    library = "0\n";
    for (int k = 0; k < count && in.Line(line); ++k) {
        int index = 0;
        double energy = 0.0, factor = 0.0, unused1 = 0.0, unused2 = 0.0;
        char element[2048] = {}, transition[2048] = {};
        if (qx::Scan(line.c_str(), " %d %lg %lg %lg %lg %2047s %2047s", &index, &energy, &factor, &unused1, &unused2,
                     element, transition) != 7)
            return false;
        AppendSsiLine(library, element, transition, std::string(transition) == "Auger", energy, factor, "GL(15)");
    }
    return true;
}

int CSSIFiles::ExportLibrary(int mode, const std::string& path, const std::string& output)
{
    if (mode != 0 && mode != 1)
        return 1;
    CVendorText in;
    std::string library;
    bool read = !path.empty() && in.Open(path);
    if (read)
        read = mode == 0 ? ConvertLineTableType1(in, library) : ConvertLineTableType2(in, library);
    if (read) {
        qx::CAtomicFileWriter writer(output);
        if (writer.Open()) {
            writer.Write(library);
            if (writer.Commit())
                return 1;
        }
    }
    qx::Desktop().Message("Failed to load file:\n\n" + path);
    return 0;
}
