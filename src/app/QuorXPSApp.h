// The application object: program-wide settings and state that every
// subsystem reads through GetQuorXPSApp().
#pragma once

#include <string>

class CQuorXPSApp {
public:
    // Constructing the object makes it the application of this process until
    // it is destroyed (the previous one, if any, is current again then), so a
    // test gives the code under test its settings by constructing one.
    CQuorXPSApp();
    virtual ~CQuorXPSApp();
    CQuorXPSApp(const CQuorXPSApp&) = delete;
    CQuorXPSApp& operator=(const CQuorXPSApp&) = delete;

    // Stores the text of the last read or conversion error.
    void SetErrorText(const std::string& text);

    std::string m_last_error_text;
    std::string m_current_file_path;

private:
    CQuorXPSApp* m_previous_app = nullptr;
};

// The application object, or null when none exists (callers then do nothing).
CQuorXPSApp* GetQuorXPSApp();
