// The application shell started headless on files of a temporary folder:
// its documents in opening order, their browsers and the desktop's record.
#pragma once

#include "app/QuorXPSApp.h"
#include "support/TestEnvironment.h"
#include "shell/BrowserPane.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "shell/QuorXPSShell.h"
#include "browser/BrowserView.h"
#include "platform/FrameWnd.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace app_sims_test {

// Runs the real shell against a headless desktop that records calls instead of showing windows.
// SetUp installs the desktop, and a test must call Start before it uses the documents, browsers or
// main frame, since these are all reached through m_shell. Documents are addressed by their
// position in the shell's list. TearDown destroys the shell while the headless desktop is still
// installed, then restores the environment's own.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override { qx::SetDesktop(&m_desktop); }
    void TearDown() override
    {
        m_shell.reset();
        test::RestoreEnvironmentDesktop();
    }
    bool Start(std::vector<std::string> files)
    {
        m_shell = std::make_unique<CQuorXPSShell>(m_app);
        CQuorXPSShell::StartupOptions options;
        options.files = std::move(files);
        // The profile lies in the temporary folder, which keeps runs apart from each other.
        options.profile_path = m_dir.Path("QuorXPS.ini");
        options.show = false;
        return m_shell->InitInstance(options);
    }
    CMainFrame& Main() { return *m_shell->GetMainFrame(); }
    CQuorXPSDoc* Doc(int i) { return m_shell->GetVamasDocuments()[static_cast<size_t>(i)]; }
    int DocumentCount() const { return static_cast<int>(m_shell->GetVamasDocuments().size()); }
    CBrowserView& Browser(int doc)
    {
        // Pane 1 of the document's first frame must be a CBrowserPane; the cast is not checked.
        return dynamic_cast<CBrowserPane*>(Doc(doc)->GetFrames().front()->GetPane(1))->Browser();
    }
    void Activate(int doc) { Doc(doc)->GetFrames().front()->Activate(); }
    // The spectrum view of the active frame takes the commands.
    void FocusSpectrumView()
    {
        qx::CFrameWnd* frame = Main().GetActiveFrame();
        frame->SetActiveView(frame->GetPane(0));
    }
    std::vector<qx::DesktopCall> CallsOf(const std::string& kind) const
    {
        std::vector<qx::DesktopCall> calls;
        for (const qx::DesktopCall& call : m_desktop.Calls())
            if (call.kind == kind)
                calls.push_back(call);
        return calls;
    }

    qx::CHeadlessDesktop m_desktop;
    qxtest::CTempDir m_dir;
    CQuorXPSApp m_app;
    // Declared last because the shell is built on m_app, which must outlive it.
    std::unique_ptr<CQuorXPSShell> m_shell;
};

}  // namespace app_sims_test
