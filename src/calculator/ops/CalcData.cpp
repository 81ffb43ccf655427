/*
 * Resolves the block names of an expression into arrays that can be combined point by point. Each
 * look-up fetches a block through the source, applies dwell division and energy alignment, and
 * interpolates onto the grid given by the public settings. All look-ups share m_buffer, so a
 * returned pointer holds its values only until the next one.
 */
#include "calculator/ops/CalcData.h"

#include "calculator/CalcBlockSource.h"
#include "numerics/Interpolate.h"
#include "vamas/VamasVocabulary.h"

#include <climits>
#include <cmath>
#include <new>

CCalcData::CCalcData(const std::string& expression, int technique, bool fine_step, CCalcBlockSource* source)
    : CCalculator(expression), m_source(source)
{
    if (technique == kTechniqueSIMS)
        m_grid_step = fine_step ? 0.001 : 1.0;
}

int CCalcData::GetGridPoints() const
{
    // The negated test also sends a NaN count to zero; the clamp below keeps the cast within int.
    if (!(m_grid_count >= 1.0))
        return 0;
    if (m_grid_count >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(m_grid_count);
}

bool CCalcData::LookupVariable(const std::string& name, int& count, const double*& values)
{
    count = 0;
    values = nullptr;
    bool ok = false;
    try {
        ok = Resolve(name, count);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok || count <= 0) {
        count = 0;
        m_buffer.clear();
        return false;
    }
    values = m_buffer.data();
    return true;
}

bool CCalcData::FillGrid(int count)
{
    if (count <= 0)
        return false;
    m_buffer.resize(static_cast<std::size_t>(count));
    return true;
}

bool CCalcData::Resolve(const std::string& name, int& count)
{
    m_buffer.clear();
    if (!m_source || !m_source->BeginLookup())
        return false;

    int index = 0;
    CCalcBlockSource::Kind kind;
    if (ReadNamedNumber(name, "vb", index))
        kind = CCalcBlockSource::KIND_DATA;
    else if (ReadNamedNumber(name, "vb$", index))
        kind = CCalcBlockSource::KIND_ABSCISSA;
    else if (ReadNamedNumber(name, "vb#", index))
        kind = CCalcBlockSource::KIND_BACKGROUND;
    else
        return false;
    if (!m_source->HasBlock(index))
        return false;

    double divisor = 1.0;
    if (m_divide_by_dwell) {
        double dwell = 0.0;
        // With division on, a block without a usable dwell time fails for its abscissa and
        // background too, although only data are divided.
        if (!m_source->GetTotalDwellTime(index, dwell) || !(dwell >= 1e-200))
            return false;
        divisor = dwell;
    }

    if (m_source->HasAbscissaVariable(index)) {
        const int n = GetGridPoints();
        if (!FillGrid(n))
            return false;
        if (!m_source->InterpolateOntoGrid(index, m_grid_start, m_grid_step, n, m_buffer.data(), kind))
            return false;
        if (kind == CCalcBlockSource::KIND_DATA)
            for (double& v : m_buffer)
                v /= divisor;
        count = n;
        return true;
    }

    double start = 0.0;
    double step = 0.0;
    int abscissa_count = 0;
    if (!m_source->GetAbscissa(index, start, step, abscissa_count))
        return false;
    // Whole points by which the calibration shift moves the values.
    double shift = 0.0;
    if (std::fabs(step) > 1e-200) {
        // Used only when no table can be built. A calibration shift of 1.0 with step 0.25 gives
        // -4.
        shift = std::trunc(-(m_source->GetCalibrationShift(index) / std::fabs(step)));
        if (std::isnan(shift))
            shift = 0.0;
    }

    int n = 0;
    const double* values = nullptr;
    if (!m_source->GetValues(index, kind, n, values) || !values || n < 1)
        return false;
    if (kind != CCalcBlockSource::KIND_DATA)
        divisor = 1.0;

    // Moves the block by the difference in source energy: reference 1486 and own 1253 shift the
    // start by 233.
    if (m_align_source_energy)
        start += m_reference_energy - m_source->GetSourceEnergy(index);

    CInterpolate table;
    // The values are tabulated over the block's own range, then read at each grid point, with zero
    // outside that range.
    if (table.SetRegular(start, start + (n - 1) * step, n, values)) {
        const int points = GetGridPoints();
        if (!FillGrid(points))
            return false;
        for (int i = 0; i < points; ++i)
            m_buffer[i] = table.InterpolateZeroOutside(m_grid_start + i * m_grid_step) / divisor;
        count = points;
        return true;
    }

    // No table: the block's own values, moved by the calibration shift.
    m_buffer.assign(values, values + n);
    for (double& v : m_buffer)
        v /= divisor;
    // A shift of -4 puts the value of point 0 at point 4, while points 0 to 3 keep their own. A
    // shift as long as the block is ignored.
    if (shift != 0.0 && std::fabs(shift) < n) {
        const int s = static_cast<int>(shift);
        const std::vector<double> unshifted = m_buffer;
        if (s < 0) {
            for (int i = -s; i < n; ++i)
                m_buffer[i] = unshifted[i + s];
        } else {
            for (int i = 0; i < n - s; ++i)
                m_buffer[i] = unshifted[i + s];
        }
    }
    count = n;
    return true;
}
