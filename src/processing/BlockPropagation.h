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

// What PropagateFrom carries over and does after.
struct PropagationOptions {
    // Replays the source's history on the unprocessed data.
    bool processing = false;
    bool regions = false;
    bool components = false;
    // Fits the components once, or until the statistic settles with
    // `iterate`; with `prefit` a simplex pre-fit comes before each fit.
    bool fit = false;
    bool iterate = false;
    bool prefit = false;
};

// With `options.processing` the source's history is replayed with
// `libraries` (none loaded when null).
int PropagateFrom(CVamasBlock& block, CVamasBlock* source, const PropagationOptions& options,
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
