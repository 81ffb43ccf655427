// Carrying an analysis from one block to others: processing, regions,
// components and annotations, calibrations measured on a referenced block,
// the data shift step, labels on found peaks and a block appended to a file
// with the analysis of its source.
#pragma once

#include "platform/Colour.h"

#include <string>
#include <vector>

class CVamasBlock;
struct CElementLibraries;
class CVamasFile;
namespace qx {
struct LogFont;
}

// With `apply_processing` the source's history is replayed with `libraries`
// (none loaded when null).
int PropagateFrom(CVamasBlock& block, CVamasBlock* source, int apply_processing, int take_regions,
                  int take_components, int fit, int iterate, int prefit_mode,
                  const CElementLibraries* libraries = nullptr);
int PropagateAnnotationsFrom(CVamasBlock& block, const CVamasBlock* source);
int PropagateReferencedCalibrations(CVamasBlock* target, const CVamasBlock* source, const CVamasFile* source_file,
                                    CVamasFile* target_file);
int MarkReferencedCalibrationsNotPropagated(CVamasBlock& block);
int ShiftData(CVamasBlock& block, const std::string& text);
void AddPeakLabels(CVamasBlock& block, qx::COLORREF colour, const qx::LogFont& font, const std::vector<int>& indices,
                   const std::vector<std::string>& texts);
// A copy of the source's unprocessed data that takes the source's
// processing, regions, components and annotations (no fit); with
// `numbering` the sequence number is appended to its transition.
int AppendBlockWithAnalysis(CVamasFile& file, CVamasBlock& source, int numbering);
