#include "vamas/VamasSave.h"

#include "app/QuorXPSApp.h"
#include "platform/AtomicFile.h"
#include "vamas/VamasException.h"
#include "vamas/VamasTextStream.h"

#include <exception>

CVamasSaveResult SaveVamasText(const std::string& path, const std::function<void(std::ostream&)>& write)
{
    CVamasSaveResult result;
    qx::CAtomicFile file(path);
    if (!file.Open()) {
        result.failure = EVamasSaveFailure::kOpen;
        result.message = "Cannot create " + path;
        return result;
    }
    try {
        write(file.Stream());
    } catch (const CVamasException& e) {
        result.failure = EVamasSaveFailure::kVamas;
        result.message = e.GetMessage() != nullptr ? e.GetMessage() : "";
    } catch (const CVamasStreamError& e) {
        result.failure = EVamasSaveFailure::kStream;
        result.message = e.what();
    } catch (const std::ios_base::failure& e) {
        result.failure = EVamasSaveFailure::kStream;
        result.message = e.what();
    } catch (const std::exception& e) {
        result.failure = EVamasSaveFailure::kStandard;
        result.message = e.what();
    } catch (...) {
        result.failure = EVamasSaveFailure::kUnknown;
    }
    if (!result.Ok()) {
        file.Discard();
        return result;
    }
    if (!file.Commit()) {
        result.failure = EVamasSaveFailure::kStream;
        result.message = "Cannot write " + path;
    }
    return result;
}

void StoreVamasSaveFailure(const CVamasSaveResult& result)
{
    CQuorXPSApp* app = GetQuorXPSApp();
    if (app == nullptr || result.Ok())
        return;
    if (result.failure == EVamasSaveFailure::kVamas)
        app->SetErrorText(result.message);
    else
        app->SetErrorText("Error writing VAMAS file: " + (result.message.empty() ? std::string("unknown error") : result.message));
}
