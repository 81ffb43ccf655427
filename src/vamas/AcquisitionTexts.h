// How a block was acquired, as short texts for tile headers, reports and
// exports: total time, analyser settings, date, source and instrument
// comment lines. Each returns 0, leaving the text as it was, when the block
// lacks what the text needs.
#pragma once

#include <string>

class CVamasBlock;
class CVamasFile;

namespace acquisition_texts {

// "Total Acqu Time ..." from the collection time, the scans and the points
// (or the image size in an image file); 0 without a file.
int TotalAcquisitionTime(const CVamasBlock& block, const CVamasFile* file, std::string& text);
// Pass energy or retardation ratio, magnification, work function and, for
// a file other than an image file and a regular abscissa, the step.
int AnalyserSettings(const CVamasBlock& block, const CVamasFile* file, std::string& text);
// "Acquired On: yyyy/mm/dd h:m:s".
int AcquiredOn(const CVamasBlock& block, std::string& text);
// " yyyy mm dd ".
int AcquisitionDate(const CVamasBlock& block, std::string& text);
// Minutes since 1968, for elapsed times between blocks.
int AcquisitionTimeInMinutes(const CVamasBlock& block, double& minutes);
// "Source: label (strength) (Width (x , y) um)".
int SourceDescription(const CVamasBlock& block, std::string& text);
// The comment lines about the lens and about the charge neutraliser, each
// followed by "; ".
int InstrumentCommentSettings(const CVamasBlock& block, std::string& lens, std::string& neutraliser);

}  // namespace acquisition_texts
