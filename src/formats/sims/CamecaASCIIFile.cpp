#include "formats/sims/CamecaASCIIFile.h"

#include "formats/sims/DepthProfileBlocks.h"
#include "formats/vendor/VendorText.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

namespace {

struct CamecaSpecies {
    std::string name;
    std::string label;  // species label when the name begins with no digit
    double collection_time = 1.0;
};

class CamecaLines {
public:
    explicit CamecaLines(const std::string& text) { m_in.SetText(text); }
    bool Next(std::string& line)
    {
        if (!m_in.Line(line))
            return false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }
    CVendorText& Stream() { return m_in; }

private:
    CVendorText m_in;
};

bool BeginsWith(const std::string& line, const char* word)
{
    return line.rfind(word, 0) == 0;
}

// The fields of a species line between its '|' characters: field i is
// taken only when the '|' that ends it is present.
std::vector<std::string> CamecaFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
        fields.push_back(line.substr(start, bar - start));
    return fields;
}

// The element blocks after the header (the current line is the first
// "ELEMENT" line): one depth-profile block per species, times scaled by
// `time_scale`; IMS counts are rates times the counting time, Atomika
// counts rates times the first-time difference.
int ReadCamecaElements(CamecaLines& lines, const std::vector<CamecaSpecies>& species, bool atomika,
                       std::size_t text_size, CVamasExp& header, const std::string& output)
{
    if (species.empty() || species.size() > static_cast<std::size_t>(dsims::kMaxSpecies))
        return 0;
    std::vector<CVamasBlock> blocks(species.size());
    std::vector<std::vector<double*>> data(species.size());
    std::vector<int> points(species.size(), 0);
    CVendorText& in = lines.Stream();
    std::string line;
    for (std::size_t j = 0; j < species.size(); ++j) {
        int p = 0;
        // Each row takes at least four bytes: no more points than the text can hold.
        if (!lines.Next(line) || qx::Scan(line.c_str(), " %d", &p) != 1 || p < 1 ||
            static_cast<std::size_t>(p) > text_size / 4)
            return 0;
        const CamecaSpecies& s = species[j];
        data[j] = dsims::SetupProfileBlock(blocks[j], p, atomika ? 1.0 : s.collection_time);
        if (data[j].empty())
            return 0;
        dsims::ApplySpeciesLabels(blocks[j], s.name, s.label);
        points[j] = p;
        if (!lines.Next(line))
            return 0;
        for (int k = 0; k < p; ++k) {
            double time = 0.0, rate = 0.0;
            // A row that does not read ends the values of this block quietly.
            if (!in.Number(time) || !in.Number(rate))
                break;
            lines.Next(line);
            data[j][dsims::kEtchTime][k] = atomika ? time * 60.0 : time;
            data[j][dsims::kCounts][k] = atomika ? rate : rate * s.collection_time;
            if (!atomika)
                data[j][dsims::kCycleCollectionTime][k] = s.collection_time;
        }
        if (j + 1 < species.size()) {
            do {
                if (!lines.Next(line))
                    return 0;
            } while (!BeginsWith(line, "ELEMENT"));
        }
    }
    double previous = 0.0;
    for (std::size_t j = 0; j < species.size(); ++j) {
        if (points[j] <= 1)
            continue;
        const double difference = data[j][dsims::kEtchTime][0] - previous;
        previous = data[j][dsims::kEtchTime][0];
        for (int k = 0; k < points[j]; ++k) {
            data[j][dsims::kCycleEtchTime][k] = difference;
            if (atomika) {
                data[j][dsims::kCounts][k] *= difference;
                data[j][dsims::kCycleCollectionTime][k] = difference;
            }
        }
    }
    return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
}

}  // namespace

int CCamecaASCIIFile::Convert(const std::string& path, int mode)
{
    if (mode < 0 || mode > 2)
        return 0;
    return dsims::RunProfileConversion(path, [&](const std::string& text, const std::string& output) {
        if (mode == 1)
            return ReadSectionedProfile(text, output);
        return mode == 0 ? ReadIMSProfile(text, output) : ReadAtomikaProfile(text, output);
    });
}

int CCamecaASCIIFile::ReadIMSProfile(const std::string& text, const std::string& output)
{
    CamecaLines lines(text);
    std::string line;
    if (!lines.Next(line) || line.find("IMS") == std::string::npos) {
        qx::Desktop().Message("IMS header missing from ASCII File.");
        return 0;
    }
    CVamasExp header;
    dsims::InitProfileHeader(header, "IMS CAMECA");
    do {
        if (!lines.Next(line))
            return 0;
        header.AddCommentLine(line);
    } while (!BeginsWith(line, "MC: MEASUREMENT CONDITIONS"));
    std::vector<CamecaSpecies> species;
    std::size_t species_lines = 0, waits = 0, counts = 0;
    for (;;) {
        if (!lines.Next(line))
            return 0;
        header.AddCommentLine(line);
        if (BeginsWith(line, "AP: ANALYTICAL PARAMETERS"))
            break;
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
        if (fields.size() >= 4 && qx::Scan(fields[3].c_str(), " wt %lg %c", &value, &unit) == 2 && unit == 's')
            ++waits;
        if (fields.size() >= 5 && qx::Scan(fields[4].c_str(), " ct %lg %c", &value, &unit) == 2 && unit == 's') {
            ++counts;
            if (!species.empty())
                species.back().collection_time = value;
        }
    }
    if (species.size() != species_lines || waits != species_lines || counts != species_lines)
        return 0;
    for (;;) {
        if (!lines.Next(line))
            return 0;
        if (BeginsWith(line, "ELEMENT"))
            break;
        header.AddCommentLine(line);
    }
    return ReadCamecaElements(lines, species, false, text.size(), header, output);
}

int CCamecaASCIIFile::ReadAtomikaProfile(const std::string& text, const std::string& output)
{
    CamecaLines scan(text);
    std::string line;
    if (!scan.Next(line) || line.find("DEPTH PROFILE") == std::string::npos) {
        qx::Desktop().Message("DEPTH PROFILE header missing from ASCII File.");
        return 0;
    }
    if (!scan.Next(line))
        return 0;
    std::vector<CamecaSpecies> species;
    std::size_t elements = 0;
    while (scan.Next(line)) {
        if (!BeginsWith(line, "ELEMENT"))
            continue;
        ++elements;
        CamecaSpecies s;
        s.name = qx::Trim(line.substr(7));
        if (!s.name.empty())
            species.push_back(s);
    }
    if (elements != species.size())
        return 0;
    CVamasExp header;
    dsims::InitProfileHeader(header, "Atomika");
    CamecaLines lines(text);
    for (;;) {
        if (!lines.Next(line))
            return 0;
        if (BeginsWith(line, "ELEMENT"))
            break;
        header.AddCommentLine(line);
    }
    return ReadCamecaElements(lines, species, true, text.size(), header, output);
}
