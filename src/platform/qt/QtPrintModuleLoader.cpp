/*
 * Finds the print module's library, loads it and hands out its function table once the version
 * matches. Get does this on its first call and keeps the outcome, table or error text, for the
 * rest of the process. A build with the module linked in skips the search and takes the table
 * directly.
 */
#include "platform/qt/QtPrintModuleLoader.h"

#include "platform/qt/QtPrintModule.h"

#include <QCoreApplication>
#include <QFileInfo>

#if !defined(QUORXPS_PRINT_MODULE_LINKED)
#include <dlfcn.h>
#endif

namespace qx::qt {

const QtPrintModule* CQtPrintModuleLoader::LoadFrom(const QString& program_dir, std::string& error)
{
#if defined(QUORXPS_PRINT_MODULE_LINKED)
    (void)program_dir;
    (void)error;
    return quorxps_print_module();
#else
    const QString name = QStringLiteral("libquorxps_print.so");
    const QString installed = program_dir + '/' + InstalledFolder() + '/' + name;
    QString path;
    // The first file found wins. For a program in /opt/app/bin the default order is /opt/app/bin,
    // /opt/app, then /opt/app/lib/quorxps.
    for (const QString& candidate : {program_dir + '/' + name, program_dir + QStringLiteral("/../") + name, installed}) {
        if (const QFileInfo file(candidate); file.isFile()) {
            path = file.canonicalFilePath();
            break;
        }
    }
    if (path.isEmpty()) {
        error = "there is no " + name.toStdString() + " beside the program in " + program_dir.toStdString() +
                " nor in " + QFileInfo(installed).absolutePath().toStdString();
        return nullptr;
    }
    // Kept loaded for the life of the process: the printers and pictures it
    // makes run its code.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    // With RTLD_NOW an unresolved symbol fails the load here instead of at a later call.
    if (handle == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : path.toStdString() + " does not load";
        return nullptr;
    }
    using Entry = const QtPrintModule* (*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, "quorxps_print_module"));
    const QtPrintModule* table = entry != nullptr ? entry() : nullptr;
    // The version is the table's first field, so it can be read before the rest of the layout is
    // relied on.
    if (table == nullptr || table->version != kPrintModuleVersion) {
        error = path.toStdString() + " is not this program's print module";
        return nullptr;
    }
    return table;
#endif
}

#if !defined(QUORXPS_PRINT_MODULE_LINKED)
QString CQtPrintModuleLoader::InstalledFolder()
{
#if defined(QUORXPS_PRINT_MODULE_RELATIVE)
    return QStringLiteral(QUORXPS_PRINT_MODULE_RELATIVE);
#else
    return QStringLiteral("../lib/quorxps");
#endif
}
#endif

const QtPrintModule* CQtPrintModuleLoader::Get(std::string* error)
{
    static std::string load_error;
    // A failed load is not tried again: later calls return null with the same stored text.
    // `load_error` is declared first because LoadFrom writes to it.
    static const QtPrintModule* const table = LoadFrom(QCoreApplication::applicationDirPath(), load_error);
    if (table == nullptr && error != nullptr)
        *error = load_error;
    return table;
}

}  // namespace qx::qt
