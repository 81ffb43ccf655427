/*
 * Sorts a dump's space axes, one Apply call per axis, into the outer and inner loops whose counts
 * multiply to the number of blocks. The number of data axes and the flags set by earlier calls
 * decide each case, so the order of the axes matters. Other names change nothing.
 */
#include "formats/avantage/AvantageSpectrumAxes.h"

#include <algorithm>

namespace {

void TakeSpaceAxis(const CAvantageSpaceAxis& axis, double& start, double& step, int& count)
{
    start = axis.start;
    step = axis.step;
    // A negative count becomes 0, which makes Blocks() 0 instead of negative.
    count = std::max(axis.count, 0);
}

}  // namespace

void CAvantageSpectrumAxes::Apply(const CAvantageSpaceAxis& axis)
{
    const std::string& name = axis.name;
    const bool outer_axes = n == 3 || n == 4;
    if (name == "ETCHTIME" || name == "ANGLE") {
        if (outer_axes)
            TakeSpaceAxis(axis, outer_start, outer_step, outer_count), outer_set = true;
        else
            TakeSpaceAxis(axis, inner_start, inner_step, inner_count), inner_set = true;
    } else if (name == "ETCHLEVEL" || name == "LEVEL") {
        // A level only stands in for a time or angle: inner_set stays false here, so a later axis
        // can still replace it.
        if (outer_axes && !outer_set)
            TakeSpaceAxis(axis, outer_start, outer_step, outer_count), outer_set = true;
        else if (!outer_axes && !inner_set)
            TakeSpaceAxis(axis, inner_start, inner_step, inner_count);
    } else if (name == "DISTANCE") {
        if (!inner_set)
            TakeSpaceAxis(axis, inner_start, inner_step, inner_count), inner_set = true;
    } else if (name == "POSITION") {
        // Takes no values, but keeps later X and Y axes out of both loops.
        if (n == 3 && !outer_set)
            position = true;
        else if (!outer_axes && !inner_set)
            TakeSpaceAxis(axis, inner_start, inner_step, inner_count), inner_set = true;
    } else if (name == "X") {
        // With four data axes X widens each block instead of adding blocks: etch time 10, X 3,
        // then Y 20 gives 200 blocks of 3 ordinates.
        if (n == 3 && !outer_set && !position)
            TakeSpaceAxis(axis, outer_start, outer_step, outer_count), outer_set = true;
        else if (n == 4 && !inner_set)
            ordinates = std::max(axis.count, 1), transmission = false;
    } else if (name == "Y") {
        if (n == 3 && !inner_set && !position)
            TakeSpaceAxis(axis, inner_start, inner_step, inner_count), inner_set = true;
        else if (n == 4 && !inner_set)
            inner_start = 0.0, inner_step = 1.0, inner_count = std::max(axis.count, 0), inner_set = true;
    }
}
