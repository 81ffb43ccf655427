#include "formats/FormatServices.h"

#include "app/QuorXPSApp.h"
#include "formats/vendor/PlinexFile.h"
#include "formats/vendor/SSIFiles.h"
#include "formats/vendor/ScientaIgor.h"
#include "platform/RecordingReporter.h"
#include "vamas/VendorTransmission.h"

#include <memory>

namespace qx {

namespace {

// A reader kept only to evaluate the transmission function it read; it
// tells nothing, so its reporter keeps nothing.
struct TransmissionReader {
    CRecordingReporter reporter;
    CScientaIgor reader{reporter};
};

std::optional<VendorTransmission> LoadIgorTransmission(const std::string& analyser, const std::string& path,
                                                       const std::string& match1, double passEnergy,
                                                       const std::string& match2)
{
    auto kept = std::make_shared<TransmissionReader>();
    CScientaIgor& reader = kept->reader;
    reader.ReadTransmissionParameters(analyser, match1, passEnergy, match2, path);
    if (reader.m_transmission_found != 1)
        return std::nullopt;
    return VendorTransmission(
        [kept, passEnergy](double e) { return kept->reader.EvaluateTransmission(e, passEnergy); });
}

// Vendor line tables become own library files before the library loads them.
int ConvertVendorLibrary(int type, const std::string& path, const std::string& output, qx::IReporter& reporter)
{
    if (type == CQuorXPSApp::kLibSSIType1 || type == CQuorXPSApp::kLibSSIType2)
        return CSSIFiles(reporter).ExportLibrary(type == CQuorXPSApp::kLibSSIType1 ? 0 : 1, path, output);
    if (type == CQuorXPSApp::kLibPZR)
        return CPlinexFile(reporter).ExportLibrary(path, output);
    return 0;
}

}  // namespace

void RegisterFormatServices()
{
    SetVendorTransmissionLoader(LoadIgorTransmission);
    CQuorXPSApp::SetLibraryConverter(ConvertVendorLibrary);
}

}  // namespace qx
