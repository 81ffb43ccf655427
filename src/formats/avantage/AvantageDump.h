// What the Avantage dump parsers share: the dump header with its property
// keys, the axis declarations, the "$AXISVALUE=" and "LIST@" lines, and the
// fields every block of a dump receives.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CLabStream;
class CVamasBlock;
class CVamasExp;

constexpr double kAvantageUnset = 1e37;

struct CAvantageSpaceAxis {
    int index = 0;
    double start = 0.0;
    double step = 0.0;
    int count = 0;
    std::string name;  // commas removed
    char trailing = 0;  // image dumps: the character after the name
    int data_axis = 0;  // the data axis the line belongs to
};

struct CAvantageDataAxis {
    int first = 0;
    int last = 0;
    int space_axes = 0;
};

struct CAvantageDump {
    std::string title, subject, container, instrument, comments, created;
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    bool has_date = false;
    double source_energy = 1486.6;
    double source_voltage = 0.0, source_current = 0.0;
    double spot_width = 0.0, spot_length = 0.0;
    int storage_method = 0;
    double acquisition_time = 1.0;
    int periods = 1;
    double pass_energy = kAvantageUnset;
    double work_function = kAvantageUnset;
    std::string lens_mode;
    std::string floodgun_current, floodgun_energy, floodgun_description;
    bool apply_transmission = false;
    int coefficient_count = 0;
    double coefficients[8] = {};
    // Image dumps: "DS_ACPROPID_XPSIMAGE_PEAK_ENERGY".
    double peak_energy = 0.0;
    std::vector<CAvantageDataAxis> data_axes;
    // The length (last - first + 1) of the data axis declared first.
    long long first_axis_length = 0;
    double energy_start = 0.0, energy_step = 0.0;
    int energy_count = 0;
};

// One data section's "$AXISVALUE=" values.
struct CAvantageAxisValues {
    std::string position;
    bool has_etch_time = false, has_x = false, has_y = false;
    double etch_time = 0.0, x = 0.0, y = 0.0;
    bool has_iteration1 = false;
    double iteration1 = 0.0;
};

namespace avantage {

enum class HeaderResult { kRead, kFailed, kNoBlocks };

// Reads the header up to and including the space axes. Each complete
// space-axis line goes to `on_axis` with its data axis; `image` reads the
// trailing character of image dumps.
HeaderResult ReadHeader(CLabStream& in, CVamasExp& exp, int dump_index, CAvantageDump& dump, bool image,
                        const std::function<void(const CAvantageSpaceAxis&)>& on_axis);

// Reads lines up to the one that begins with "$DATA=", which it returns,
// taking the axis values on the way. In dumps with `iterations`, an
// "Iteration" value fills the etch time (the later line wins).
std::string ReadSectionStart(CLabStream& in, CAvantageAxisValues& values, bool iterations);
// The number of "LIST@" lines of `points` values.
long long ListLines(long long points);
// Reads `lines` LIST@ lines into `out` (its size is the point count);
// returns the points filled.
// With `absorb`, a stream error ends the reading, and the stream keeps a
// note of where the file ended.
int ReadListLines(CLabStream& in, long long lines, std::vector<double>& out, bool absorb);

// Throws CLabStreamError when the rest of the dump cannot hold `sections`
// sections of `points` values (the read failure reading them would meet).
void RequireSections(CLabStream& in, long long sections, long long points);

// Species naming.
// `rest`, when given, receives what follows the element ("1s" of C1s),
// empty when the name is not an element's.
std::string SpeciesFromTitle(const std::string& title, std::string* rest = nullptr);
// The title, or "Region %d" with the dump index.
std::string BlockTitle(const CAvantageDump& dump, int dump_index);

// Sets the block fields shared by every parser: variables ("Counts" x
// ordinates, then "Transmission" when asked), technique, source, analyser,
// comments, date, names, energy axis and ordinate points, transmission
// values; adds the region to the header. Image blocks leave the MFP
// exponent and escape-depth type alone.
void ApplyBlockTemplate(CVamasBlock& block, CVamasExp& exp, const CAvantageDump& dump, int dump_index, int ordinates,
                        bool transmission, bool image = false);
// Scale of each point of a block's ordinates: acquisition time times
// periods for storage method 1, and the transmission (over the reference)
// when the dump asks for it to be applied.
std::vector<double> PointScale(const CVamasBlock& block, const CAvantageDump& dump, bool transmission);
// Puts `values` (those read) into ordinate `variable`; too few read sets it
// to 0, which the stream keeps a note of.
void StoreSection(CLabStream& in, CVamasBlock& block, int variable, const std::vector<double>& values, int filled,
                  const std::vector<double>& scale);

}  // namespace avantage
