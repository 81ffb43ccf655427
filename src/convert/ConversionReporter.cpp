/*
 * Records each shown text before passing it on, while progress requests go through without being
 * recorded.
 */
#include "convert/ConversionReporter.h"

qx::MsgAnswer CConversionReporter::Show(const std::string& text, qx::MsgButtons buttons, qx::MsgIcon icon)
{
    m_texts.push_back(text);
    return m_to.Show(text, buttons, icon);
}

std::unique_ptr<qx::IProgress> CConversionReporter::Progress(const qx::ProgressSpec& spec)
{
    return m_to.Progress(spec);
}
