// The reporter of work nobody handed one: it shows nothing, keeps nothing
// and answers what does least.
#pragma once

#include "platform/Reporter.h"
#include "platform/SilentProgress.h"

namespace qx {

class CUnwatchedReporter : public IReporter {
public:
    MsgAnswer Show(const std::string&, MsgButtons buttons, MsgIcon) override { return LeastHarmfulAnswer(buttons); }
    std::unique_ptr<IProgress> Progress(const ProgressSpec&) override { return std::make_unique<CSilentProgress>(); }
};

}  // namespace qx
