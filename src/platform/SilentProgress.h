#pragma once

#include "platform/UserMessages.h"

namespace qx {

// A progress indicator that shows nothing.
class CSilentProgress : public IProgress {
public:
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    void SetStep(int) override {}
    void StepIt() override {}
};

}  // namespace qx
