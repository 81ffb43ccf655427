// Whether a file that names no source-analyser angle takes the settings'
// default: asked once for the reads of one command, the answer kept for the
// command's further reads. Whoever runs the commands holds it and hands it
// to the files it reads.
#pragma once

#include <atomic>

namespace qx {
class IReporter;
}

class CDefaultAngleQuestion {
public:
    // The next read that needs the answer asks (a new open command); No until then.
    void Rearm();
    // Reads go on with the last answer without asking (a batch, the server).
    void Suppress();
    // The answer for `degrees`, asked through `reporter` when armed.
    bool Answer(qx::IReporter& reporter, double degrees);

private:
    std::atomic<bool> m_armed{true};
    std::atomic<bool> m_yes{false};
};
