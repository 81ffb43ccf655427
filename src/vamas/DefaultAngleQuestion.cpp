/*
 * Asks about the default angle once per arming and repeats the stored answer until armed again.
 */
#include "vamas/DefaultAngleQuestion.h"

#include "platform/Reporter.h"
#include "platform/StringUtil.h"

#include <string>

void CDefaultAngleQuestion::Rearm()
{
    m_armed = true;
    m_yes = false;
}

void CDefaultAngleQuestion::Suppress()
{
    m_armed = false;
}

bool CDefaultAngleQuestion::Answer(qx::IReporter& reporter, double degrees)
{
    // The exchange tests and disarms in one step, so two threads cannot both ask.
    if (m_armed.exchange(false)) {
        const std::string question = qx::Format("A default SourceAnalyserAngle %lf d is available.\n", degrees) +
                                     "Would you like to add this to the VAMAS file?";
        m_yes = reporter.Confirm(question);
    }
    return m_yes;
}
