// The image calculator: vbN stands for the pixels of image block N of a
// "MAPSV" file; the first image resolved fixes the size for the rest.
#pragma once

#include "calculator/Calculator.h"

#include <string>
#include <vector>

class CCalcBlockSource;

class CCalcImage : public CCalculator {
public:
    // `source` gives the blocks (none: nothing resolves).
    CCalcImage(const std::string& expression, CCalcBlockSource* source);

    bool LookupVariable(const std::string& name, int& count, const double*& values) override;

    // Size of the first image resolved; 0 until then.
    double m_image_count = 0.0;
    double m_image_lines = 0.0;
    double m_image_pixels = 0.0;
    CCalcBlockSource* m_source = nullptr;

private:
    std::vector<double> m_buffer;
};
