// Checked access to a block's arrays for the processing operations: each
// gives a pointer and a count that never runs past the array it names.
#pragma once

#include "numerics/Tiny.h"

#include <memory>
#include <vector>

class CVamasBlock;

namespace processing_arrays {

// Below this a dwell time, height or area counts as zero.
using numerics::kTiny;

// Current values of variable `index`.
bool Values(CVamasBlock* block, int index, double*& values, int& count);

bool ActiveValues(CVamasBlock* block, double*& values, int& count);

// Saved original values of variable `index`; FALSE when there is no copy.
bool OriginalValues(CVamasBlock* block, int index, double*& values, int& count);

// The start of most operations: a block, its originals saved, its active values.
bool SavedActiveValues(CVamasBlock* block, double*& values, int& count);

// The block's computed background; FALSE when it has none.
bool Background(CVamasBlock* block, double*& values, int& count);

// The block's background computed afresh, as many points as `n`.
bool FreshBackground(CVamasBlock* block, int n, double*& values);

// The saved active values, a background covering them and the block's total
// dwell time; FALSE when any is missing or the dwell time is not positive.
bool SavedValuesOverBackground(CVamasBlock* block, double*& values, double*& background, int& count,
                               double& dwell);

// The step of the block's regular (display) abscissa.
double AbscissaStep(const CVamasBlock* block);

// Values of the abscissa variable of a block whose abscissa is held in one.
bool AbscissaVariable(CVamasBlock* block, double*& values, int& count);

// The abscissa at which components are evaluated for n points: the abscissa
// variable plus the calibration shift, or start + j step; at least two points.
bool ComponentAbscissa(CVamasBlock* block, bool irregular, int n, std::vector<double>& x);

}  // namespace processing_arrays
