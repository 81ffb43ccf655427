// The display-default files that belong to the spectrum view's side: the
// default tile display that new tiles take their settings from
// (Settings.txt), the page tile formats (PageTileFormat.txt), and the
// clipboard picture size. The shell registers one with the application
// while its main frame exists.
#pragma once

#include "app/DisplayDefaultsTarget.h"
#include "shell/TileSettingsFile.h"

#include <functional>

class CTileDisplay;

class CDisplayDefaultsLink : public IDisplayDefaultsTarget {
public:
    // `has_active_view` says whether a spectrum view is active (writes need one).
    explicit CDisplayDefaultsLink(std::function<bool()> has_active_view) : m_has_active_view(std::move(has_active_view)) {}

    // The default tile display (the spectrum view's) and the clipboard picture size.
    static CTileDisplay& DefaultTile();
    static CTileSettingsFile::PictureSize& ClipboardPicture();

    void LoadColoursFromApp() override;
    void ReadSettingsFiles(const std::string& directory) override;
    bool HasActiveSpectrumView() const override { return m_has_active_view && m_has_active_view(); }
    void WriteSettingsFile(const std::string& directory) override;
    void WriteFontFile(const std::string& directory) override;
    void WritePageFormatFile(const std::string& directory) override;

private:
    std::function<bool()> m_has_active_view;
};
