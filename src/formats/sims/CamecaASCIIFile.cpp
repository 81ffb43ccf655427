/*
 * Turns Cameca IMS and Atomika text exports into one VAMAS file with a block per species. Convert
 * picks the parser and leaves loading the file, naming the output and telling the person to
 * dsims::RunProfileConversion. The IMS and Atomika parsers collect species and comment lines up to
 * the first "ELEMENT" line, then pass the same line reader to ReadCamecaElements, which carries on
 * from there. Species and element blocks are matched by order, not by name. Writing is the last
 * step, so a refusal leaves the output file untouched.
 */
#include "formats/sims/CamecaASCIIFile.h"

#include "formats/sims/DepthProfileBlocks.h"
#include "formats/sims/ListFileBlocks.h"
#include "formats/vendor/VendorText.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

namespace {

// The collection time scales IMS rates into counts. Atomika species keep the 1.0 and get their
// time from the differences between first etch times.
struct CamecaSpecies {
    std::string name;
    std::string label;  // species label when the name begins with no digit
    double collection_time = 1.0;
};

// Counts lines as they are read so that messages can name them. Numbers taken straight from
// Stream() do not move the count, so each row has to be finished with Next.
class CamecaLines {
public:
    explicit CamecaLines(const std::string& text) { m_in.SetText(text); }
    bool Next(std::string& line)
    {
        if (!m_in.Line(line))
            return false;
        ++m_number;
        // Header lines are copied into the VAMAS comments, and a carriage return left on would go
        // with them.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }
    CVendorText& Stream() { return m_in; }
    // The number of the line read last, from 1.
    long long Number() const { return m_number; }
    std::string At(const std::string& line) const { return "line " + std::to_string(m_number) + ": " + sims::Quoted(line); }

private:
    CVendorText m_in;
    long long m_number = 0;
};

bool BeginsWith(const std::string& line, const char* word)
{
    // A search starting at position 0 can only match there, so a miss does not scan the rest of
    // the line.
    return line.rfind(word, 0) == 0;
}

// The fields of a species line between its '|' characters: field i is
// taken only when the '|' that ends it is present.
std::vector<std::string> CamecaFields(const std::string& line)
{
    // "a|b|c" gives "a" and "b"; the text after the last bar is dropped. Field 4, the counting
    // time of an IMS line, therefore needs five bars.
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
        fields.push_back(line.substr(start, bar - start));
    return fields;
}

// The element blocks after the header (the current line is the first
// "ELEMENT" line): one depth-profile block per species, Atomika times in
// minutes; IMS counts are rates times the counting time, Atomika
// counts rates times the first-time difference.
int ReadCamecaElements(CamecaLines& lines, const std::vector<CamecaSpecies>& species, bool atomika,
                       CVamasExp& header, const std::string& output, std::string* why)
{
    if (species.empty() || species.size() > static_cast<std::size_t>(dsims::kMaxSpecies))
        return dsims::Refuse(why, qx::Format("it lists %zu species, not 1 to %d", species.size(), dsims::kMaxSpecies));
    // Sized once and not grown afterwards, because `data` keeps pointers to the value arrays of
    // these blocks.
    std::vector<CVamasBlock> blocks(species.size());
    std::vector<std::vector<double*>> data(species.size());
    std::vector<int> points(species.size(), 0);
    std::vector<std::string> notes;
    CVendorText& in = lines.Stream();
    std::string line;
    // Lines up to the next "ELEMENT" line (or the end) that hold a time and a rate.
    const auto extra_rows = [&](bool last) {
        int rows = 0;
        // This also moves the reader past the next "ELEMENT" line, so the following species starts
        // at its count line.
        while (lines.Next(line) && !BeginsWith(line, "ELEMENT")) {
            double a = 0.0, b = 0.0;
            if (qx::Scan(line.c_str(), " %lg %lg", &a, &b) == 2)
                ++rows;
        }
        // -1 says the file ended while another species was still due. After the last species the
        // end of the file is expected, so its row count is returned either way.
        return last || BeginsWith(line, "ELEMENT") ? rows : -1;
    };
    for (std::size_t j = 0; j < species.size(); ++j) {
        const CamecaSpecies& s = species[j];
        const std::string of = "species " + std::to_string(j + 1) + " (" + s.name + ")";
        int p = 0;
        if (!lines.Next(line))
            return dsims::Refuse(why, "it ends before the point count of " + of);
        if (qx::Scan(line.c_str(), " %d", &p) != 1)
            return dsims::Refuse(why, lines.At(line) + " does not begin with the number of points of " + of);
        if (p < 1)
            return dsims::Refuse(why, lines.At(line) + " gives " + of + " no points");
        if (!lines.Next(line))
            return dsims::Refuse(why, "it ends after the point count of " + of);
        // The rows that read: a block holds those, not zeros for the rest.
        std::vector<double> times, rates;
        std::string stop;
        for (int k = 0; k < p; ++k) {
            double time = 0.0, rate = 0.0;
            if (!in.Number(time) || !in.Number(rate)) {
                stop = in.AtEnd() ? "the file ends there"
                                  : "line " + std::to_string(in.LineNumber()) + ", " +
                                        sims::Quoted(qx::Trim(in.CurrentLine())) +
                                        ", is not a time and a count rate";
                break;
            }
            // Drops whatever follows the two numbers and counts the line, which the number reads
            // do not do.
            lines.Next(line);
            times.push_back(time);
            rates.push_back(rate);
        }
        const int read = static_cast<int>(times.size());
        // A block without a single row refuses the whole file, while a partly filled one is kept
        // and mentioned in the notes.
        if (read == 0)
            return dsims::Refuse(why, of + " holds none of its " + std::to_string(p) + " points: " + stop);
        if (read < p)
            notes.push_back(of + " holds " + std::to_string(read) + " of its " + std::to_string(p) + " points: " + stop);
        // The block gets the size of what was read: with 80 of 100 rows it holds 80 points.
        data[j] = dsims::SetupProfileBlock(blocks[j], read, atomika ? 1.0 : s.collection_time);
        if (data[j].empty())
            return dsims::Refuse(why, "there is not enough memory for the points of " + of);
        dsims::ApplySpeciesLabels(blocks[j], s.name, s.label);
        points[j] = read;
        for (int k = 0; k < read; ++k) {
            // Atomika minutes become seconds, so 2 becomes 120. An IMS rate of 200 with a counting
            // time of 0.5 s is stored as 100 counts; an Atomika rate is stored as it is and scaled
            // further down, once the first times of the species are known.
            data[j][dsims::kEtchTime][k] = atomika ? times[static_cast<std::size_t>(k)] * 60.0 : times[static_cast<std::size_t>(k)];
            data[j][dsims::kCounts][k] = atomika ? rates[static_cast<std::size_t>(k)]
                                                 : rates[static_cast<std::size_t>(k)] * s.collection_time;
            if (!atomika)
                data[j][dsims::kCycleCollectionTime][k] = s.collection_time;
        }
        const bool last = j + 1 == species.size();
        // After a short block there are no surplus rows to count. The loop below skips to the next
        // "ELEMENT" line instead, which puts the reader where extra_rows leaves it after a full
        // block.
        const int extra = read < p ? 0 : extra_rows(last);
        if (read < p && !last) {
            do {
                if (!lines.Next(line))
                    return dsims::Refuse(why, "it ends before the \"ELEMENT\" line of species " + std::to_string(j + 2));
            } while (!BeginsWith(line, "ELEMENT"));
        }
        if (extra < 0)
            return dsims::Refuse(why, "it ends before the \"ELEMENT\" line of species " + std::to_string(j + 2));
        if (extra > 0)
            notes.push_back(of + " has " + std::to_string(extra) + " row(s) beyond the " + std::to_string(p) +
                            " points it gives, which were not converted");
    }
    double previous = 0.0;
    for (std::size_t j = 0; j < species.size(); ++j) {
        if (points[j] <= 1)
            continue;
        // The step from the first time of the previous species to this one: first times of 10, 14
        // and 20 s give 10, 4 and 6 s. A species with a single point is passed over and does not
        // move `previous`.
        const double difference = data[j][dsims::kEtchTime][0] - previous;
        previous = data[j][dsims::kEtchTime][0];
        for (int k = 0; k < points[j]; ++k) {
            data[j][dsims::kCycleEtchTime][k] = difference;
            if (atomika) {
                // Atomika rates become counts here: 50 per second over a difference of 4 s is 200.
                // This has to run just once per block, as it multiplies in place.
                data[j][dsims::kCounts][k] *= difference;
                data[j][dsims::kCycleCollectionTime][k] = difference;
            }
        }
    }
    // When this returns 0, `why` stays as it was. Under RunProfileConversion it is then still
    // empty, which is how a failed write is told from a refused file.
    const int written = CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
    // Written, the reason's place carries what the file lacks.
    if (written != 0 && why != nullptr) {
        why->clear();
        for (const std::string& note : notes)
            *why += (why->empty() ? "" : "; ") + note;
    }
    return written;
}

}  // namespace

int CCamecaASCIIFile::Convert(const std::string& path, int mode)
{
    // An unknown mode ends here without a message, before the file is opened.
    if (mode < 0 || mode > 2)
        return 0;
    return dsims::RunProfileConversion(
        path,
        [&](const std::string& text, const std::string& output, std::string* why) {
            if (mode == 1)
                return ReadSectionedProfile(text, output, why);
            return mode == 0 ? ReadIMSProfile(text, output, why) : ReadAtomikaProfile(text, output, why);
        },
        m_reporter);
}

int CCamecaASCIIFile::ReadIMSProfile(const std::string& text, const std::string& output, std::string* why)
{
    CamecaLines lines(text);
    std::string line;
    // The format's own message is the reason, told once with the file's name.
    if (!lines.Next(line) || line.find("IMS") == std::string::npos)
        return dsims::Refuse(why, "IMS header missing from ASCII File.");
    CVamasExp header;
    dsims::InitProfileHeader(header, "IMS CAMECA");
    // The lines from the second up to and including the "MC:" line become comments; the first line
    // is only tested.
    do {
        if (!lines.Next(line))
            return dsims::Refuse(why, "no line begins \"MC: MEASUREMENT CONDITIONS\"");
        header.AddCommentLine(line);
    } while (!BeginsWith(line, "MC: MEASUREMENT CONDITIONS"));
    std::vector<CamecaSpecies> species;
    std::size_t species_lines = 0, waits = 0, counts = 0;
    std::string first_bad;  // the first species line short of a field
    for (;;) {
        if (!lines.Next(line))
            return dsims::Refuse(why, "no line begins \"AP: ANALYTICAL PARAMETERS\" after its measurement conditions");
        header.AddCommentLine(line);
        if (BeginsWith(line, "AP: ANALYTICAL PARAMETERS"))
            break;
        // Blank lines are kept as comments but do not count as species lines, so they cannot upset
        // the totals compared below.
        if (qx::TrimLeft(line).empty())
            continue;
        ++species_lines;
        const std::vector<std::string> fields = CamecaFields(line);
        CamecaSpecies s;
        if (fields.size() >= 1) {
            s.name = qx::Trim(fields[0]);
            species.push_back(s);
        }
        if (fields.size() >= 2 && !species.empty())
            species.back().label = qx::Trim(fields[1]);
        double value = 0.0;
        char unit = 0;
        // The unit has to begin with "s": "wt 0.5 s" counts, "wt 500 ms" reads 'm' and does not.
        // The waiting time is only required to be there; its value is not used.
        if (fields.size() >= 4 && qx::Scan(fields[3].c_str(), " wt %lg %c", &value, &unit) == 2 && unit == 's')
            ++waits;
        if (fields.size() >= 5 && qx::Scan(fields[4].c_str(), " ct %lg %c", &value, &unit) == 2 && unit == 's') {
            ++counts;
            if (!species.empty())
                species.back().collection_time = value;
        }
        // The totals match only while each species line so far gave all its parts, so the first
        // mismatch belongs to the current line. Reading goes on to the "AP:" line, and if that is
        // missing, its absence is reported instead.
        if (first_bad.empty() && (species.size() != species_lines || waits != species_lines || counts != species_lines))
            first_bad = lines.At(line);
    }
    if (!first_bad.empty())
        return dsims::Refuse(why, first_bad +
                                      " does not give a name, \"wt <time> s\" and \"ct <time> s\" between five \"|\"");
    // The rest of the header goes into the comments. The loop ends with the "ELEMENT" line
    // consumed, as ReadCamecaElements expects the point count next.
    for (;;) {
        if (!lines.Next(line))
            return dsims::Refuse(why, "no \"ELEMENT\" line follows its header");
        if (BeginsWith(line, "ELEMENT"))
            break;
        header.AddCommentLine(line);
    }
    return ReadCamecaElements(lines, species, false, header, output, why);
}

int CCamecaASCIIFile::ReadAtomikaProfile(const std::string& text, const std::string& output, std::string* why)
{
    // The species names stand only on the "ELEMENT" lines, so a first pass over the text collects
    // them before the blocks are sized.
    CamecaLines scan(text);
    std::string line;
    if (!scan.Next(line) || line.find("DEPTH PROFILE") == std::string::npos)
        return dsims::Refuse(why, "DEPTH PROFILE header missing from ASCII File.");
    if (!scan.Next(line))
        return dsims::Refuse(why, "it ends after line 1");
    std::vector<CamecaSpecies> species;
    std::string unnamed;
    while (scan.Next(line)) {
        if (!BeginsWith(line, "ELEMENT"))
            continue;
        CamecaSpecies s;
        // Seven is the length of "ELEMENT", which the line is known to begin with, so the cut is
        // within range: "ELEMENT 11B" gives "11B", and the bare word gives an empty name.
        s.name = qx::Trim(line.substr(7));
        if (!s.name.empty())
            species.push_back(s);
        else if (unnamed.empty())
            unnamed = scan.At(line);
    }
    // Leaving out an unnamed element would shift the later names onto the wrong blocks, so the
    // file is refused.
    if (!unnamed.empty())
        return dsims::Refuse(why, unnamed + " names no species");
    CVamasExp header;
    dsims::InitProfileHeader(header, "Atomika");
    CamecaLines lines(text);
    for (;;) {
        if (!lines.Next(line))
            return dsims::Refuse(why, "no \"ELEMENT\" line follows its header");
        if (BeginsWith(line, "ELEMENT"))
            break;
        header.AddCommentLine(line);
    }
    return ReadCamecaElements(lines, species, true, header, output, why);
}
