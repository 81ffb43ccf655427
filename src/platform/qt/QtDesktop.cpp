/*
 * Carries out the program's desktop requests with Qt: plain types come in, are converted, a box or
 * chooser runs, and the outcome goes back as a value, or as false, null or nullopt when there is
 * none. Modal calls hold a CModalScope while their loop runs and take their parent from
 * DialogParent. Widgets of views sit in one process-wide map that the progress bars look up.
 * Printing needs a module loaded on demand; Printer() makes one printer that page setup and later
 * jobs share, and RunJob paints on whichever device a job ends up with. CQtDesktopScope installs
 * the desktop and puts the previous one back.
 */
#include "platform/qt/QtDesktop.h"

#include "platform/FileDialogFolder.h"
#include "platform/FileFilter.h"
#include "platform/ImageBuffer.h"
#include "platform/ModalScope.h"
#include "platform/Picture.h"
#include "platform/Printing.h"
#include "platform/StringUtil.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtSheetHost.h"
#include "platform/qt/QtDrawContext.h"
#include "platform/qt/QtIcons.h"
#include "platform/qt/QtImageDrawContext.h"
#include "platform/qt/QtPrintModule.h"
#include "platform/qt/QtPrintModuleLoader.h"
#include "platform/qt/QtPrintTarget.h"
#include "platform/qt/QtProgress.h"
#include "platform/qt/QtSvgPicture.h"
#include "platform/qt/QtFontDialog.h"
#include "platform/qt/QtServer.h"
#include "platform/qt/QtMainWindowHost.h"
#include "platform/qt/QtTermination.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QSaveFile>
#include <QScreen>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <unistd.h>

namespace qx::qt {
namespace {

// The QPointer turns null when its widget is destroyed, so a leftover entry yields no owner
// instead of a dangling pointer. The view serves as a key and is not dereferenced. There is no
// lock: use the map from the interface thread.
std::map<const CView*, QPointer<QWidget>>& ViewWidgets()
{
    static std::map<const CView*, QPointer<QWidget>> widgets;
    return widgets;
}

// Builds Qt's filter list, with entries joined by ";;". A name "Text files (*.txt)" with the
// patterns *.txt and *.md gives "Text files (*.txt *.md)". "*.*" becomes "*", because Qt would
// take the dot literally and hide names without one.
QString QtFilter(const std::string& filter)
{
    QStringList out;
    for (const FileFilter& f : ParseFileFilter(filter)) {
        QStringList patterns;
        for (const std::string& p : f.patterns)
            patterns << (p == "*.*" ? QStringLiteral("*") : ToQString(p));
        QString name = ToQString(f.name);
        // The name may already end with its patterns in parentheses.
        const int open = name.lastIndexOf('(');
        // With open at 0 the whole name is in parentheses and cutting it would leave nothing, so
        // it stays; -1 means there is no parenthesis.
        if (open > 0 && name.endsWith(')'))
            name = name.left(open).trimmed();
        out << name + QStringLiteral(" (") + patterns.join(' ') + QStringLiteral(")");
    }
    return out.join(QStringLiteral(";;"));
}

// The inner QImage only wraps the buffer, with rows of width * 4 bytes; copy() gives the result
// its own pixels, so it stays valid after the buffer changes or goes away.
QImage ToQImage(const CImageBuffer& image)
{
    return QImage(reinterpret_cast<const uchar*>(image.Data()), image.Width(), image.Height(),
                  static_cast<qsizetype>(image.Width()) * 4, QImage::Format_RGB32)
        .copy();
}

// Returns what the print loop returns, or -1 when the device cannot be painted on. The page
// rectangle keeps just the size of PageRect and starts at 0, 0. The painter is ended before the
// return, which completes the output on the device.
int RunJob(IPrintable& printable, CPrintInfo& info, QPagedPaintDevice& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return -1;
    const QRect page = CQtPrintTarget::PageRect(printer);
    info.page_rect = CRect(0, 0, page.width(), page.height());
    CQtPrintTarget target(printer, painter);
    const int pages = RunPrintLoop(printable, info, target);
    painter.end();
    return pages;
}


// Qt's own file dialog opens small, with its size, type and date columns
// cut: it opens large enough to show them whole. Its filters ignore case.
void FitFileDialog(QFileDialog& dlg)
{
    // Filters match names in either case: "*.CSV" lists "a.csv" too.
    dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
    // Widths are measured from sample texts in the dialog's own font, so they grow with it. The
    // tree exists only in Qt's own dialog, hence the test for null; column 0, the name, is left as
    // it is.
    const QFontMetrics fm(dlg.font());
    if (auto* tree = dlg.findChild<QTreeView*>()) {
        tree->header()->resizeSection(1, fm.horizontalAdvance(QStringLiteral("1,023.9 KiB      ")));
        tree->header()->resizeSection(2, fm.horizontalAdvance(QStringLiteral("Markdown document  ")));
        tree->header()->resizeSection(3, fm.horizontalAdvance(QStringLiteral("31 Dec 2026 23:59:59    ")));
    }
    // At least 140 average characters by 30 lines, but no more than nine tenths of the free screen
    // area: where 1000 pixels of height are available, the dialog gets 900 at most.
    QSize size = dlg.sizeHint().expandedTo(QSize(fm.averageCharWidth() * 140, fm.lineSpacing() * 30));
    if (const QScreen* screen = dlg.screen() ? dlg.screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dlg.resize(size);
}
}  // namespace

CQtDesktop::CQtDesktop() = default;

CQtDesktop::~CQtDesktop()
{
    // Qt's stack of override cursors belongs to the application, not to this object; an entry left
    // on it would keep the wait cursor showing after the desktop is gone.
    while (m_wait_depth > 0)
        EndWaitCursor();
}

QWidget* CQtDesktop::DialogParent()
{
    // Only a window on screen: a closed dialog may still be active while it waits to be deleted.
    if (QWidget* active = QApplication::activeModalWidget(); active && active->isVisible())
        return active;
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    QWidget* main = CQtMainWindowHost::MainWidget();
    return main && main->isVisible() ? main : nullptr;
}

void CQtDesktop::RegisterViewWidget(const CView* view, QWidget* widget)
{
    // A second registration of the same view replaces the first.
    ViewWidgets()[view] = widget;
}

void CQtDesktop::UnregisterViewWidget(const CView* view)
{
    // Must happen before the view's address can be used again, or a new view there would find the
    // old widget. An unknown view is ignored.
    ViewWidgets().erase(view);
}

namespace {

// The print module, or null after telling the user why it cannot be loaded.
const QtPrintModule* PrintModule()
{
    // The user is told here on each failed call, so callers that get null just return their own
    // failure value and show nothing more.
    std::string error;
    const QtPrintModule* module = CQtPrintModuleLoader::Get(&error);
    if (module == nullptr)
        Desktop().Message("QuorXPS cannot print or make pictures: its print module does not load (" + error + ").",
                          MsgButtons::Ok, MsgIcon::Error);
    return module;
}

}  // namespace

QPagedPaintDevice* CQtDesktop::Printer()
{
    // A failed load leaves m_printer empty, so the next call tries again. Once made, the printer
    // is kept, and with it the page layout chosen in print setup.
    if (!m_printer)
        if (const QtPrintModule* module = PrintModule())
            m_printer.reset(module->new_printer());
    return m_printer.get();
}

MsgAnswer CQtDesktop::MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                                 MsgIcon icon)
{
    QMessageBox box(DialogParent());
    box.setWindowTitle(ToQString(caption));
    box.setText(ToQString(text));
    switch (icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::None: break;
    }
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case MsgButtons::Ok: set = QMessageBox::Ok; break;
    case MsgButtons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MsgButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case MsgButtons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case MsgButtons::RetryCancel: set = QMessageBox::Retry | QMessageBox::Cancel; break;
    case MsgButtons::AbortRetryIgnore: set = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
    }
    box.setStandardButtons(set);
    // Held until the answer is returned. When termination is requested, the -1 below matches no
    // button and exec() is not called, so the second switch decides as for a closed box: YesNo
    // gives No, OkCancel gives Cancel.
    const CModalScope modal;
    // Once the program is told to end, nothing waits for an answer.
    switch (CQtTermination::Requested() ? -1 : box.exec()) {
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Retry: return MsgAnswer::Retry;
    case QMessageBox::Abort: return MsgAnswer::Abort;
    case QMessageBox::Ignore: return MsgAnswer::Ignore;
    case QMessageBox::Ok: return MsgAnswer::Ok;
    default: break;
    }
    // Closed without a button: the answer that means "no action".
    switch (buttons) {
    case MsgButtons::Ok: return MsgAnswer::Ok;
    case MsgButtons::YesNo: return MsgAnswer::No;
    case MsgButtons::AbortRetryIgnore: return MsgAnswer::Abort;
    default: return MsgAnswer::Cancel;
    }
}

std::unique_ptr<IProgress> CQtDesktop::CreateProgress(const ProgressSpec& spec)
{
    QWidget* owner = nullptr;
    // A view that is not registered, or whose widget is already destroyed, leaves owner null, and
    // the bar then becomes a window of its own.
    if (auto it = ViewWidgets().find(static_cast<const CView*>(spec.owner)); it != ViewWidgets().end())
        owner = it->second;
    auto* bar = new QProgressBar(owner);
    if (owner) {
        bar->setGeometry(ToQRect(spec.rect));
    } else {
        bar->setWindowTitle(ToQString(kProgramName));
        // As a window the bar needs a usable size: a rectangle 50 wide and 10 high gives 200 by
        // 20. The position in the rectangle is used only inside an owner.
        bar->resize(std::max(200, spec.rect.Width()), std::max(20, spec.rect.Height()));
    }
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->show();
    return std::make_unique<CQtProgress>(bar);
}

std::unique_ptr<IProgress> CQtDesktop::CreateProgressDialog(const std::string& text, bool cancel)
{
    // The text, the bar and Cancel, over the main window.
    auto* dialog = new QDialog(DialogParent(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setWindowTitle(ToQString(kProgramName));
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel(ToQString(text), dialog);
    auto* bar = new QProgressBar(dialog);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setMinimumWidth(320);
    layout->addWidget(label);
    layout->addWidget(bar);
    auto progress = std::make_unique<CQtProgress>(bar, dialog, label);
    if (cancel) {
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, dialog);
        CQtProgress* target = progress.get();
        // Two ways lead to Cancel(): the button, and Escape, which rejects the dialog itself. The
        // lambdas hold a raw pointer and so rely on Context() going away together with the
        // progress object, as Qt then drops the connections.
        QObject::connect(buttons, &QDialogButtonBox::rejected, target->Context(), [target] { target->Cancel(); });
        QObject::connect(dialog, &QDialog::rejected, target->Context(), [target] { target->Cancel(); });
        layout->addWidget(buttons);
    }
    dialog->setObjectName(QStringLiteral("qx_progress_dialog"));
    // Shown without a loop of its own: the caller gets the progress object at once and carries on
    // with its work.
    dialog->show();
    return progress;
}

std::optional<std::vector<std::string>> CQtDesktop::ChooseOpenFiles(const FileDialogSpec& spec)
{
    QFileDialog dlg(DialogParent(), ToQString(spec.title), ToQString(FileDialogStartFolder(spec)),
                    QtFilter(spec.filter));
    // Has to come before FitFileDialog, which looks for the tree view that only Qt's own dialog
    // contains. The other file choosers keep the same order.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(spec.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    FitFileDialog(dlg);
    if (!spec.default_name.empty())
        dlg.selectFile(ToQString(spec.default_name));
    const CModalScope modal;
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    std::vector<std::string> paths;
    for (const QString& f : dlg.selectedFiles())
        paths.push_back(FromQString(f));
    if (paths.empty())
        return std::nullopt;
    // Reached only with at least one path, so front() is valid; a cancelled dialog leaves the
    // working folder alone.
    NoteWorkingFolder(paths.front());
    return paths;
}

std::optional<std::string> CQtDesktop::ChooseSaveFile(const FileDialogSpec& spec)
{
    QFileDialog dlg(DialogParent(), ToQString(spec.title), ToQString(FileDialogStartFolder(spec)),
                    QtFilter(spec.filter));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    FitFileDialog(dlg);
    // The dialog appends the suffix itself before it asks about overwriting.
    std::string ext = spec.default_ext;
    // ".csv" and "csv" both give the suffix "csv"; an empty extension sets none.
    if (!ext.empty() && ext.front() == '.')
        ext.erase(0, 1);
    if (!ext.empty())
        dlg.setDefaultSuffix(ToQString(ext));
    if (!spec.default_name.empty())
        dlg.selectFile(ToQString(spec.default_name));
    const CModalScope modal;
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    std::string chosen = WithDefaultExtension(FromQString(dlg.selectedFiles().front()), spec.default_ext);
    NoteWorkingFolder(chosen);
    return chosen;
}

std::optional<std::string> CQtDesktop::ChooseFolder(const std::string& title, const std::string& initial_dir)
{
    QFileDialog dlg(DialogParent(), ToQString(title), ToQString(FolderDialogStartFolder(initial_dir)));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    FitFileDialog(dlg);
    const CModalScope modal;
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    std::string chosen = FromQString(dlg.selectedFiles().front());
    // The flag is passed here because the path is itself a folder, not a file inside one.
    NoteWorkingFolder(chosen, true);
    return chosen;
}

void CQtDesktop::BeginWaitCursor()
{
    // Calls nest: after two begins and one end the depth is 1 and the wait cursor still shows.
    // Each begin needs its own end.
    ++m_wait_depth;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CQtDesktop::EndWaitCursor()
{
    // A surplus call is ignored; without this test it would take off an override cursor that other
    // code had set.
    if (m_wait_depth <= 0)
        return;
    --m_wait_depth;
    QApplication::restoreOverrideCursor();
}

COLORREF CQtDesktop::GetSysColour(SysColour which)
{
    // Read anew on each call, so a changed palette shows at once. Window maps to Base, the
    // background of text fields and lists, and not to QPalette::Window.
    const QPalette palette = QApplication::palette();
    switch (which) {
    case SysColour::Window: return FromQColor(palette.color(QPalette::Base));
    case SysColour::WindowText: return FromQColor(palette.color(QPalette::Text));
    case SysColour::Highlight: return FromQColor(palette.color(QPalette::Highlight));
    case SysColour::HighlightText: return FromQColor(palette.color(QPalette::HighlightedText));
    case SysColour::ButtonFace: return FromQColor(palette.color(QPalette::Button));
    case SysColour::ButtonText: return FromQColor(palette.color(QPalette::ButtonText));
    case SysColour::ButtonShadow: return FromQColor(palette.color(QPalette::Mid));
    case SysColour::ButtonDarkShadow: return FromQColor(palette.color(QPalette::Shadow));
    case SysColour::ButtonHighlight: return FromQColor(palette.color(QPalette::Light));
    case SysColour::ButtonLight: return FromQColor(palette.color(QPalette::Midlight));
    case SysColour::GrayText: return FromQColor(palette.color(QPalette::Disabled, QPalette::Text));
    }
    return DefaultSysColour(which);
}

bool CQtDesktop::ChooseColour(COLORREF& colour, std::array<COLORREF, 16>& custom)
{
    // Qt keeps its custom colours for the whole process, so the caller's 16 are copied in before
    // the dialog is built and copied out after it closes. The colour itself changes only on OK.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, ToQColor(custom[static_cast<std::size_t>(i)]));
    QColorDialog dlg(ToQColor(colour), DialogParent());
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    bool ok = false;
    {
        const CModalScope modal;
        ok = dlg.exec() == QDialog::Accepted;
    }
    // Custom colours edited in the dialog are kept, also on Cancel.
    for (int i = 0; i < 16; ++i)
        custom[static_cast<std::size_t>(i)] = FromQColor(QColorDialog::customColor(i));
    if (ok)
        colour = FromQColor(dlg.selectedColor());
    return ok;
}

bool CQtDesktop::ChooseFont(FontChoice& choice)
{
    CQtFontDialog dlg(choice, DialogParent());
    const CModalScope modal;
    // On Cancel the caller's choice stays untouched.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    choice = dlg.Choice();
    return true;
}

bool CQtDesktop::SetClipboardText(const std::string& text)
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(ToQString(text));
    return true;
}

std::optional<std::string> CQtDesktop::GetClipboardText()
{
    QClipboard* clipboard = QApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    // nullopt means that the clipboard offers no text, which a caller can tell from an empty
    // string.
    if (!data || !data->hasText())
        return std::nullopt;
    return FromQString(data->text());
}

bool CQtDesktop::SetClipboardImage(const CImageBuffer& image)
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard || image.IsEmpty())
        return false;
    clipboard->setImage(ToQImage(image));
    return true;
}

bool CQtDesktop::SetClipboardPicture(const std::string& svg, const CImageBuffer* image)
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard || svg.empty())
        return false;
    // One data object carries several formats, and the program that pastes takes the one it knows.
    // The SVG is required; the bitmap is optional and is offered both as image data and as PNG
    // bytes encoded in memory.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/svg+xml"), QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    if (image && !image->IsEmpty()) {
        const QImage q = ToQImage(*image);
        data->setImageData(q);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        q.save(&buffer, "PNG");
        data->setData(QStringLiteral("image/png"), png);
    }
    // The clipboard takes ownership of the data here, so it must not be deleted or used
    // afterwards.
    clipboard->setMimeData(data);
    return true;
}

bool CQtDesktop::OpenWithDesktop(const std::string& path_or_url)
{
    const QString s = ToQString(path_or_url);
    // Text without a scheme is taken as a path: "notes.txt" becomes a file URL in the current
    // directory, even if no such file exists.
    const QUrl url = QUrl::fromUserInput(s, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (!url.isValid())
        return false;
#ifdef Q_OS_LINUX
    // xdg-open starts whatever it finds and reports only through its exit
    // status that no browser is there (it returns at once then); a browser
    // it keeps running in front is taken as success.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
        // Allocated with the application as parent because it may outlive this call while a
        // browser keeps running. deleteLater acts only from the event loop, so the exit status can
        // still be read below after the process has finished.
        auto* opener = new QProcess(qApp);
        QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
        QObject::connect(opener, &QProcess::errorOccurred, opener, &QObject::deleteLater);
        opener->start(QStringLiteral("xdg-open"), {url.toString()});
        // The waits block the interface thread for up to 2 seconds for the start and 1.5 for the
        // end. If xdg-open does not start, control falls through to QDesktopServices.
        if (opener->waitForStarted(2000)) {
            if (!opener->waitForFinished(1500))
                return true;
            return opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
        }
    }
#endif
    return QDesktopServices::openUrl(url);
}

std::unique_ptr<CDrawContext> CQtDesktop::CreateImageContext(CImageBuffer& image, double dpi)
{
    // Callers get either a working context or null, so they need to test the pointer and nothing
    // else.
    if (image.IsEmpty())
        return nullptr;
    auto dc = std::make_unique<CQtImageDrawContext>(image, dpi);
    if (!dc->IsValid())
        return nullptr;
    return dc;
}

std::unique_ptr<CDrawContext> CQtDesktop::CreateMeasureContext()
{
    // Static, so that the image is still there while a returned context is in use. Measure
    // contexts all share this one pixel and are of use for measuring, not for drawing.
    static CImageBuffer scratch(1, 1);
    double dpi = 96.0;
    if (QScreen* screen = QApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    return CreateImageContext(scratch, dpi);
}

std::unique_ptr<IPicture> CQtDesktop::CreatePicture(const PictureSpec& spec)
{
    // The module is needed though its pointer is not used here: without it the user is told and no
    // picture is made.
    if (PrintModule() == nullptr)
        return nullptr;
    return std::make_unique<CQtSvgPicture>(spec);
}

bool CQtDesktop::SaveImage(const CImageBuffer& image, const std::string& path)
{
    if (image.IsEmpty() || path.empty())
        return false;
    // QSaveFile writes beside the target and replaces it only in commit(), so a failed save leaves
    // an existing file as it was. The format is PNG whatever the extension says.
    QSaveFile file(ToQString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!ToQImage(image).save(&file, "PNG"))
        return false;
    return file.commit();
}

std::optional<CImageBuffer> CQtDesktop::LoadImage(const std::string& path)
{
    QImageReader reader(ToQString(path));
    // The size is asked for before decoding, so an oversized picture is refused without allocating
    // its pixels. Some formats do not report one; then Create() below is the check that remains.
    const QSize size = reader.size();
    if (size.isValid() &&
        (size.width() > CImageBuffer::kMaxSide || size.height() > CImageBuffer::kMaxSide))
        return std::nullopt;
    const QImage q = reader.read();
    if (q.isNull())
        return std::nullopt;
    const QImage rgb = q.convertToFormat(QImage::Format_RGB32);
    CImageBuffer image;
    if (!image.Create(rgb.width(), rgb.height()))
        return std::nullopt;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
        std::uint32_t* dst = image.Row(y);
        // The top byte is forced to FF, whatever it held: 0x00123456 is stored as 0xFF123456.
        for (int x = 0; x < rgb.width(); ++x)
            dst[x] = 0xFF000000u | (src[x] & 0x00FFFFFFu);
    }
    return image;
}

bool CQtDesktop::DrawProgramLogo(CImageBuffer& image)
{
    const QIcon logo = LoadProgramIcon("quorxps");
    if (logo.isNull() || image.IsEmpty())
        return false;
    // Wraps the caller's buffer without a copy, unlike ToQImage, so that painting lands in image.
    // The painter is declared later and thus ends before its target does.
    QImage target(reinterpret_cast<uchar*>(image.Data()), image.Width(), image.Height(),
                  static_cast<qsizetype>(image.Width()) * 4, QImage::Format_RGB32);
    // The picture at its size comes from the user's icon cache after the first
    // drawing (an SVG this rich costs milliseconds to draw at each start).
    const int side = std::min(image.Width(), image.Height());
    const QPixmap picture = logo.pixmap(QSize(side, side), 1.0);
    if (picture.isNull())
        return false;
    QPainter painter(&target);
    painter.drawPixmap((image.Width() - picture.width()) / 2, (image.Height() - picture.height()) / 2, picture);
    return true;
}

bool CQtDesktop::PrintSetup()
{
    QPagedPaintDevice* printer = Printer();
    if (printer == nullptr)
        return false;
    const CModalScope modal;
    // Get() is used without a test because a printer can only have come from a loaded module. The
    // settings go into the shared printer and apply to later jobs.
    return CQtPrintModuleLoader::Get()->page_setup(*printer, DialogParent());
}

int CQtDesktop::Print(IPrintable& printable, const PrintRequest& request)
{
    CPrintInfo info;
    info.direct = request.direct;
    info.preview = request.preview;
    // Asked first, so a document that declines costs no module load and shows no dialog. -1 stands
    // for a job that did not run; otherwise the result is that of the print loop.
    if (!printable.OnPreparePrinting(info))
        return -1;
    QPagedPaintDevice* printer = Printer();
    if (printer == nullptr)
        return -1;
    const QtPrintModule& module = *CQtPrintModuleLoader::Get();
    const QString title = ToQString(request.title);
    module.set_document(*printer, title);
    // A PDF path takes precedence over preview and the print dialog.
    if (!request.pdf_path.empty()) {
        // Into a temporary file beside the target, renamed over it when complete.
        const QString target = ToQString(request.pdf_path);
        // The process id keeps two running programs apart: "a.pdf" is written as "a.pdf.tmp123" by
        // process 123. In the same folder the rename stays within one file system.
        const QString temp = target + QStringLiteral(".tmp%1").arg(static_cast<int>(getpid()));
        int pages = 0;
        {
            // Lives in an inner block so that the device is destroyed, and its file closed, before
            // the file is renamed or removed. It takes over the page layout set in print setup.
            const std::unique_ptr<QPagedPaintDevice> pdf(module.new_pdf_printer(temp, printer->pageLayout()));
            module.set_document(*pdf, title);
            pages = RunJob(printable, info, *pdf);
        }
        // With no pages or an error the temporary file goes and an existing target is not touched.
        if (pages <= 0) {
            QFile::remove(temp);
            return pages;
        }
        // QFile::rename does not overwrite, so an older file has to be removed first.
        QFile::remove(target);
        if (!QFile::rename(temp, target)) {
            QFile::remove(temp);
            return -1;
        }
        return pages;
    }
    if (request.preview) {
        int pages = 0;
        const CModalScope modal;
        // Each call of the function paints from a fresh copy of info, so one rendering does not
        // affect the next. It captures locals by reference and must therefore run before preview()
        // returns; pages holds the result of the last run, or 0 without one.
        module.preview(*printer, DialogParent(), [&](QPagedPaintDevice& page_printer) {
            CPrintInfo page_info = info;
            page_info.preview = true;
            pages = RunJob(printable, page_info, page_printer);
        });
        return pages;
    }
    // A direct job skips the dialog and prints with the printer as it is set.
    if (!info.direct) {
        const CModalScope modal;
        if (!module.print_dialog(*printer, DialogParent(), info.min_page, info.max_page, info.from_page, info.to_page,
                                 ToQString(request.pdf_proposal)))
            return -1;
    }
    return RunJob(printable, info, *printer);
}

void CQtDesktop::Post(std::function<void()> task)
{
    // Queued even when called from the interface thread, so the task runs later from the event
    // loop and not inside Post. Tasks still waiting when m_context is destroyed are dropped.
    QMetaObject::invokeMethod(&m_context, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

std::unique_ptr<IServerSocket> CQtDesktop::Listen(const ServerSpec& spec, AcceptHandler on_accept)
{
    auto server = std::make_unique<CQtServer>(spec, std::move(on_accept));
    // A server that could not start listening is destroyed here, and the caller gets null.
    if (!server->IsListening())
        return nullptr;
    return server;
}

IDialogHost* CQtDesktop::CreateDialogHost(CDialog& dialog)
{
    // The desktop keeps no pointer to the host, so it does not delete it; the same holds for the
    // sheet and main window hosts below.
    return new CQtDialogHost(dialog);
}

ISheetHost* CQtDesktop::CreateSheetHost(CPropertySheet& sheet)
{
    return new CQtSheetHost(sheet);
}

IMainWindowHost* CQtDesktop::CreateMainWindowHost(CMainWindow& window)
{
    return new CQtMainWindowHost(window);
}

CQtDesktopScope::CQtDesktopScope() : m_previous(HasDesktop() ? &Desktop() : nullptr)
{
    // The previous desktop was saved in the initializer, before this call replaces it; it is null
    // if there was none.
    SetDesktop(&m_desktop);
    CQtTermination::Install();
}

CQtDesktopScope::~CQtDesktopScope()
{
    // Runs before the member m_desktop is destroyed, so the global pointer does not outlive its
    // object. Nested scopes must end in reverse order, or an ended desktop would be put back.
    SetDesktop(m_previous);
}

}  // namespace qx::qt
