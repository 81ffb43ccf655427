// Natural cubic spline through knots with strictly ascending abscissae.
#pragma once

#include <vector>

class CCubicSpline {
public:
    // Value of Evaluate for a spline that was never fitted, and for x outside the knots.
    static constexpr double kUnfitted = -1e200;
    static constexpr double kOutside = -2e200;

    CCubicSpline() = default;
    CCubicSpline(const CCubicSpline& other) = default;
    CCubicSpline& operator=(const CCubicSpline& other) = default;
    virtual ~CCubicSpline() = default;

    // Needs four knots or more, as many values as abscissae and abscissae
    // rising by more than 1e-40 each; otherwise FALSE and the earlier fit stays.
    bool Fit(const std::vector<double>& x, const std::vector<double>& y);
    double Evaluate(double x) const;

private:
    std::vector<double> m_interval_widths;
    std::vector<double> m_right_hand_side;
    std::vector<double> m_diagonal;
    std::vector<double> m_second_derivatives;
    std::vector<double> m_knot_x;
    std::vector<double> m_knot_y;
};
