#include "processing/ReadVamasFile.h"

#include "fit/LineShape.h"
#include "platform/StringUtil.h"
#include "processing/BlockReplay.h"
#include "quant/blocks/BlockTransmission.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasException.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasLineShapeFile.h"

#include <exception>
#include <new>
#include <vector>

namespace {

// Omicron (MATRIX) or NPL transmission files beside the help file for blocks
// with one corresponding variable.
void UpdateTransmissions(CVamasFile& file, bool matrix, bool npl, const std::string& help_path)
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
                GetTransmissionFileName(block, path, name, "OMI", help_path);
                if (path.empty())
                    continue;
                if (*which == '\0')
                    AddTransmissionVariable(block, 1.0);
                double a = 0.0;
                double b = 0.0;
                if (LoadOmicronTransmission(block, path, a, b)) {
                    block.AddCommentLine("Omicron Transmission Updated from : " + name + " : " + path);
                    block.AddCommentLine(qx::Format("Omicron Calibration Coefficients a = %lg , b = %lg", a, b));
                    break;
                }
            }
        } else if (npl) {
            GetTransmissionFileName(block, path, name, "NPL", help_path);
            if (path.empty())
                continue;
            AddTransmissionVariable(block, 1.0);
            if (LoadNPLTransmission(block, path))
                block.AddCommentLine("NPL Transmission Updated from : " + name + " : " + path);
        }
    }
}

// What the text read leaves to the analysis, in the order of a read: the
// transmission files, then the processed data rebuilt from the saved
// history with one list of line shapes shared by the whole file (data line
// shapes read its blocks) and the file's libraries, then the spectral-region
// list.
void Rebuild(CVamasFile& file, const std::string& help_path)
{
    const CSettings* settings = GetSettings();
    UpdateTransmissions(file, file.GetExperiment().GetMatrixFlag() != 0,
                        settings != nullptr && settings->m_update_npl_transmission, help_path);
    std::vector<CLineShape> line_shapes;
    const CVamasLineShapeFile data(file);
    for (CVamasBlock& block : file.m_blocks)
        ReplayHistory(block, file.GetLibraries(), line_shapes, &data);
    if (file.GetSpectralRegionCount() == 0)
        file.BuildSpectralRegionList();
}

}  // namespace

int ReadVamasFile(CVamasFile& file, const std::string& path, std::string* reason, const void* progress_owner,
                  const std::string& help_path)
{
    if (!file.Read(path, 0, reason, progress_owner))
        return 0;
    // A failure while rebuilding fails the read as a failure inside the text does.
    std::string failure;
    try {
        Rebuild(file, help_path);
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
                                          const void* progress_owner, const std::string& help_path,
                                          const CElementLibraries& libraries, qx::IReporter* reporter,
                                          CDefaultAngleQuestion* angle)
{
    auto file = std::make_unique<CVamasFile>();
    file->SetLibraries(libraries);
    if (reporter != nullptr)
        file->SetReporter(*reporter, angle);
    if (!ReadVamasFile(*file, path, error, progress_owner, help_path))
        return nullptr;
    if (error != nullptr)
        error->clear();
    if (show_warning)
        file->ShowReadWarning();
    return file;
}
