// While one is alive on a thread (a worker that reads files), the current
// file that reading sets on the application object is kept here instead, so
// that workers share nothing.
#pragma once

#include <string>

class CThreadFileTexts {
public:
    CThreadFileTexts();
    ~CThreadFileTexts();
    CThreadFileTexts(const CThreadFileTexts&) = delete;
    CThreadFileTexts& operator=(const CThreadFileTexts&) = delete;

    // This thread's innermost one, or null.
    static CThreadFileTexts* Current();

    std::string current_file_path;

private:
    CThreadFileTexts* m_previous;
};
