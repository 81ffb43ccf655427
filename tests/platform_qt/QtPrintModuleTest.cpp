// The print module: found beside the program, one folder up or in the
// installed library folder, and a clear reason when it is missing or is not
// the module.
#include "platform/qt/QtPrintModule.h"
#include "platform/qt/QtPrintModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using qx::qt::CQtPrintModuleLoader;

TEST(QtPrintModule, LoadsFromTheBuildFolderAndSaysWhyItCannot)
{
    // The tests run from a folder of the build folder: the module is one up.
    std::string error;
    const qx::qt::QtPrintModule* module = CQtPrintModuleLoader::LoadFrom(QCoreApplication::applicationDirPath(), error);
    ASSERT_NE(module, nullptr) << error;
    EXPECT_EQ(module->version, qx::qt::kPrintModuleVersion);
    EXPECT_EQ(CQtPrintModuleLoader::Get(), module);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(empty));
    struct Case {
        const char* name;
        QByteArray module_bytes;  // empty: no module file
        const char* reason;
    };
    for (const Case& c : {Case{"missing", {}, "there is no libquorxps_print.so beside the program"},
                          Case{"not a library", "not a shared object\n", "libquorxps_print.so"}}) {
        if (!c.module_bytes.isEmpty()) {
            QFile file(dir.filePath(QStringLiteral("libquorxps_print.so")));  // one folder up
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.module_bytes);
        }
        error.clear();
        EXPECT_EQ(CQtPrintModuleLoader::LoadFrom(empty, error), nullptr) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(QtPrintModule, AnInstalledProgramFindsItInItsLibraryFolder)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    const QString folder = QDir::cleanPath(bin + '/' + CQtPrintModuleLoader::InstalledFolder());
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(folder));
    const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../libquorxps_print.so");
    ASSERT_TRUE(QFile::copy(built, folder + QStringLiteral("/libquorxps_print.so")));
    std::string error;
    const qx::qt::QtPrintModule* module = CQtPrintModuleLoader::LoadFrom(bin, error);
    ASSERT_NE(module, nullptr) << error;
    EXPECT_EQ(module->version, qx::qt::kPrintModuleVersion);
}

}  // namespace
