// The "Input File" page: loading, merging and writing library files of the
// main element library.
#pragma once

#include "platform/PropertyPage.h"

#include <functional>
#include <string>

class CLibInput : public qx::CPropertyPage {
public:
    enum : int {
        kIdd = 150,
        kFileName = 1175,
        kBrowse = 1177,
        kMerge = 1178,
        kLoad = 1180,
        kBrowseLibDir = 1181,
        kStatus = 1182,
        kReloadDefault = 1183,
        kWriteAdcLib = 1527,
        kWriteInverseAdcLib = 1528,
        kOpenLineshapeLib = 1745,
        kFirstType = 1179,  // the radio group; see kTypeIds for the order
    };
    static constexpr int kTypeCount = 13;
    static const int kTypeIds[kTypeCount];

    CLibInput();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // The part of a path after its last separator; "File Name Error" when it has none.
    static std::string ShortName(const std::string& path);

    void OnBrowse();
    // The file browser in its library mode: the chosen file becomes the name.
    void OnBrowseLibDir();
    // The file browser in its line-shape library mode: the chosen file is opened.
    void OnOpenLineshapeLib();
    void OnLoad() { LoadOrMerge(false); }
    void OnMerge() { LoadOrMerge(true); }
    void OnReloadDefaultLib();
    void OnWriteAdcLib(bool inverse);

    // The main library was reloaded: the sheet refreshes its pages.
    std::function<void()> on_library_changed;

    std::string m_file_name;
    int m_file_type = 0;
    std::string m_status;

    // Remembered for the program's life, per write command.
    struct WriteChoice {
        double angle;
        int transmission = 0;
        int escape_depth = 0;
        int angular = 0;
    };
    static WriteChoice s_write_choice;
    static WriteChoice s_inverse_choice;

    // The file browser's modes for library and line-shape library files.
    static constexpr int kLibraryBrowserMode = 12;
    static constexpr int kLineshapeBrowserMode = 13;

private:
    void LoadOrMerge(bool merge);
    // The file chosen in the file browser run in `mode`; empty when none.
    static std::string ChooseWithFileBrowser(int mode);
};
