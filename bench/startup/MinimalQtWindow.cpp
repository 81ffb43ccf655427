// The baseline of the start-up timing: a Qt program that shows one empty
// main window maximised and, with --quit-when-shown, leaves once it is painted.
// With --menu-bar the window has a bar of text menus, the program's own
// before a document opens (File, View, Help), each with its items.
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("QuorXPS");
    if (QCoreApplication::arguments().contains("--menu-bar")) {
        QMenu* file = window.menuBar()->addMenu("&File");
        for (const char* item : {"&New\tCtrl+N", "&Open...\tCtrl+O", "&Convert...", "E&xit"})
            file->addAction(item);
        QMenu* view = window.menuBar()->addMenu("&View");
        view->addAction("&Toolbar")->setCheckable(true);
        view->addAction("&Status Bar")->setCheckable(true);
        QMenu* help = window.menuBar()->addMenu("&Help");
        help->addAction("&About QuorXPS...");
        help->addAction("&Help");
    }
    window.showMaximized();
    if (QCoreApplication::arguments().contains("--quit-when-shown"))
        QTimer::singleShot(0, &app, [] {
            QApplication::processEvents();
            QApplication::quit();
        });
    return QApplication::exec();
}
