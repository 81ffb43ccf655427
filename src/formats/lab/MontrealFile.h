// Montreal laboratory text files (".mtl"): a seven-line header, window
// definitions, then the data of every window for each of several sets.
// Every window of every set becomes one block; the set number is the
// "Etch Time" value.
#pragma once

#include "platform/Reporter.h"
#include <string>
#include <vector>

class CLabStream;
class CVamasBlock;
class CVamasExp;

class CMontrealFile {
public:
    explicit CMontrealFile(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CMontrealFile() = default;

    // 1 when written (the path then names the ".vms" file), 0 otherwise.
    int Convert(std::string& path);
    // 1 when read (blocks may stay empty), 0 on failure.
    int ReadFile(const char* path, CVamasExp& exp, std::vector<CVamasBlock>& blocks);
    int ParseFile(CLabStream& in, CVamasExp& exp, std::vector<CVamasBlock>& blocks);

    std::vector<std::string> m_window_names;
    std::vector<double> m_window_energy_a, m_window_energy_b, m_window_third;
    std::vector<int> m_window_points;
    std::string m_header_texts[5];
    int m_window_count = 0;
    int m_set_count = 0;
    // Blocks filled by the last parse (those of data sections reached).
    int m_filled = 0;
    // Why the last parse failed, and where.
    std::string m_failure;
    // What a file converted all the same may lack (its last line unended).
    std::string m_note;

private:
    qx::IReporter& m_reporter;  // tells and asks the person
};
