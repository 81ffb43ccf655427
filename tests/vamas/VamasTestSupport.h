// Helpers of the VAMAS file tests: fixtures, a scratch folder per test and
// the external programs used as independent readers.
#pragma once

#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "support/TestPaths.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace vamas_test {

inline std::string Fixture(const std::string& name)
{
    return std::string(QUORXPS_TESTDATA_DIR) + "/" + name;
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// `text` with the first (or the last) `from`, which must be there, replaced by `to`.
inline std::string Replace(std::string text, const std::string& from, const std::string& to, bool last = false)
{
    const std::size_t at = last ? text.rfind(from) : text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

inline std::string ReplaceLast(std::string text, const std::string& from, const std::string& to)
{
    return Replace(std::move(text), from, to, true);
}

// Every line end of `text` (LF or CR LF) replaced by `eol`.
inline std::string WithLineEnds(const std::string& text, const std::string& eol)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n')
            out += eol;
        else
            out += text[i];
    }
    return out;
}

// `block` holding one variable with `values`.
inline void FillBlock(CVamasBlock& block, const std::vector<double>& values)
{
    block.SetNumberOfCorrespondingVariables(1);
    block.InitialiseOrdinates(static_cast<int>(values.size()));
    double* y = nullptr;
    int n = 0;
    block.GetOrdinateArray(0, n, y);
    std::copy(values.begin(), values.end(), y);
}

// As above, on the abscissa start + i step.
inline void FillBlock(CVamasBlock& block, const std::vector<double>& values, double start, double step)
{
    FillBlock(block, values);
    block.SetAbscissaStart(start);
    block.SetAbscissaIncrement(step);
}

// A regular block of counts from x0: `scans` scans of one second each.
inline void FillCounts(CVamasBlock& block, double x0, double step, const std::vector<double>& counts, int scans = 1)
{
    FillBlock(block, counts, x0, step);
    block.SetNumberOfScans(scans);
    block.SetSignalCollectionTime(1.0);
}

// A GL(30) component to fit: area from 0 to 10 area + 1, position within
// `range` either side, FWHM from 0.3 to 4.
inline CComponent FitPeak(double area, double position, double fwhm, double range)
{
    CComponent c;
    c.m_lineshape_text = "GL(30)";
    EXPECT_TRUE(c.m_lineshape.SetFromText("GL(30)", true, false));
    c.SetParameter(CComponent::PARAM_AREA, area, 0.0);
    c.SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 10.0 * area + 1.0);
    c.SetParameter(CComponent::PARAM_POSITION, position, 0.0);
    c.SetParameter(CComponent::PARAM_POSITION_LIMITS, position - range, position + range);
    c.SetParameter(CComponent::PARAM_FWHM, fwhm, 0.0);
    c.SetParameter(CComponent::PARAM_FWHM_LIMITS, 0.3, 4.0);
    return c;
}

// A region of `type` from start to end with no end averaging.
inline CQuantRegion FitRegion(int type, double start, double end)
{
    CQuantRegion r(type);
    r.SetParameter(CQuantRegion::PARAM_START, start);
    r.SetParameter(CQuantRegion::PARAM_END, end);
    r.SetAverageWidthMode(0);
    return r;
}

// A folder of its own for each test, removed afterwards.
class CScratchDir {
public:
    CScratchDir()
    {
        static int serial = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path() / ("quorxps-" + std::to_string(::getpid()) + "-" +
                                                           info->test_suite_name() + "-" + info->name() + "-" +
                                                           std::to_string(++serial));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~CScratchDir() { std::filesystem::remove_all(m_path); }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }
    std::filesystem::path Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Runs a shell command; its standard output, and its exit status in `status`.
inline std::string Run(const std::string& command, int& status)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    status = ::pclose(pipe);
    return out;
}

inline bool HaveProgram(const std::string& name)
{
    int status = 0;
    Run("command -v " + name + " >/dev/null 2>&1", status);
    return status == 0;
}

}  // namespace vamas_test
