// Loads the print module (QtPrintModule.h) once, from beside the program or,
// for a program in a folder of the build folder (the tests, the benchmarks),
// from the folder above it; an installed program's from its library folder
// under the prefix.
#pragma once

#include <string>

class QString;

namespace qx::qt {

struct QtPrintModule;

class CQtPrintModuleLoader {
public:
    // The module's table, or null when it cannot be loaded: then `error`
    // (when given) says why. Loaded once, from the program's folder.
    static const QtPrintModule* Get(std::string* error = nullptr);

    // One attempt from `program_dir` (the module beside it, else in the
    // folder above, else in InstalledFolder): the table, or null with
    // `error` saying why.
    static const QtPrintModule* LoadFrom(const QString& program_dir, std::string& error);
    // The installed module's folder, relative to the program's ("../lib/quorxps").
    static QString InstalledFolder();
};

}  // namespace qx::qt
