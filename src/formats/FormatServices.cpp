#include "formats/FormatServices.h"

#include "formats/vendor/ScientaIgor.h"
#include "vamas/VendorTransmission.h"

#include <memory>

namespace qx {

namespace {

std::optional<VendorTransmission> LoadIgorTransmission(const std::string& analyser, const std::string& path,
                                                       const std::string& match1, double passEnergy,
                                                       const std::string& match2)
{
    auto reader = std::make_shared<CScientaIgor>();
    reader->ReadTransmissionParameters(analyser, match1, passEnergy, match2, path);
    if (reader->m_transmission_found != 1)
        return std::nullopt;
    return VendorTransmission([reader, passEnergy](double e) { return reader->EvaluateTransmission(e, passEnergy); });
}

}  // namespace

void RegisterFormatServices()
{
    SetVendorTransmissionLoader(LoadIgorTransmission);
}

}  // namespace qx
