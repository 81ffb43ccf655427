// The ten-peak fit in a process of its own, and the same problem for fityk,
// the baseline of bench/headline.py. Both sides fit a built-in pseudo-Voigt
// shape (a Gaussian and a Lorentzian of one width, summed 70 : 30): ours
// SGL(30), fityk's PseudoVoigt with its shape fixed at 0.3.
//   bench_fit_process fityk FOLDER   writes FOLDER/tenpeaks.dat (x, y,
//                                    sigma), FOLDER/load.fityk (the data and
//                                    the start) and FOLDER/fit.fityk (the
//                                    same, then the fit and its statistics),
//                                    FOLDER/fits.fityk (kRepeats fits, each
//                                    from the start) and FOLDER/starts.fityk
//                                    (the same without the fits)
//   bench_fit_process fit FILE [N]   reads the data of FILE and fits them by
//                                    Levenberg-Marquardt from the start, N
//                                    times (1); prints the mean seconds of a
//                                    fit, the chi-square reached and the
//                                    iterations
#include "app/QuorXPSApp.h"
#include "fit/LMautofit.h"

#include "../TenPeaksProblem.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kShape = "SGL(30)";
// Fits of fits.fityk: a fit lasts a few hundredths of a second, less than a
// process's start varies on a loaded machine.
constexpr int kRepeats = 10;

bool WriteFityk(const std::string& folder)
{
    const bench::Problem p = bench::MakeTenPeaks(kShape);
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
    // PseudoVoigt(height, center, hwhm, shape): the start's peak values,
    // positions and half widths; the shape fixed.
    std::string start;
    char text[512];
    for (const CComponent& c : p.start) {
        std::snprintf(text, sizeof text, "F += PseudoVoigt(~%.17g, ~%.17g, ~%.17g, 0.3)\n",
                      c.GetPeakValue(c.GetPosition()), c.GetPosition(), 0.5 * c.GetFwhm());
        start += text;
    }
    const std::string head = "set verbosity = -1\n@0 < " + data + ":1:2:3:\nset fitting_method = levenberg_marquardt\n";
    const std::string load = head + start;
    std::ofstream(folder + "/load.fityk") << load;
    std::ofstream out(folder + "/fit.fityk");
    out << load << "fit\ninfo fit\n";
    // The functions deleted after each fit, so that each fit starts afresh.
    std::string fits = head;
    std::string starts = head;
    for (int i = 0; i < kRepeats; ++i) {
        fits += start + "fit\ndelete %*\n";
        starts += start + "delete %*\n";
    }
    std::ofstream(folder + "/starts.fityk") << starts;
    std::ofstream repeated(folder + "/fits.fityk");
    repeated << fits;
    return out && repeated;
}

// x, y and sigma of each line of `path`: the file read whole, its numbers
// parsed in place.
bool ReadData(const std::string& path, std::vector<double>& x, std::vector<double>& y, std::vector<double>& s)
{
    std::string text;
    {
        std::FILE* in = std::fopen(path.c_str(), "rb");
        if (in == nullptr)
            return false;
        char buffer[1 << 16];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            text.append(buffer, got);
        std::fclose(in);
    }
    const char* p = text.data();
    const char* end = p + text.size();
    auto next = [&](double& value) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        const auto [stop, error] = std::from_chars(p, end, value);
        p = stop;
        return error == std::errc();
    };
    double a = 0.0, b = 0.0, c = 0.0;
    while (next(a) && next(b) && next(c)) {
        x.push_back(a);
        y.push_back(b);
        s.push_back(c);
    }
    return !x.empty();
}

}  // namespace

int main(int argc, char** argv)
{
    CQuorXPSApp app;  // the line shapes need it
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "fityk" && argc == 3)
        return WriteFityk(argv[2]) ? 0 : 1;
    const int count = command == "fit" && argc == 4 ? std::atoi(argv[3]) : 1;
    if (command != "fit" || argc < 3 || argc > 4 || count < 1) {
        std::fprintf(stderr, "usage: bench_fit_process fit FILE [COUNT] | fityk FOLDER\n");
        return 2;
    }
    std::vector<double> x, y, s;
    if (!ReadData(argv[2], x, y, s))
        return 1;
    double largest = 0.0;
    for (double v : y)
        largest = std::max(largest, std::fabs(v));
    std::vector<CComponent> first, truth;
    bench::TenPeaksModels(kShape, truth, first);
    double chi_square = 0.0;
    int iterations = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < count; ++n) {
        std::vector<CComponent> components = first;
        CLMautofit fit;
        if (!fit.Initialise(components, 1.0, static_cast<int>(x.size()), y.data(), x.data(), s.data(), 0, 0,
                            largest))
            return 1;
        int converged = 0;
        iterations = 0;
        while (!converged && iterations < 200) {
            fit.Iterate(converged);
            ++iterations;
        }
        fit.ApplyBest(components, chi_square);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
    std::printf("%.6f %.10g %d\n", seconds, chi_square, iterations);
    return 0;
}
