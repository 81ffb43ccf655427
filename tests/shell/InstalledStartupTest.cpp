// An installed program's start: the user's copy of the shipped settings is
// made before they are read, and a copy that cannot be made is told once
// while the program runs on the shipped settings.
#include "app/QuorXPSApp.h"
#include "support/TestEnvironment.h"
#include "shell/QuorXPSShell.h"
#include "platform/DesktopServices.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(InstalledStartup, CopiesTheShippedSettingsOrSaysOnceWhyNot)
{
    const struct {
        const char* name;
        bool blocked;  // a file stands where the user's folder would go
    } cases[] = {{"copied", false}, {"folder cannot be made", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qx::CHeadlessDesktop desktop;
        qx::SetDesktop(&desktop);
        qxtest::CTempDir dir;
        const std::string installed = dir.Path("usr/share/quorxps");
        fs::create_directories(installed + "/QuorXPS.DEF");
        std::ofstream(installed + "/QuorXPS.DEF/ParameterFile.txt", std::ios::binary) << "chisq loop limit = 7\r\n";
        const std::string user = c.blocked ? dir.Write("home", "x") + "/QuorXPS" : dir.Path("home/QuorXPS");
        {
            CQuorXPSApp app;
            CQuorXPSShell shell(app);
            CQuorXPSShell::StartupOptions options;
            options.data_directory = installed;
            options.user_data_directory = user;
            options.copy_shipped_settings = true;
            options.profile_path = dir.Path("QuorXPS.ini");
            options.show = false;
            ASSERT_TRUE(shell.InitInstance(options));
            EXPECT_EQ(app.m_chisq_loop_limit, 7);
            EXPECT_EQ(app.GetSettingsDirectory(), (c.blocked ? installed : user) + "/QuorXPS.DEF");
            const std::vector<std::string> messages = desktop.Messages();
            if (c.blocked) {
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_EQ(messages[0].find("QuorXPS cannot keep your settings in " + user + ".\n"), 0u) << messages[0];
                EXPECT_NE(messages[0].find("It starts with the settings it ships with."), std::string::npos);
            } else {
                EXPECT_TRUE(messages.empty());
                EXPECT_TRUE(fs::is_regular_file(user + "/QuorXPS.DEF/ParameterFile.txt"));
            }
            shell.ExitInstance();
        }
        test::RestoreEnvironmentDesktop();
    }
}

}  // namespace
