// Avantage data-space dumps built in the tests: a header of properties,
// the axis declarations and LIST@ data sections.
#pragma once

#include <string>
#include <vector>

namespace avtest {

struct DumpText {
    std::string format = "4";
    std::string container_line = ";Dump of DataSpace C:\\data\\Sample A\\ds1";
    std::vector<std::string> properties = {"DS_EXT_SUPROPID_TITLE='C1s Scan'",
                                           "DS_EXT_SUPROPID_SUBJECT='  first subject  '",
                                           "DS_GEPROPID_INSTRUMENT='Model B'",
                                           "DS_EXT_SUPROPID_CREATED=14/03/2021 10:20:30",
                                           "DS_SOPROPID_ENERGY=1486.6",
                                           "DS_ANPROPID_PASS=50",
                                           "DS_ANPROPID_LENS_MODE_NAME='Standard'"};
    bool summary = true;
    // Data-axis lines after "$DATAAXES=" and space-axis lines after "$SPACEAXES=".
    std::vector<std::string> data_axes = {"0 = 0 , 4, 1", "1 = 0 , 0, 0"};
    std::vector<std::string> space_axes = {"0 = 280 , 0.5 , 5 , ENERGY"};
    std::string sections = "$DATA=*,0\nLIST@ 0 = 10 , 20 , 30 , 40\nLIST@ 1 = 50\n";

    std::string Text() const
    {
        std::string t = "$FORMAT=" + format + "\n" + container_line + "\n$PROPERTIES=STD\n";
        for (const std::string& p : properties)
            t += p + "\n";
        if (summary)
            t += "$PROPERTIES=SUM\n";
        t += "$DATAAXES=" + std::to_string(data_axes.size()) + "\n";
        for (const std::string& d : data_axes)
            t += d + "\n";
        t += "$SPACEAXES=" + std::to_string(space_axes.size()) + "\n";
        for (const std::string& s : space_axes)
            t += s + "\n";
        return t + sections;
    }
};

// A section of `points` values v0, v0 + 1, ... after the given $DATA= line
// and axis-value lines.
inline std::string Section(const std::string& data, int points, double v0, const std::string& axis_values = "")
{
    std::string t = axis_values + data + "\n";
    for (int i = 0; i < points; i += 4) {
        t += "LIST@ " + std::to_string(i / 4) + " =";
        for (int j = i; j < i + 4 && j < points; ++j)
            t += (j > i ? " , " : " ") + std::to_string(v0 + j);
        t += "\n";
    }
    return t;
}

}  // namespace avtest
