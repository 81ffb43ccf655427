// Plinex library dumps: photoelectron and Auger lines written as an own
// library file of format 0 (ten lines per entry).
#include "formats/vendor/PlinexFile.h"

#include "convert/ConversionFailure.h"
#include "formats/vendor/PlinexStream.h"
#include "platform/AtomicFileWriter.h"
#include "platform/StringUtil.h"

// Returns 1 only when WriteLibraryEntries returned 1 and the library file was committed. An empty
// path or a dump that does not open returns before the writer exists, so the output stays
// untouched. After a later failure the entries collected so far are still written, but the result
// is 0.
int CPlinexFile::ExportLibrary(const std::string& path, const std::string& output)
{
    if (path.empty())
        return 0;
    CPlinexStream in;
    if (!in.Open(path)) {
        TellConversionFailure(m_reporter, path, "it cannot be opened");
        return 0;
    }
    // The dump's own line ends, whatever an earlier conversion read.
    in.SetTerminator(in.DetectTerminator());
    std::string library;
    int result = 1;
    try {
        // A return of 0 leaves its message in m_failure, while a stream Failure thrown midway
        // brings its own place.
        if (WriteLibraryEntries(in, library) == 0) {
            TellConversionFailure(m_reporter, path, m_failure);
            result = 0;
        }
    } catch (const CPlinexStream::Failure& failure) {
        TellConversionFailure(m_reporter, path, failure.Where());
        result = 0;
    } catch (const std::exception&) {
        m_reporter.Warn("System : Standard library error");
        result = 0;
    } catch (...) {
        m_reporter.Warn("System : Unknown error");
        result = 0;
    }
    // The entries read before a failure stay in the library file.
    qx::CAtomicFileWriter writer(output);
    if (writer.Open()) {
        writer.Write(library);
        if (writer.Commit())
            return result;
    }
    m_reporter.Warn("Failed to write library file");
    return 0;
}

// Works as a state machine over numbered entries: the locals collect fields, and key 3114 inside
// an open 247 group writes them out as one record. Only wanted and group are reset after that; the
// other fields keep their last value until the dump gives a new one. Running out of keys is the
// normal end and returns 1.
int CPlinexFile::WriteLibraryEntries(CPlinexStream& in, std::string& library)
{
    library = "0\n";
    m_failure.clear();
    std::string element, transition, name, source;
    double value = 0.0, energy = 0.0, sensitivity = 0.0;
    bool wanted = false, group = false;
    std::string key;
    // Text left after the number would become the start of the next key, and the scan for that
    // key's number would fail.
    auto number = [&in]() {
        const double v = in.Number();
        in.SkipToLineEnd();
        return v;
    };
    while (in.Key(key)) {
        const std::string line = "line " + std::to_string(in.LineNumber()) + ": ";
        // These keys need no number, so they are caught before the scan below, which rejects a key
        // without one.
        if (qx::Contains(key, "Dataset filename") || qx::Contains(key, "Object name") || qx::Contains(key, "Dataset Comment")) {
            try {
                in.Text();
            } catch (const CPlinexStream::Failure& failure) {
                m_failure = line + "the entry \"" + qx::Trim(key) + "\": " + failure.what();
                return 0;
            }
            continue;
        }
        int k = 0;
        if (qx::Scan(key.c_str(), " %d", &k) != 1) {
            m_failure = line + "the entry \"" + qx::Trim(key.substr(0, 40)) + "\" has no number before its \"=\"";
            return 0;
        }
        switch (k) {
        case 1: {
            const std::string text = in.Text();
            // XPS or AES wins when a text also names SIMS; a text with none of them leaves wanted
            // as it was.
            if (qx::Contains(text, "XPS") || qx::Contains(text, "AES"))
                wanted = true;
            else if (qx::Contains(text, "SIMS"))
                wanted = false;
            break;
        }
        case 2: in.Text(); break;
        case 3: number(); break;
        case 37: name = qx::Trim(in.Text()); break;
        case 241: sensitivity = number(); break;
        case 242: value = number(); break;
        case 251: energy = number(); break;
        case 247:
            in.Text();
            group = true;
            break;
        case 3080: {
            const std::string text = in.Text();
            // He II must stand before He I: F_REFER_TO_UV_HE_I is contained in
            // F_REFER_TO_UV_HE_II, and the first match ends the search.
            const struct {
                const char* key;
                const char* label;
            } table[] = {{"F_REFER_TO_XRAY_AL", "Al"},  {"F_REFER_TO_XRAY_MG", "Mg"},     {"F_REFER_TO_NONE", "Any"},
                         {"F_REFER_TO_XRAY_AG", "Ag"},  {"F_REFER_TO_UV_HE_II", "He II"}, {"F_REFER_TO_UV_HE_I", "He I"}};
            bool found = false;
            for (const auto& row : table) {
                if (qx::Contains(text, row.key)) {
                    source = row.label;
                    found = true;
                    break;
                }
            }
            if (!found)
                wanted = false;
            break;
        }
        case 3113: element = qx::Trim(in.Text()); break;
        case 3114:
            transition = qx::Trim(in.Text());
            if (group) {
                // The closing brace is expected on the very next line, which is consumed even when
                // it does not match.
                if (!qx::Contains(in.Text(), "}"))
                    m_reporter.Warn("Error in Object 247");
                if (wanted) {
                    library += element + "\n" + transition + "\n" + name + "\n";
                    qx::AppendG(library, value);
                    // Without an X-ray or UV reference the energy is kinetic; with one it is a
                    // binding energy.
                    library += std::string("\n") + (source == "Any" ? "KE" : "BE") + "\n";
                    qx::AppendG(library, energy);
                    library += "\n1\nGL(30)\n";
                    qx::AppendG(library, sensitivity);
                    library += "\n" + source + "\n";
                    wanted = false;
                }
                group = false;
            }
            break;
        default: in.SkipToLineEnd(); break;
        }
    }
    return 1;
}
