// Helpers of the calculator tests.
#pragma once

#include "calculator/Calculator.h"

#include <optional>
#include <string>
#include <vector>

namespace calc_test {

// The values `text` evaluates to over the data `names`; none when it fails.
inline std::optional<std::vector<double>> Evaluated(CCalculator& calc, const std::string& text,
                                                    const std::vector<std::string>& names)
{
    calc.SetExpression(text);
    if (!calc.Evaluate(names))
        return std::nullopt;
    int count = 0;
    const double* values = nullptr;
    if (!calc.GetResult(count, values))
        return std::nullopt;
    return std::vector<double>(values, values + count);
}

}  // namespace calc_test
