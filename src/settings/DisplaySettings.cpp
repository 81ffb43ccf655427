#include "settings/DisplaySettings.h"

#include <algorithm>

namespace {

constexpr qx::COLORREF kDefaultSpectraColours[16] = {
    qx::RGB(180, 0, 0),     qx::RGB(200, 200, 0), qx::RGB(200, 0, 200), qx::RGB(0, 200, 200),
    qx::RGB(220, 0, 0),     qx::RGB(0, 0, 200),   qx::RGB(128, 128, 128), qx::RGB(128, 64, 0),
    qx::RGB(50, 180, 50),   qx::RGB(200, 200, 0), qx::RGB(200, 0, 200), qx::RGB(0, 200, 200),
    qx::RGB(200, 0, 0),     qx::RGB(0, 0, 200),   qx::RGB(128, 128, 128), qx::RGB(128, 64, 0),
};

template <typename T, std::size_t N>
void CopyIn(std::array<T, N>& table, const T* values, int count)
{
    if (values == nullptr)
        return;
    const int n = std::min(count, static_cast<int>(N));
    for (int i = 0; i < n; ++i)
        table[static_cast<std::size_t>(i)] = values[i];
}

template <typename T, std::size_t N>
void CopyOut(const std::array<T, N>& table, T* values, int count)
{
    if (values == nullptr)
        return;
    const int n = std::min(count, static_cast<int>(N));
    for (int i = 0; i < n; ++i)
        values[i] = table[static_cast<std::size_t>(i)];
}

}  // namespace

CDisplaySettings::CDisplaySettings()
{
    for (int i = 0; i < 16; ++i) {
        m_spectra_colours[static_cast<std::size_t>(i)] = kDefaultSpectraColours[i];
        m_component_colours[static_cast<std::size_t>(i)] = kDefaultSpectraColours[(i + 2) % 16];
        m_background_colours[static_cast<std::size_t>(i)] = qx::RGB(128, 64, 0);
        m_residual_colours[static_cast<std::size_t>(i)] = qx::RGB(128, 64, 0);
        m_envelope_colours[static_cast<std::size_t>(i)] = qx::RGB(128, 64, 0);
        m_region_limit_colours[static_cast<std::size_t>(i)] = qx::RGB(72, 72, 255);
        m_symbol_shapes[static_cast<std::size_t>(i)] = i;
    }
    // The first four selection colours are the desktop's window, window-text,
    // highlight and highlight-text colours; these are the usual light-theme
    // values until the desktop backend supplies its own.
    m_selection_colours = {qx::RGB(255, 255, 255), qx::RGB(0, 0, 0),     qx::RGB(0, 120, 215), qx::RGB(255, 255, 255),
                           qx::RGB(210, 230, 210), qx::RGB(0, 0, 0),     qx::RGB(255, 0, 0),   qx::RGB(0, 255, 0),
                           qx::RGB(0, 128, 0),     qx::RGB(160, 230, 160)};
}

void CDisplaySettings::SetSpectraColours(const qx::COLORREF* c, int n) { CopyIn(m_spectra_colours, c, n); }
void CDisplaySettings::SetBackgroundColours(const qx::COLORREF* c, int n) { CopyIn(m_background_colours, c, n); }
void CDisplaySettings::SetComponentColours(const qx::COLORREF* c, int n) { CopyIn(m_component_colours, c, n); }
void CDisplaySettings::SetResidualColours(const qx::COLORREF* c, int n) { CopyIn(m_residual_colours, c, n); }
void CDisplaySettings::SetRegionLimitColours(const qx::COLORREF* c, int n) { CopyIn(m_region_limit_colours, c, n); }
void CDisplaySettings::SetEnvelopeColours(const qx::COLORREF* c, int n) { CopyIn(m_envelope_colours, c, n); }
void CDisplaySettings::GetSpectraColours(qx::COLORREF* c, int n) const { CopyOut(m_spectra_colours, c, n); }

void CDisplaySettings::SetSymbolShape(int index, int shape)
{
    if (index >= 0 && index < 16)
        m_symbol_shapes[static_cast<std::size_t>(index)] = shape;
}
