/*
 * Resolves names of the form vbN to the values of block N, held in m_buffer, and only while the
 * source reports experiment mode 2. SetExpression leaves the size fixed by the first image in
 * place.
 */
#include "calculator/CalcImage.h"

#include "calculator/CalcBlockSource.h"

namespace {

constexpr int kExperimentModeMapsv = 2;

}  // namespace

CCalcImage::CCalcImage(const std::string& expression, CCalcBlockSource* source)
    : CCalculator(expression), m_source(source)
{
}

bool CCalcImage::LookupVariable(const std::string& name, int& count, const double*& values)
{
    count = 0;
    values = nullptr;
    m_buffer.clear();
    if (!m_source || !m_source->BeginLookup() || m_source->GetExperimentMode() != kExperimentModeMapsv)
        return false;
    int index = 0;
    if (!ReadNamedNumber(name, "vb", index) || index < 0 || !m_source->HasBlock(index))
        return false;
    int n = 0;
    const double* data = nullptr;
    if (!m_source->GetValues(index, CCalcBlockSource::KIND_DATA, n, data) || !data || n < 1)
        return false;
    int first = 0;
    int second = 0;
    if (!m_source->GetImageDimensions(index, first, second))
        return false;
    // A count of 0 means no size is fixed yet. Both dimensions are compared, so after a 100 by 200
    // image a 200 by 100 one fails although both hold 20000 values.
    if (m_image_count == 0.0) {
        m_image_count = n;
        m_image_lines = first;
        m_image_pixels = second;
    } else if (n != m_image_count || first != m_image_lines || second != m_image_pixels) {
        return false;
    }
    m_buffer.assign(data, data + n);
    count = n;
    values = m_buffer.data();
    return true;
}
