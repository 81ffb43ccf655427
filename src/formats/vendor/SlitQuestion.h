// The analyser slit whose transmission function an Igor wave conversion
// applies: asked for the first wave of each conversion, with the text last
// confirmed offered again. Whoever runs the conversions holds it (for the
// program, the dispatcher of its run) and hands it to the readers.
#pragma once

#include <functional>
#include <string>

class CSlitQuestion {
public:
    // Shows the wave's setting and `slit` to edit: true with the edited slit
    // to apply its function, false to apply none.
    using Prompt = std::function<bool(const std::string& instrument, const std::string& lens_mode,
                                      double pass_energy, std::string& slit)>;

    CSlitQuestion() = default;  // asks nothing
    explicit CSlitQuestion(Prompt prompt) : m_prompt(std::move(prompt)) {}

    bool CanAsk() const { return static_cast<bool>(m_prompt); }
    // Asks with the slit last confirmed; true, keeping the edited slit, when
    // it is confirmed.
    bool Ask(const std::string& instrument, const std::string& lens_mode, double pass_energy);
    // The slit last confirmed; empty until then.
    const std::string& Slit() const { return m_slit; }

private:
    Prompt m_prompt;
    std::string m_slit;
};
