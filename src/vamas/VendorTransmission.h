// Vendor transmission-parameter files (the SPECS ".trf" file) are read by the
// converters, which register their reader here at start-up; the block loads
// such a file through it.
#pragma once

#include <functional>
#include <optional>
#include <string>

// Transmission at a kinetic energy, for the pass energy the set was chosen by.
using VendorTransmission = std::function<double(double kineticEnergy)>;

// Looks up the set of `path` that the analyser name, the two match strings
// and the pass energy select; empty when the file holds none.
using VendorTransmissionLoader = std::optional<VendorTransmission> (*)(const std::string& analyser,
                                                                       const std::string& path,
                                                                       const std::string& match1, double passEnergy,
                                                                       const std::string& match2);

// Installs the reader (null removes it).
void SetVendorTransmissionLoader(VendorTransmissionLoader loader);
// The installed reader, or null.
VendorTransmissionLoader GetVendorTransmissionLoader();
