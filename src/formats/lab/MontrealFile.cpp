/*
 * Turns a text file of window definitions and repeated data sections into VAMAS blocks and writes
 * them beside the input. Convert calls ReadFile, which opens the stream and runs ParseFile; that
 * keeps the header and the window table in members and then fills blocks set by set. m_filled
 * counts the finished blocks and decides how many are written. A file that ends between sections
 * still counts as read, while a malformed one gives 0 with the reason in m_failure.
 */
#include "formats/lab/MontrealFile.h"

#include "convert/ConversionFailure.h"

#include "formats/lab/LabStream.h"
#include "formats/lab/LabText.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <stdexcept>
#include <cmath>
#include <exception>

namespace {

using Status = CLabStream::Status;

// Thrown where a line is too long or a number does not read.
struct MontrealFailure : std::runtime_error {
    // ReadFile shows this text when the stream itself has not failed; otherwise the stream's own
    // reason is used.
    MontrealFailure() : std::runtime_error("the value after the colon is not a number") {}
};

// The next line: false at the end of the file.
bool MontrealLine(CLabStream& in, std::string& line)
{
    const Status status = in.TryNext(line);
    if (status == Status::kTooLong)
        throw MontrealFailure();
    return status == Status::kLine;
}

// A line without a colon leaves `value` as it was, so a missing count stays 0 and is caught by the
// caller's range test. A colon followed by something that is not a number throws.
template <typename T>
void ReadValue(const std::string& line, const char* pattern, T& value)
{
    std::string text;
    if (lab::ColonValue(line, text) && qx::Scan(text.c_str(), pattern, &value) != 1)
        throw MontrealFailure();
}

// Finds the next line holding `key` in any letter case; false at the end.
bool FindKey(CLabStream& in, const char* key)
{
    std::string line;
    // The line found is used up: the next read gives the line after it, where the values of a
    // window or the data begin.
    while (MontrealLine(in, line))
        if (qx::FindNoCase(line, key) != std::string::npos)
            return true;
    return false;
}

}  // namespace

int CMontrealFile::Convert(std::string& path)
{
    CVamasExp exp;
    exp.SetExperimentalVariable("Etch Time", kUnitsSecond);
    std::vector<CVamasBlock> blocks;
    m_failure.clear();
    m_note.clear();
    if (ReadFile(path.c_str(), exp, blocks) == 0)
        return m_failure.empty() ? 0 : lab::TellFailure(m_reporter, path, path, m_failure);
    // A file that ends before its first data section has no spectra.
    if (blocks.empty() || m_filled < 1)
        return lab::NothingWritten(m_reporter, path + " holds no complete data section");
    // `output` is kept apart from `path` until the notes below are told, since they name the input
    // file.
    const std::string output = lab::VmsBeside(path);
    if (CVamasExp::WriteFile(output, exp, m_filled, blocks, -1) == 0)
        return 0;
    if (!m_note.empty())
        TellConversionNote(m_reporter, path, m_note);
    // A file cut before its last data sections: the windows of the sets it
    // announces but does not hold are said to be missing.
    const long long announced = static_cast<long long>(m_set_count) * m_window_count;
    // The product is taken in 64 bits because the set count has no upper limit. With 3 windows and
    // 4 sets 12 sections are announced; if 7 were filled, the note says so and the 7 are written.
    if (m_filled < announced)
        TellConversionNote(m_reporter, path,
                           qx::Format("the file ends after %d of the %lld data sections its header announces (%d "
                                      "windows in %d sets), so only those are written",
                                      m_filled, announced, m_window_count, m_set_count));
    path = output;
    return 1;
}

int CMontrealFile::ReadFile(const char* path, CVamasExp& exp, std::vector<CVamasBlock>& blocks)
{
    return lab::ReadWith(
        path,
        [&](CLabStream& in) {
            try {
                // MontrealFailure is caught inside the callback, while the stream is still there
                // to add the position to the message.
                const int parsed = ParseFile(in, exp, blocks);
                // A last line without its line feed is read as a line.
                if (parsed != 0 && in.ReadUnendedLastLine())
                    m_note = qx::Format("line %d, the last, has no line end: the file may be cut inside its last value",
                                        in.LastLineNumber());
                return parsed;
            } catch (const MontrealFailure& e) {
                m_failure = in.Failure(in.Failed() ? std::string() : e.what());
                return 0;
            }
        },
        &m_reporter, lab::OpenMissing::kSuccess, true);
}

int CMontrealFile::ParseFile(CLabStream& in, CVamasExp& /*exp*/, std::vector<CVamasBlock>& blocks)
{
    m_filled = 0;
    m_window_count = m_set_count = 0;
    std::string line;
    static const int kTextLines[5] = {0, 1, 2, 5, 6};
    for (int i = 0, t = 0; i < 7; ++i) {
        // A file ending inside its header is not a failure here: no block exists yet, so Convert
        // reports that it holds no complete data section.
        if (!MontrealLine(in, line))
            return 1;
        if (t < 5 && kTextLines[t] == i) {
            lab::ColonValue(line, m_header_texts[t]);
            ++t;
        } else if (i == 3) {
            ReadValue(line, " %d ", m_window_count);
        } else if (i == 4) {
            ReadValue(line, " %d ", m_set_count);
        }
    }
    // The count is tested before it sizes the window table below. A set count of 0 is let through
    // and leads to no blocks.
    if (m_window_count < 1 || m_window_count > 1000) {
        m_failure = qx::Format("line 4: it gives %d windows, where a file holds 1 to 1000", m_window_count);
        return 0;
    }
    if (m_set_count < 0) {
        m_failure = qx::Format("line 5: it gives %d sets", m_set_count);
        return 0;
    }
    const std::size_t w = static_cast<std::size_t>(m_window_count);
    m_window_names.assign(w, std::string());
    m_window_energy_a.assign(w, 0.0);
    m_window_energy_b.assign(w, 0.0);
    m_window_third.assign(w, 0.0);
    m_window_points.assign(w, 0);
    for (std::size_t k = 0; k < w; ++k) {
        // Lines between the definitions are skipped. The five lines after the key hold the name,
        // the two end energies, a third value and the number of points, in that order.
        if (!FindKey(in, "WINDOW"))
            return 1;
        for (int i = 0; i < 5; ++i) {
            if (!MontrealLine(in, line))
                return 1;
            switch (i) {
            case 0: lab::ColonValue(line, m_window_names[k]); break;
            case 1: ReadValue(line, " %lg ", m_window_energy_a[k]); break;
            case 2: ReadValue(line, " %lg ", m_window_energy_b[k]); break;
            case 3: ReadValue(line, " %lg ", m_window_third[k]); break;
            default: ReadValue(line, " %d ", m_window_points[k]); break;
            }
        }
        // Zero is also what a points line without a colon leaves behind.
        if (m_window_points[k] < 1) {
            m_failure = in.Failure("a window needs at least one point");
            return 0;
        }
    }
    // Blocks are added as their data sections are reached, so a set count
    // larger than the file holds costs nothing.
    const long long total = static_cast<long long>(m_set_count) * m_window_count;
    blocks.clear();
    std::string source = qx::ToUpper(m_header_texts[1]);
    // "ALPHA" (as in "Mg K alpha") does not name aluminium.
    std::string words = source;
    // "Mg K alpha" becomes "MG K  ", which holds "MG" and no "AL", and so selects Mg at 1253.6. A
    // text naming both, or neither, selects Al at 1486.6. `source` itself keeps "ALPHA" for the
    // comment line.
    qx::ReplaceAll(words, "ALPHA", " ");
    const bool mg = !qx::Contains(words, "AL") && qx::Contains(words, "MG");
    const char* label = mg ? "Mg" : "Al";
    const double energy = mg ? 1253.6 : 1486.6;
    for (long long b = 0; b < total; ++b) {
        // Sections run through the windows of one set before the next set begins: with 3 windows,
        // b = 7 is window 1 of set 2, both counted from 0.
        const std::size_t k = static_cast<std::size_t>(b % m_window_count);
        const int j = static_cast<int>(b / m_window_count);
        // The reference is good for this pass alone, since the next emplace_back may move the
        // blocks.
        CVamasBlock& block = blocks.emplace_back();
        if (!m_header_texts[0].empty())
            block.AddCommentLine(m_header_texts[0]);
        if (!source.empty() && !m_header_texts[2].empty())
            block.AddCommentLine(source + " " + m_header_texts[2]);
        if (!m_header_texts[3].empty() && !m_header_texts[4].empty())
            block.AddCommentLine(m_header_texts[3] + m_header_texts[4]);
        // The two energies may come in either order and with either sign. They are subtracted from
        // the photon energy, so the larger one gives the start of the kinetic scale: for Al, 1100
        // and 100 with 1001 points start at 386.6 and rise by 1. A single point has no step and
        // takes 1.0, which avoids dividing by zero.
        const double a = std::fabs(m_window_energy_a[k]), c = std::fabs(m_window_energy_b[k]);
        const double hi = std::max(a, c), lo = std::min(a, c);
        const int points = m_window_points[k];
        block.SetAbscissaStart(energy - hi);
        block.SetAbscissaIncrement(points > 1 ? (hi - lo) / (points - 1) : 1.0);
        block.SetAnalysisSourceLabel(label);
        block.SetSourceEnergy(energy);
        block.SetNumberOfScans(1);
        block.SetSignalCollectionTime(1.0);
        block.SetSpeciesLabel(m_window_names[k]);
        block.SetTransitionLabel(" ");
        block.SetBlockIdentifier(m_window_names[k] + qx::Format(":%d", static_cast<int>(b + 1)));
        // When no further section follows, the block just added stays in `blocks` but is not
        // counted in m_filled, so it is not written.
        if (!FindKey(in, "DATA"))
            return 1;
        block.SetNumberOfExperimentalVariables(1);
        block.SetExperimentalVariableValueAt(0, j);
        block.SetNumberOfCorrespondingVariables(1);
        block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
        block.SetAbscissaLabel("Kinetic Energy");
        block.SetAbscissaUnits(kUnitsEV);
        // Each data line takes at least four bytes ("0 0" or "NAN" and its line feed).
        if (static_cast<std::size_t>(points) > in.Remaining() / 4) {
            m_failure = in.Failure(qx::Format("window %zu (\"%s\") gives %d points, more than the rest of the file, "
                                              "%zu bytes, can hold",
                                              k + 1, qx::Trim(m_window_names[k]).c_str(), points, in.Remaining()));
            return 0;
        }
        block.AllocateOrdinates(points);
        int count = 0;
        double* values = nullptr;
        if (block.GetOrdinateArray(0, count, values) == 0 || count != points)
            return 0;
        for (int i = 0; i < points; ++i) {
            // Ending inside a section is a failure, unlike ending before one: a partly filled
            // window is not written.
            if (!MontrealLine(in, line)) {
                m_failure = in.Failure();
                return 0;
            }
            double x = 0.0, y = 0.0;
            // A line holding "NAN" counts as a point of value 0. On other lines both numbers must
            // read, though the first is dropped, as the scale comes from the window's energies.
            if (qx::Contains(line, "NAN"))
                y = 0.0;
            else if (qx::Scan(line.c_str(), " %lg %lg ", &x, &y) != 2) {
                m_failure = in.Failure("the data line is not two numbers");
                return 0;
            }
            values[i] = y;
        }
        // The last point of a window repeats the one before it.
        if (points > 2)
            values[points - 1] = values[points - 2];
        // Raised once the section is complete, so the first m_filled blocks are whole.
        m_filled = static_cast<int>(b + 1);
    }
    return 1;
}
