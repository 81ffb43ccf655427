// The shell as the convert and merge commands see it: results open as
// VAMAS documents, several files merge into one new document.
#pragma once

#include "shell/ConvertCommands.h"

class CQuorXPSShell;

class CConversionLink : public IConversionHost {
public:
    explicit CConversionLink(CQuorXPSShell& shell) : m_shell(shell) {}

    void OpenVamasDocument(const std::string& path) override;
    void MergeIntoNewDocument(const std::vector<std::string>& paths, bool byExpVariable,
                              bool transferRowLabels) override;

private:
    CQuorXPSShell& m_shell;
};
