// A reporter that passes every text on to the reporter it was handed and
// keeps the texts, so the code that runs with it can tell whether anything
// was told (the dispatcher, whether a reader told the person why it failed)
// and list it after.
#pragma once

#include "platform/Reporter.h"

#include <string>
#include <vector>

class CConversionReporter : public qx::IReporter {
public:
    explicit CConversionReporter(qx::IReporter& to) : m_to(to) {}

    qx::MsgAnswer Show(const std::string& text, qx::MsgButtons buttons, qx::MsgIcon icon) override;
    std::unique_ptr<qx::IProgress> Progress(const qx::ProgressSpec& spec) override;
    void BeginBusy() override { m_to.BeginBusy(); }
    void EndBusy() override { m_to.EndBusy(); }

    // Every text passed on, in order.
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    qx::IReporter& m_to;
    std::vector<std::string> m_texts;
};
