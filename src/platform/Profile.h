// The user's profile (in place of the registry profile): an INI file of
// sections and "entry=value" lines under the XDG configuration directory,
// for example ~/.config/Quor Software Ltd Applications/QuorXPS.ini. Section
// and entry names compare without regard to case; values are kept exactly.
// Every write goes to disk at once, through a temporary file renamed over
// the profile, so a crash never leaves half a file.
#pragma once

#include "platform/FileStamp.h"

#include <string>
#include <string_view>
#include <vector>

namespace qx {

class CProfile {
public:
    // An empty path keeps the profile in memory only.
    explicit CProfile(std::string path = {});

    // $XDG_CONFIG_HOME (or ~/.config) / company / application ".ini".
    static std::string DefaultPath(std::string_view company, std::string_view application);

    // Reads the file; a missing file gives an empty profile. False when the
    // file exists but cannot be read (the profile is then empty).
    bool Load();
    // Writes the whole profile; false on failure (the old file stays). A file
    // that holds these settings, untouched since this profile read or wrote
    // it, is left as it is.
    bool Save() const;
    const std::string& Path() const { return m_path; }
    // Writes to disk on every change (default) or only on Save.
    void SetWriteThrough(bool on) { m_write_through = on; }
    // The outcome of the last write.
    bool LastWriteOk() const { return m_last_write_ok; }

    std::string GetString(std::string_view section, std::string_view entry, std::string_view fallback = {}) const;
    bool HasEntry(std::string_view section, std::string_view entry) const;
    // Line breaks in a value are stored as spaces.
    bool WriteString(std::string_view section, std::string_view entry, std::string_view value);
    bool DeleteEntry(std::string_view section, std::string_view entry);

private:
    struct Entry {
        std::string name;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    std::string Text() const;
    const Entry* Find(std::string_view section, std::string_view entry) const;
    bool Changed();

    std::string m_path;
    std::vector<Section> m_sections;
    bool m_write_through = true;
    mutable bool m_last_write_ok = true;
    // The text last read from or written to the file, and the file's stamp then.
    mutable std::string m_disk_text;
    mutable CFileStamp m_disk_stamp;
};

}  // namespace qx
