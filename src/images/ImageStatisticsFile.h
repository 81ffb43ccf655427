// What the statistics buttons of the image quantification page show: the
// text of a comment preview, and a profile file of the mean, standard
// deviation, minimum and maximum of each image against its label value.
#pragma once

#include "images/ImageFrame.h"

#include <ctime>

namespace images {

// The block's comment lines, each followed by CR LF, then the new lines:
// each followed by CR LF, or, with `single` (one line), without one.
std::string CommentPreviewText(const CVamasBlock& block, const std::vector<std::string>& lines, bool single);

// "<name>-<Day>-<Month>-<dd>-<yyyy>-<HH>h<MM>m<SS>s-stats" for the source
// path (what follows its last folder separator, cut before its last "."),
// C locale names; every ":" becomes "_".
std::string StatisticsFileName(const std::string& source_path, const std::tm& when);

// Four profile blocks "Mean", "StDev", "Min", "Max" of two variables: the
// images' label values (0 without one) and the statistic, in tile order.
// The file's path is `name` + ".vms". Null, with nothing made, for fewer
// than 2 images or an image whose statistics fail.
std::unique_ptr<CVamasFile> BuildImageStatisticsFile(const CVamasFile& source, const std::vector<int>& blocks,
                                                     const std::string& name);

}  // namespace images
