// Helpers of the conversion tests: reading a written VAMAS file back, and
// the independent readers (xyconv for regular scans, the Python reader of
// tests/tools for irregular ones).
#pragma once

#include "settings/Settings.h"
#include "convert/ConvertDispatcher.h"
#include "convert/ConvertReaders.h"
#include "processing/ReadVamasFile.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace convtest {

// The readers of the rules the dispatcher applies before the extension
// table: IGOR text ("_allx") files and Scienta DOS files (a "SPECIFIC" folder).
inline const std::vector<const CFormatReader*>& RuleReaders()
{
    static const std::vector<const CFormatReader*> readers = {&readers::kNistSTDFilesConvertIgorText,
                                                              &readers::kScientaDOSConvert};
    return readers;
}

// True when a built reader of that name serves a row of the conversion
// tables or one of the rules.
inline bool BuiltReader(const std::string& name)
{
    const auto built = [&](const CFormatReader* reader) { return reader->name == name && reader->run != nullptr; };
    for (const auto* table : {&CConvertDispatcher::ExtensionTable(), &CConvertDispatcher::ListFileTable()})
        for (const auto& row : *table)
            if (std::any_of(row.readers.begin(), row.readers.end(), built))
                return true;
    return std::any_of(RuleReaders().begin(), RuleReaders().end(), built);
}

// `text` with the first (or, with `last`, the last) occurrence of `from`
// replaced by `to`: a damaged variant of a good file.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to, bool last = false)
{
    const std::size_t at = last ? text.rfind(from) : text.find(from);
    text.replace(at, from.size(), to);
    return text;
}

// Reads a VAMAS file with our reader; null when it does not read.
inline std::unique_ptr<CVamasFile> ReadVamas(const std::string& path)
{
    auto file = std::make_unique<CVamasFile>();
    if (!ReadVamasFile(*file, path))
        return nullptr;
    return file;
}

// Abscissa and first-variable ordinates of a block as our reader gives them.
inline void BlockXY(CVamasBlock& block, std::vector<double>& x, std::vector<double>& y)
{
    double start = 0.0, step = 0.0;
    int n = 0;
    block.GetAbscissa(start, step, n, 1);
    int count = 0;
    double* values = nullptr;
    block.GetOrdinateArray(0, count, values);
    x.clear();
    y.clear();
    for (int i = 0; i < count; ++i) {
        x.push_back(start + i * step);
        y.push_back(values[i]);
    }
}

// Text fields of a block that the block gives through an out-parameter.
inline std::string Species(const CVamasBlock& block)
{
    std::string text;
    block.GetSpeciesLabel(text);
    return text;
}

inline std::string Transition(const CVamasBlock& block)
{
    std::string text;
    block.GetTransitionLabel(text);
    return text;
}

inline std::string SourceLabel(const CVamasBlock& block)
{
    std::string text;
    block.GetAnalysisSourceLabel(text);
    return text;
}

// One block as xyconv (xylib) reads it: columns of numbers per line.
struct OracleBlock {
    std::vector<std::vector<double>> columns;
};

inline bool HaveProgram(const char* name)
{
    std::string command;
    command.reserve(64);
    command.append("command -v ").append(name).append(" >/dev/null 2>&1");
    return std::system(command.c_str()) == 0;
}

// Runs a command; its standard output, or nothing when it fails.
inline bool RunCommand(const std::string& command, std::string& output)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char buffer[4096];
    output.clear();
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    return ::pclose(pipe) == 0;
}

// The blocks of a file read by xyconv of the given type ("vamas", "specsxy").
inline std::vector<OracleBlock> ReadWithXyconv(const std::string& path, const std::string& type)
{
    std::vector<OracleBlock> out;
    std::string text;
    if (!RunCommand("xyconv -s -t " + type + " '" + path + "' - 2>/dev/null", text))
        return out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("### block", 0) == 0) {
            out.emplace_back();
            continue;
        }
        if (line.empty() || line[0] == '#' || out.empty())
            continue;
        std::istringstream fields(line);
        std::vector<double> row;
        double v = 0.0;
        while (fields >> v)
            row.push_back(v);
        OracleBlock& block = out.back();
        if (block.columns.size() < row.size())
            block.columns.resize(row.size());
        for (std::size_t c = 0; c < row.size(); ++c)
            block.columns[c].push_back(row[c]);
    }
    return out;
}

// The blocks of a file read by tests/tools/vamas_read.py: abscissa first,
// then every corresponding variable.
struct PythonBlock {
    std::vector<std::string> labels;
    std::vector<std::vector<double>> columns;
};

inline std::vector<PythonBlock> ReadWithPython(const std::string& path)
{
    std::vector<PythonBlock> out;
    std::string text;
    if (!RunCommand(std::string("python3 '") + QUORXPS_SOURCE_DIR + "/tests/tools/vamas_read.py' '" + path + "'", text))
        return out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("block ", 0) == 0) {
            out.emplace_back();
            std::istringstream head(line);
            std::string word, labels;
            int index = 0, n = 0;
            head >> word >> index >> n;
            std::getline(head >> std::ws, labels);
            std::istringstream parts(labels);
            std::string label;
            while (std::getline(parts, label, '|'))
                out.back().labels.push_back(label);
            continue;
        }
        if (out.empty())
            continue;
        std::istringstream fields(line);
        double v = 0.0;
        auto& columns = out.back().columns;
        for (std::size_t c = 0; fields >> v; ++c) {
            if (columns.size() <= c)
                columns.resize(c + 1);
            columns[c].push_back(v);
        }
    }
    return out;
}

}  // namespace convtest
