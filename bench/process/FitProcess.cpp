// The ten-peak fit of the fit benchmarks in a process of its own, and the
// same problem for fityk, the baseline of bench/headline.py:
//   bench_fit_process fit            one Levenberg-Marquardt fit from the
//                                    start; prints its seconds, the
//                                    chi-square reached and the iterations
//   bench_fit_process fityk FOLDER   writes FOLDER/tenpeaks.dat (x, y,
//                                    sigma), FOLDER/load.fityk (data, the
//                                    GL(30) function and the start) and
//                                    FOLDER/fit.fityk (the same, then fit)
#include "app/QuorXPSApp.h"
#include "fit/LMautofit.h"

#include "../TenPeaksProblem.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Area of exp(-(1 - m) 4 ln2 u^2) / (1 + 4 m u^2) for m = 0.3, the
// normalisation of the GL(30) shape (trapezoids over |u| <= 40).
double GL30Area()
{
    const double four_ln2 = 4.0 * std::log(2.0);
    const double h = 1e-4;
    double sum = 0.0;
    for (int i = -400000; i <= 400000; ++i) {
        const double u = i * h;
        const double g = std::exp(-0.7 * four_ln2 * u * u) / (1.0 + 1.2 * u * u);
        sum += (i == -400000 || i == 400000) ? g / 2 : g;
    }
    return sum * h;
}

bool WriteFityk(const std::string& folder)
{
    const bench::Problem& p = bench::TenPeaks();
    const std::string data = folder + "/tenpeaks.dat";
    {
        std::ofstream out(data);
        char line[128];
        for (std::size_t k = 0; k < p.x.size(); ++k) {
            std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", p.x[k], p.y[k], p.s[k]);
            out << line;
        }
        if (!out)
            return false;
    }
    char text[512];
    std::string load = "set verbosity = -1\n@0 < " + data + ":1:2:3:\n";
    std::snprintf(text, sizeof text,
                  "define GL30(area, center, fwhm) = area / fwhm / %.17g * exp(-0.7 * 4 * ln(2) * ((x - center) / fwhm)^2)"
                  " / (1 + 1.2 * ((x - center) / fwhm)^2)\n",
                  GL30Area());
    load += text;
    for (const CComponent& c : p.start) {
        std::snprintf(text, sizeof text, "F += GL30(~%.17g, ~%.17g, ~%.17g)\n", c.GetArea(), c.GetPosition(), c.GetFwhm());
        load += text;
    }
    load += "set fitting_method = levenberg_marquardt\n";
    std::ofstream(folder + "/load.fityk") << load;
    std::ofstream out(folder + "/fit.fityk");
    out << load << "fit\ninfo fit\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    CQuorXPSApp app;  // the line shapes need it
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "fityk" && argc == 3)
        return WriteFityk(argv[2]) ? 0 : 1;
    if (command != "fit") {
        std::fprintf(stderr, "usage: bench_fit_process fit | fityk FOLDER\n");
        return 2;
    }
    const bench::Problem& p = bench::TenPeaks();
    std::vector<CComponent> components = p.start;
    const auto start = std::chrono::steady_clock::now();
    CLMautofit fit;
    if (!fit.Initialise(components, 1.0, bench::kPoints, p.y.data(), p.x.data(), p.s.data(), 0, 0, p.largest))
        return 1;
    int converged = 0;
    int iterations = 0;
    while (!converged && iterations < 200) {
        fit.Iterate(converged);
        ++iterations;
    }
    double chi_square = 0.0;
    fit.ApplyBest(components, chi_square);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.6f %.10g %d\n", seconds, chi_square, iterations);
    return 0;
}
