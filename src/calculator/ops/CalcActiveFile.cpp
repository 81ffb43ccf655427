/*
 * Holds one program-wide resolver pointer without owning it; registering again replaces the
 * previous one.
 */
#include "calculator/ops/CalcActiveFile.h"

namespace {
ICalcActiveFile* g_calc_active_file = nullptr;
}  // namespace

void RegisterCalcActiveFile(ICalcActiveFile* resolver) { g_calc_active_file = resolver; }

ICalcActiveFile* GetCalcActiveFile() { return g_calc_active_file; }
