/*
 * Answers the calculators' questions about numbered blocks by passing each to the block that Find
 * selects. The file is either fixed at construction or, for a source made by ActiveBrowser,
 * determined by BeginLookup, which must therefore run before the other calls. A block that cannot
 * be found gives false, or zero for the shift and energy.
 */
#include "calculator/ops/CalcFileSource.h"

#include "calculator/ops/CalcActiveFile.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

CVamasBlock* CCalcFileSource::Find(int index) const
{
    if (m_file == nullptr)
        return nullptr;
    // Any negative index means the reference block, which may be null. It is still out of reach
    // while there is no file.
    if (index < 0) {
        return m_reference;
    }
    return m_file->GetBlock(index);
}

CCalcFileSource CCalcFileSource::ActiveBrowser(CVamasFile* override_file, CVamasBlock* reference)
{
    CCalcFileSource source(nullptr, reference);
    source.m_use_active_browser = true;
    source.m_override_file = override_file;
    return source;
}

bool CCalcFileSource::BeginLookup()
{
    // Asked again at every look-up, so a change of the active file takes effect at the next name.
    if (m_use_active_browser) {
        ICalcActiveFile* resolver = GetCalcActiveFile();
        CVamasFile* active = resolver != nullptr ? resolver->GetActiveCalcFile() : nullptr;
        // The override replaces the active file but does not stand in for a missing one: with
        // nothing active, the names resolve to nothing.
        m_file = active == nullptr ? nullptr : (m_override_file != nullptr ? m_override_file : active);
    }
    return m_file != nullptr;
}

int CCalcFileSource::GetExperimentMode() { return m_file != nullptr ? m_file->GetExperiment().GetExperimentMode() : -1; }

bool CCalcFileSource::HasBlock(int index) { return Find(index) != nullptr; }

bool CCalcFileSource::GetTotalDwellTime(int index, double& value)
{
    const CVamasBlock* block = Find(index);
    return block != nullptr && block->GetTotalDwellTime(value) != 0;
}

bool CCalcFileSource::HasAbscissaVariable(int index)
{
    const CVamasBlock* block = Find(index);
    return block != nullptr && block->HasAbscissaVariable() == 1;
}

bool CCalcFileSource::InterpolateOntoGrid(int index, double start, double step, int count, double* values, Kind kind)
{
    const CVamasBlock* block = Find(index);
    return block != nullptr && block->InterpolateOntoGrid(start, step, count, values, kind) != 0;
}

bool CCalcFileSource::GetAbscissa(int index, double& start, double& step, int& count)
{
    const CVamasBlock* block = Find(index);
    return block != nullptr && block->GetAbscissa(start, step, count, 0) != 0;
}

double CCalcFileSource::GetCalibrationShift(int index)
{
    const CVamasBlock* block = Find(index);
    return block != nullptr ? block->GetCalibrationShift() : 0.0;
}

double CCalcFileSource::GetSourceEnergy(int index)
{
    double energy = 0.0;
    if (const CVamasBlock* block = Find(index))
        block->GetSourceEnergy(energy);
    return energy;
}

bool CCalcFileSource::GetValues(int index, Kind kind, int& count, const double*& values)
{
    count = 0;
    values = nullptr;
    CVamasBlock* block = Find(index);
    if (block == nullptr)
        return false;
    double* writable = nullptr;
    // The pointers handed out are not copied here, so callers must treat the arrays as belonging
    // to the block or file.
    switch (kind) {
    case KIND_DATA:
        if (!CVamasFile::GetActiveOrdinate(block, count, writable))
            return false;
        values = writable;
        return true;
    case KIND_ABSCISSA:
        // Goes through the file instead of the block, relying on Find having returned null if
        // there were no file.
        if (!m_file->GetAbscissaValues(block, count, writable))
            return false;
        values = writable;
        return true;
    case KIND_BACKGROUND:
        return block->GetBackgroundArray(count, values) != 0;
    }
    return false;
}

bool CCalcFileSource::GetImageDimensions(int index, int& first, int& second)
{
    const CVamasBlock* block = Find(index);
    return block != nullptr && block->GetImageDimensions(first, second) != 0;
}
