// The program itself, run as a user starts it: on a file, to its first window
// and out again.
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <string>

namespace {

QString Example()
{
    return QString::fromUtf8(QUORXPS_SOURCE_DIR) + QStringLiteral("/examples/SiO2-on-Si.vms");
}

// The program's environment: off screen, everything it writes in `config`.
QProcessEnvironment ProgramEnvironment(const qxtest::CTempDir& config)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config.Path("")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString(config.Path("cache")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(config.Path("data")));
    environment.insert(QStringLiteral("QUORXPS_DATA_DIR"), QString::fromUtf8(QUORXPS_SOURCE_DIR) + QStringLiteral("/data"));
    return environment;
}

// Started on the example and told to leave once its window is painted, or
// once it is ready, the program exits normally with 0, having written its
// settings on the way out; ready, the example is open (it heads the
// recent-file list): the window paints before the file opens.
TEST(QuorXPSProgram, StartsOnAFileAndLeavesWithItsSettingsWritten)
{
    qxtest::CTempDir config;
    const QString example = Example();
    const QProcessEnvironment environment = ProgramEnvironment(config);
    for (const char* flag : {"--quit-when-shown", "--quit-when-ready"}) {
        QFile::remove(QString::fromStdString(config.Path("QuorXPS/QuorXPS.ini")));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUORXPS_PROGRAM_PATH), {QString::fromLatin1(flag), example});
        ASSERT_TRUE(program.waitForFinished(60000)) << flag;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << flag;
        EXPECT_EQ(program.exitCode(), 0) << flag << ": " << program.readAllStandardError().toStdString();
        QFile profile(QString::fromStdString(config.Path("QuorXPS/QuorXPS.ini")));
        ASSERT_TRUE(profile.open(QIODevice::ReadOnly)) << flag << ": the settings are written";
        const QByteArray text = profile.readAll();
        if (std::string(flag) == "--quit-when-ready") {
            EXPECT_TRUE(text.contains("File1=" + example.toUtf8())) << flag << ": " << text.toStdString();
        }
        EXPECT_TRUE(text.contains("QuorXPS SIMS=FALSE")) << flag;
    }
}

// Asked to terminate (SIGTERM, as a session ends), the program leaves
// through its normal path: exit code 0 and its settings written.
TEST(QuorXPSProgram, TerminationEndsItCleanly)
{
    qxtest::CTempDir config;
    const QString example = Example();
    QProcess program;
    program.setProcessEnvironment(ProgramEnvironment(config));
    program.start(QStringLiteral(QUORXPS_PROGRAM_PATH), {example});
    ASSERT_TRUE(program.waitForStarted(30000));
    // Running, its window up: the request comes while it waits for the person.
    EXPECT_FALSE(program.waitForFinished(3000));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "cut off by the signal";
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    QFile profile(QString::fromStdString(config.Path("QuorXPS/QuorXPS.ini")));
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly)) << "the settings are written";
    EXPECT_TRUE(profile.readAll().contains("File1=" + example.toUtf8()));
}

}  // namespace
