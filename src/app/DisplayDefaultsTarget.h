// What the application's display-default files ask of the view layer: the
// default tile display's part (its colours, Settings.txt, Font.txt,
// PageTileFormat.txt), which the view layer serves; without a target those
// steps are skipped.
#pragma once

#include <string>

class IDisplayDefaultsTarget {
public:
    virtual ~IDisplayDefaultsTarget() = default;
    virtual void LoadColoursFromApp() = 0;
    virtual void ReadSettingsFiles(const std::string& directory) = 0;  // Settings, Font, PageTileFormat
    virtual bool HasActiveSpectrumView() const = 0;
    virtual void WriteSettingsFile(const std::string& directory) = 0;
    virtual void WriteFontFile(const std::string& directory) = 0;
    virtual void WritePageFormatFile(const std::string& directory) = 0;
};
