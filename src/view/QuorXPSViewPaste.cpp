/*
 * Turns clipboard text into an open document. Text that starts with the VAMAS identifier is
 * written to a file and opened from there; other text goes through the replaceable
 * ClipboardTextConverter, which by default reads RBD column text, and the resulting blocks are
 * handed straight to a document. PasteVamasFromClipboard takes both routes and asks for a file
 * name for VAMAS text, while PasteVamasFileFromClipboard takes VAMAS text only and writes to the
 * application's temporary path.
 */
#include "view/QuorXPSView.h"

#include "app/AppPaths.h"
#include "app/ApplicationLinks.h"
#include "app/ApplicationShell.h"
#include "shell/QuorXPSDoc.h"
#include "formats/vendor/RBDFile.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DesktopReporter.h"
#include "platform/DesktopServices.h"
#include "vamas/DefaultAngleQuestion.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <cctype>

std::function<std::unique_ptr<CVamasFile>(const std::string&)> CQuorXPSView::ClipboardTextConverter =
    CQuorXPSView::ConvertRbdClipboardText;

// Returns null when the text converts to no block; otherwise each block is copied into a new file
// together with the shared header.
std::unique_ptr<CVamasFile> CQuorXPSView::ConvertRbdClipboardText(const std::string& text)
{
    // The blank anode keeps the converter's Al source.
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    qx::CDesktopReporter reporter;
    if (CRBDFile(reporter).ConvertClipboard(text.c_str(), " ", header, blocks) == 0 || blocks.empty())
        return nullptr;
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment() = header;
    file->SetNumberOfBlocks(static_cast<int>(blocks.size()));
    for (std::size_t i = 0; i < blocks.size(); ++i)
        file->GetBlock(static_cast<int>(i))->CopyFrom(blocks[i], header, static_cast<int>(i), 0, 1, 1);
    return file;
}

namespace {
const char* const kVamasIdentifier = "VAMAS Surface Chemical Analysis Standard Data Transfer Format 1988 May 4";

// The clipboard text without its leading white space; empty when there is none.
std::string ClipboardText()
{
    const std::optional<std::string> text = qx::Desktop().GetClipboardText();
    if (!text)
        return {};
    std::size_t start = 0;
    // The cast is needed: std::isspace is undefined for negative char values, which bytes of
    // non-ASCII text can be.
    while (start < text->size() && std::isspace(static_cast<unsigned char>((*text)[start])))
        ++start;
    return text->substr(start);
}

// False when the writer cannot open or commit; callers open the document only after true.
bool WriteText(const std::string& path, const std::string& text)
{
    qx::CAtomicFileWriter writer(path);
    if (!writer.Open())
        return false;
    writer.Write(text);
    return writer.Commit();
}
}  // namespace

// rfind with position 0 tries the start of the text only, so leading white space must already be
// gone, as ClipboardText sees to.
bool CQuorXPSView::IsVamasText(const std::string& text) { return text.rfind(kVamasIdentifier, 0) == 0; }

// The target is used for converted text only; VAMAS text is opened from the saved file.
void CQuorXPSView::PasteVamasFromClipboard(CQuorXPSDoc* target)
{
    const std::string text = ClipboardText();
    if (IsVamasText(text)) {
        qx::FileDialogSpec spec;
        spec.title = "Save VAMAS Data from Clipboard";
        spec.filter = "VAMAS (*.vms)|*.vms|All Files (*.*)|*.*||";
        spec.default_ext = "vms";
        const std::optional<std::string> path = qx::Desktop().ChooseSaveFile(spec);
        if (!path || path->empty())
            return;
        if (!WriteText(*path, text)) {
            qx::Desktop().Message("Could not write the file\n" + *path, qx::MsgButtons::Ok, qx::MsgIcon::Error);
            return;
        }
        // Reached only after a successful write, so a cancelled dialog leaves the question as it
        // was.
        if (CDefaultAngleQuestion* angle = GetAppAngleQuestion())
            angle->Rearm();
        OpenAppVamasDocument(*path);
        return;
    }
    // Column text of other instruments, when a converter is installed; text
    // that gives no block ends the paste.
    std::unique_ptr<CVamasFile> converted = ClipboardTextConverter ? ClipboardTextConverter(text) : nullptr;
    if (!converted || converted->GetNumberOfBlocks() == 0)
        return;
    CQuorXPSDoc* document = target ? target : CQuorXPSDoc::From(NewAppVamasDocument());
    if (!document)
        return;
    converted->BuildSpectralRegionList();
    converted->RenumberBlocks();
    document->SetModifiedFlag(true);
    // The document receives the file through release(); the region list and block numbers are
    // built before that, and the views are told last.
    document->SetMainVamasFile(converted.release());
    document->UpdateAllViews(nullptr);
}

void CQuorXPSView::PasteVamasFileFromClipboard()
{
    const std::string path = GetAppTempFilePath();
    if (path.empty())
        return;
    const std::string text = ClipboardText();
    if (!IsVamasText(text))
        return;  // only VAMAS text is taken
    if (!WriteText(path, text)) {
        qx::Desktop().Message("Could not write the file\n" + path, qx::MsgButtons::Ok, qx::MsgIcon::Error);
        return;
    }
    if (CDefaultAngleQuestion* angle = GetAppAngleQuestion())
        angle->Rearm();
    OpenAppVamasDocument(path);
}
