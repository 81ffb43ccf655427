// What the benchmarks that run the whole program in an offscreen window
// share: its start-up options and the application they run in.
#pragma once

#include "shell/QuorXPSShell.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The data folder from $QUORXPS_DATA_DIR, else the source tree's (bench/ is
// two below the build root), and a private settings file of this name.
inline CQuorXPSShell::StartupOptions BenchStartupOptions(const char* profile_name)
{
    CQuorXPSShell::StartupOptions options;
    const char* data = std::getenv("QUORXPS_DATA_DIR");
    options.data_directory =
        data ? std::string(data) : (QApplication::applicationDirPath() + "/../../../data").toStdString();
    options.profile_path = (std::filesystem::temp_directory_path() / profile_name).string();
    return options;
}

// Runs the benchmarks in an offscreen application; `done` ends the program
// before the application goes.
template <class Done>
int RunProgramBenchmarks(int argc, char** argv, Done done)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("QuorXPS");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    done();
    return 0;
}
