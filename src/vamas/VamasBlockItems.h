// Which optional ISO 14976 block items a block carries, by the experiment
// mode and the block's technique: one rule for the reader, the writers and
// the R export.
#pragma once

#include "vamas/VamasVocabulary.h"

namespace vamas_items {

// x and y coordinate.
inline bool HasMapCoordinates(int mode)
{
    return mode == kModeMAP || mode == kModeMAPDP;
}

// Sputtering ion or atom: atomic number, atoms in the particle, charge.
inline bool HasSputteringIon(int mode, int technique)
{
    return mode == kModeMAPDP || mode == kModeMAPSVDP || mode == kModeSDP || mode == kModeSDPSV ||
           (technique >= 4 && technique <= 10);
}

// Field of view x and y.
inline bool HasFieldOfView(int mode)
{
    return mode == kModeMAP || mode == kModeMAPDP || mode == kModeMAPSV || mode == kModeMAPSVDP || mode == kModeSEM;
}

// The six linescan coordinates; also what makes a block an image.
inline bool HasLinescans(int mode)
{
    return mode == kModeMAPSV || mode == kModeMAPSVDP || mode == kModeSEM;
}

inline bool HasDifferentialWidth(int technique)
{
    return technique == kTechniqueAESDiff;
}

// Sputter source energy, current, widths, angles and the sputtering mode.
inline bool HasSputterSource(int mode, int technique)
{
    const bool depth_profile = mode == kModeMAPDP || mode == kModeMAPSVDP || mode == kModeSDP || mode == kModeSDPSV;
    const bool electron_or_photon = (technique >= 0 && technique <= 3) || (technique >= 11 && technique <= 13);
    return depth_profile && electron_or_photon;
}

}  // namespace vamas_items
