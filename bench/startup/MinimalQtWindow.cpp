// The baseline of the start-up timing: a Qt program that shows one empty
// main window maximised and, with --quit-when-shown, leaves once it is painted.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("QuorXPS");
    window.showMaximized();
    if (QCoreApplication::arguments().contains("--quit-when-shown"))
        QTimer::singleShot(0, &app, [] {
            QApplication::processEvents();
            QApplication::quit();
        });
    return QApplication::exec();
}
