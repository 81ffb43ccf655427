#include "processing/ReadVamasFile.h"

#include "fit/LineShape.h"
#include "platform/StringUtil.h"
#include "processing/BlockReplay.h"
#include "settings/Settings.h"
#include "vamas/VamasException.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasLineShapeFile.h"

#include <exception>
#include <new>
#include <vector>

namespace {

// Omicron (MATRIX) or NPL transmission files for blocks with one corresponding variable.
void UpdateTransmissions(CVamasFile& file, bool matrix, bool npl)
{
    for (CVamasBlock& block : file.m_blocks) {
        if (block.GetNumberOfCorrespondingVariables() != 1)
            continue;
        std::string path;
        std::string name;
        if (matrix) {
            // The pass-energy file first, then the instrument's default file.
            for (const char* which : {"", "default file"}) {
                name = which;
                block.GetTransmissionFileName(path, name, "OMI");
                if (path.empty())
                    continue;
                if (*which == '\0')
                    block.AddTransmissionVariable(1.0);
                double a = 0.0;
                double b = 0.0;
                if (block.LoadOmicronTransmission(path, a, b)) {
                    block.AddCommentLine("Omicron Transmission Updated from : " + name + " : " + path);
                    block.AddCommentLine(qx::Format("Omicron Calibration Coefficients a = %lg , b = %lg", a, b));
                    break;
                }
            }
        } else if (npl) {
            block.GetTransmissionFileName(path, name, "NPL");
            if (path.empty())
                continue;
            block.AddTransmissionVariable(1.0);
            if (block.LoadNPLTransmission(path))
                block.AddCommentLine("NPL Transmission Updated from : " + name + " : " + path);
        }
    }
}

// What the text read leaves to the analysis, in the order of a read: the
// transmission files, then the processed data rebuilt from the saved
// history with one list of line shapes shared by the whole file (data line
// shapes read its blocks) and the file's libraries, then the spectral-region
// list.
void Rebuild(CVamasFile& file)
{
    const CSettings* settings = GetSettings();
    UpdateTransmissions(file, file.GetExperiment().GetMatrixFlag() != 0,
                        settings != nullptr && settings->m_update_npl_transmission);
    std::vector<CLineShape> line_shapes;
    const CVamasLineShapeFile data(file);
    for (CVamasBlock& block : file.m_blocks)
        ReplayHistory(block, file.GetLibraries(), line_shapes, &data);
    if (file.GetSpectralRegionCount() == 0)
        file.BuildSpectralRegionList();
}

}  // namespace

int ReadVamasFile(CVamasFile& file, const std::string& path, std::string* reason, const void* progress_owner)
{
    if (!file.Read(path, 0, reason, progress_owner))
        return 0;
    // A failure while rebuilding fails the read as a failure inside the text does.
    std::string failure;
    try {
        Rebuild(file);
        return 1;
    } catch (const CVamasException& e) {
        file.m_last_error = e.GetMessage();
    } catch (const std::bad_alloc&) {
        failure = "not enough memory";
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown error";
    }
    if (!failure.empty())
        file.m_last_error = "Error reading VAMAS file: " + failure;
    file.m_read_failed = true;
    if (reason != nullptr)
        *reason = file.m_last_error;
    return 0;
}

std::unique_ptr<CVamasFile> OpenVamasFile(const std::string& path, bool show_warning, std::string* error,
                                          const void* progress_owner)
{
    auto file = std::make_unique<CVamasFile>();
    if (!ReadVamasFile(*file, path, error, progress_owner))
        return nullptr;
    if (error != nullptr)
        error->clear();
    if (show_warning)
        file->ShowReadWarning();
    return file;
}
