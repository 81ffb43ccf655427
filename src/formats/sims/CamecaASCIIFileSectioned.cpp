// CCamecaASCIIFile: sectioned Cameca depth profiles ("*** " headings): the
// header sections, then one row a cycle with a time and a rate per species.
#include "formats/sims/CamecaASCIIFile.h"

#include "convert/TextCursor.h"
#include "formats/sims/DepthProfileBlocks.h"
#include "formats/sims/ListFileBlocks.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Filled from fields 0, 1, 4, 5 and 6 of a species line. Only `count` turns rates into counts; the
// two waits matter just for the length of a cycle.
struct SectionedSpecies {
    std::string name;
    std::string label;
    double wait1 = 0.0, wait2 = 0.0, count = 0.0;
};

// Why a header value did not read: a value after a separator (a ";" or
// tab export of the same sections) is a layout the reader does not read,
// which the message says rather than that the line gives no value.
std::string HeaderValueUnread(const std::string& item, std::size_t key_size, const char* value)
{
    // `key_size` is the length of the item's name, so the search starts right behind it. For "# of
    // data point/species;50" it finds the ";" and names it; an absent value or other text gets the
    // plain message.
    const std::size_t at = item.find_first_not_of(' ', key_size);
    if (at != std::string::npos && (item[at] == ';' || item[at] == '\t' || item[at] == ','))
        return std::string(" gives its value after \"") + (item[at] == '\t' ? "\\t" : std::string(1, item[at])) +
               "\": that is not the layout read, whose values follow their names after blanks";
    return std::string(" gives no ") + value;
}

}  // namespace

// One pass over the whole text gathers the sections in whatever order they come and only notes
// where the data begin. The rows are read after it, when the species and the number of points are
// known. Unlike the element blocks of the other formats, a short table is refused rather than
// converted in part.
int CCamecaASCIIFile::ReadSectionedProfile(const std::string& text, const std::string& output, std::string* why)
{
    CVamasExp header;
    dsims::InitProfileHeader(header, "");
    qx::CTextCursor in(text, '\n');
    double reference = 1.0, total_time = 0.0;
    bool reference_on = false, counting_only = true;
    int points = 0;
    std::size_t data_at = 0;
    std::vector<SectionedSpecies> species;
    std::size_t names = 0, waits1 = 0, waits2 = 0, counts = 0, species_lines = 0;
    std::string_view line;
    // "line N: "<line>"" of the line read last.
    const auto at = [&](std::string_view read) {
        // The cursor already stands behind the line, so the position goes back by its length and
        // its line feed to count the right line. The minimum keeps the unsigned subtraction from
        // wrapping below zero.
        return "line " + std::to_string(dsims::LineAt(text, in.Position() - std::min(in.Position(), read.size() + 1))) +
               ": " + sims::Quoted(std::string(read));
    };
    while (in.Line(line)) {
        if (qx::StartsWith(line, "*** REFERENCE SIGNAL RESULTS")) {
            // The intensity is on the fifth line after the heading: four are skipped and the next
            // is read.
            if (!in.SkipLines(4) || !in.Line(line))
                return dsims::Refuse(why, "it ends inside its \"*** REFERENCE SIGNAL RESULTS\" section");
            if (qx::Scan(std::string(line).c_str(), "Intensity (c/s) %lg ", &reference) != 1)
                return dsims::Refuse(why, at(line) + " is not \"Intensity (c/s) <value>\"");
        } else if (qx::StartsWith(line, "*** DATA START")) {
            // Only the position is kept; the loop runs on over the rows, so sections placed after
            // the data are still found.
            data_at = in.Position();
        } else if (qx::StartsWith(line, "*** ACQUISITION PARAMETERS")) {
            in.SkipLines(1);
            while (in.Line(line)) {
                const std::string item = qx::TrimLeft(line);
                // A blank line closes the section; the outer loop then looks for the next heading.
                if (item.empty())
                    break;
                header.AddCommentLine(item);
                if (qx::StartsWith(item, "# of data point/species")) {
                    if (qx::Scan(item.c_str(), "# of data point/species %d ", &points) != 1)
                        return dsims::Refuse(why, at(line) + HeaderValueUnread(item, 23, "number of points"));
                } else if (qx::StartsWith(item, "Sputtering for waiting time")) {
                    // "Yes" means that sputtering goes on during the waits, so they have to be
                    // part of the cycle time. Without this item only the counting times make up a
                    // cycle.
                    counting_only = !qx::Contains(item, "Yes");
                } else if (qx::StartsWith(item, "Reference signal")) {
                    reference_on = qx::Contains(item, "Yes");
                } else if (qx::StartsWith(item, "Total sputtering time (s)")) {
                    if (qx::Scan(item.c_str(), "Total sputtering time (s) %lg ", &total_time) != 1)
                        return dsims::Refuse(why, at(line) + HeaderValueUnread(item, 25, "total sputtering time"));
                }
            }
        } else if (qx::StartsWith(line, "*** MEASUREMENT CONDITIONS")) {
            in.SkipLines(3);
            while (in.Line(line)) {
                const std::string item = qx::TrimLeft(line);
                if (item.empty())
                    break;
                header.AddCommentLine(item);
                ++species_lines;
                std::vector<std::string> fields;
                std::size_t start = 0;
                // A field counts only when its closing bar is there, so the counting time in field
                // 6 needs seven bars.
                for (std::size_t bar; (bar = item.find('|', start)) != std::string::npos; start = bar + 1)
                    fields.push_back(item.substr(start, bar - start));
                if (!fields.empty()) {
                    species.push_back({qx::Trim(fields[0]), {}});
                    ++names;
                }
                // The back element belongs to this line, since two fields imply that the name was
                // pushed just above.
                if (fields.size() >= 2)
                    species.back().label = qx::Trim(fields[1]);
                double v = 0.0;
                if (fields.size() >= 5 && qx::Scan(fields[4].c_str(), " %lg ", &v) == 1) {
                    species.back().wait1 = v;
                    ++waits1;
                }
                if (fields.size() >= 6 && qx::Scan(fields[5].c_str(), " %lg ", &v) == 1) {
                    species.back().wait2 = v;
                    ++waits2;
                }
                if (fields.size() >= 7 && qx::Scan(fields[6].c_str(), " %lg ", &v) == 1) {
                    species.back().count = v;
                    ++counts;
                }
                // Checked after each line, so the totals can differ only through the current one
                // and the message names the right line.
                if (names != species_lines || waits1 != species_lines || waits2 != species_lines ||
                    counts != species_lines)
                    return dsims::Refuse(why, at(line) +
                                                  " does not give a name, two waiting times and a counting time "
                                                  "between seven \"|\"");
            }
        }
    }

    in.Seek(data_at);
    in.SkipLines(4);
    const std::size_t n = species.size();
    if (n < 1 || n > static_cast<std::size_t>(dsims::kMaxSpecies))
        return dsims::Refuse(why, qx::Format("its \"*** MEASUREMENT CONDITIONS\" list %zu species, not 1 to %d", n,
                                             dsims::kMaxSpecies));
    if (points < 1)
        return dsims::Refuse(why, qx::Format("its \"# of data point/species\" gives %d points", points));
    // Each value of a row takes at least two bytes of what remains.
    if (static_cast<double>(points) * static_cast<double>(n + 1) > static_cast<double>(in.Remaining()) / 2 + 1)
        return dsims::Refuse(why, qx::Format("its %d points of %zu species cannot fit in the data that follow", points,
                                             n));
    std::vector<CVamasBlock> blocks(n);
    std::vector<std::vector<double*>> data(n);
    for (std::size_t j = 0; j < n; ++j) {
        // The arrays are filled through these pointers, so `blocks` keeps its size from here on.
        data[j] = dsims::SetupProfileBlock(blocks[j], points, species[j].count);
        if (data[j].empty())
            return dsims::Refuse(why, qx::Format("there is not enough memory for its %d points", points));
        dsims::ApplySpeciesLabels(blocks[j], species[j].name, species[j].label);
    }
    for (int k = 0; k < points; ++k) {
        for (std::size_t l = 0; l < n; ++l) {
            double time = 0.0, rate = 0.0;
            if (!in.Number(time) || !in.Number(rate))
                return dsims::Refuse(why, qx::Format("data row %d of %d (line %lld) ends early or holds text where a "
                                                     "number should be",
                                                     k + 1, points, dsims::LineAt(text, in.Position())));
            // These times are provisional: the first two of the first species give the measured
            // cycle step, then all are replaced by computed ones.
            data[l][dsims::kEtchTime][k] = time;
            // The rate times the counting time: 200 per second over 0.5 s gives 100 counts.
            data[l][dsims::kCounts][k] = rate * species[l].count;
            data[l][dsims::kCycleCollectionTime][k] = species[l].count;
            data[l][dsims::kCycles][k] = k;
            data[l][dsims::kInterfaceIndex][k] = static_cast<double>(l);
            data[l][dsims::kMatrixIndex][k] = static_cast<double>(l);
            data[l][dsims::kRsf][k] = 1.0;
            data[l][dsims::kSputterRate][k] = 1.0;
        }
        // Anything after the last pair is dropped, so the next row starts on its own line.
        in.SkipRest();
    }

    double c = 0.0, w = 0.0;
    for (const SectionedSpecies& s : species) {
        // `c` adds up the counting times of one cycle over all species, and `w` both waits of
        // each.
        c += s.count;
        w += s.wait1 + s.wait2;
    }
    // This has to be taken before the loop below overwrites the etch times. A single point has no
    // step and gives 0.
    const double step = points > 1 ? data[0][dsims::kEtchTime][1] - data[0][dsims::kEtchTime][0] : 0.0;
    // If only counting sputters, two cycles should lie `c` apart. With two species of count 1,
    // wait1 0.3 and wait2 0.2, `c` is 2 and `w` is 1: a step of 2 is accepted, while a step of 3
    // warns and brings the waits in.
    if (counting_only && std::fabs(step - c) > 0.001) {
        m_reporter.Warn("Check beam blanking field!");
        counting_only = false;
    }
    const double cycle = counting_only ? c : c + w;
    double offset = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        const SectionedSpecies& s = species[j];
        const double per_species = counting_only ? s.count : s.count + s.wait1 + s.wait2;
        for (int i = 0; i < points; ++i) {
            data[j][dsims::kCycleEtchTime][i] = per_species;
            // Times are laid out evenly from zero, each species shifted by the time of those
            // before it. In the example with waits, the cycle is 3 s and the second species starts
            // at 1.5 s, so its point 4 lies at 3 * 4 + 1.5 = 13.5 s.
            data[j][dsims::kEtchTime][i] = cycle * i + offset;
        }
        offset += per_species;
        blocks[j].SetAdditionalParameter("CAMECA Total Sputter Time", kUnitsSecond, total_time);
        // The reference intensity is stored only when the acquisition parameters switched it on,
        // even if a results section gave one.
        if (reference_on)
            blocks[j].SetAdditionalParameter("CAMECA Reference Signal", kUnitsCountsPerSecond, reference);
    }
    return CVamasExp::WriteFile(output, header, static_cast<int>(n), blocks, -1);
}
