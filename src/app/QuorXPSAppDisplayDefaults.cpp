// The display-default files of the settings folder: colour tables, symbol
// shapes, the starting directory and the print footnote; the tile record's
// files go through the registered target.
#include "app/QuorXPSApp.h"

#include "app/SettingsDirectory.h"
#include "platform/AtomicFileWriter.h"
#include "platform/Reporter.h"
#include "platform/StringUtil.h"

#include <filesystem>
#include <fstream>

namespace {

// Not owned here: whoever registers a target must clear it with null before destroying it, as both
// reading and writing call through this pointer.
CQuorXPSApp::IDisplayDefaultsTarget* g_display_defaults_target = nullptr;

// Lines of a display-default file, up to LF with a trailing CR dropped; a
// line of `limit` characters or more ends the reading there.
std::vector<std::string> DisplayDefaultLines(const std::string& path, std::size_t limit, std::size_t max_lines,
                                             bool& opened)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    opened = static_cast<bool>(in);
    std::string line;
    // The count is tested before the read, so at most `max_lines` lines come back, whatever their
    // content. A file that cannot be opened gives an empty list and `opened` false, which tells it
    // apart from an empty file.
    while (lines.size() < max_lines && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Measured after the CR is dropped: with a limit of 1024, a line of 1023 characters is
        // still taken. Lines read before an overlong one are kept.
        if (line.size() >= limit)
            break;
        lines.push_back(line);
    }
    return lines;
}

// A colour line: the text after the first "RGB(" (else from the fourth
// character) as three integers, each taking its low eight bits.
bool ParseColourLine(const std::string& line, qx::COLORREF& colour)
{
    if (line.size() <= 4)
        return false;
    const std::size_t at = line.find("RGB(");
    const std::string rest = at == std::string::npos ? line.substr(3) : line.substr(at + 4);
    int r = 0, g = 0, b = 0;
    // All three numbers must be there; otherwise `colour` stays as the caller set it. Text after
    // the third number does no harm, which lets MiscColours.txt carry descriptions.
    if (qx::Scan(rest.c_str(), " %d , %d , %d ", &r, &g, &b) != 3)
        return false;
    // Values out of range wrap instead of being refused: 256 becomes 0, 300 becomes 44 and -1
    // becomes 255.
    colour = qx::RGB(r & 0xFF, g & 0xFF, b & 0xFF);
    return true;
}

// A 16-entry colour file: valid lines fill the table from entry 0; false
// when the file cannot be opened.
bool ReadColourTable(const std::string& path, std::array<qx::COLORREF, 16>& table)
{
    bool opened = false;
    std::size_t next = 0;
    // An invalid line uses up one of the 16 lines but no table entry, so later colours move up: if
    // the second line is bad, the third fills entry 1. Entries not reached keep their former
    // colour.
    for (const std::string& line : DisplayDefaultLines(path, 1024, 16, opened)) {
        qx::COLORREF colour = 0;
        if (ParseColourLine(line, colour))
            table[next++] = colour;
    }
    return opened;
}

// Ties one line of MiscColours.txt to its setting, either through a member pointer or, when that
// is null, through an index into the selection colours.
struct MiscColourRow {
    const char* description;
    qx::COLORREF CDisplaySettings::*member;
    int selection;  // entry of m_selection_colours, or -1
};

// The row order is the file's line order, because reading goes by position and ignores the
// descriptions. Inserting or moving a row would give existing files' colours to the wrong
// settings. The row count must also agree with the line limit passed when the file is read.
constexpr MiscColourRow kMiscColourRows[17] = {
    {" 3D Fill Colour", &CDisplaySettings::m_3d_fill_colour, -1},
    {" Region Colour", &CDisplaySettings::m_region_colour, -1},
    {" 3D Background Colour", &CDisplaySettings::m_3d_background_colour, -1},
    {" Tile Background Colour", &CDisplaySettings::m_tile_background_colour, -1},
    {" Default Font Colour", &CDisplaySettings::m_default_font_colour, -1},
    {" Left Pane Scrolled List Background Colour", &CDisplaySettings::m_view_background_colour, -1},
    {" Right Pane Scrolled List Background Colour", &CDisplaySettings::m_browser_background_colour, -1},
    {" Right Pane Cell Background Colour", nullptr, 0},
    {" Right Pane Cell Text Colour", nullptr, 1},
    {" Right Pane Cell Highlight Colour", nullptr, 2},
    {" Right Pane Cell Highlight Text Colour", nullptr, 3},
    {" Right Pane Cell Lowlight Colour", nullptr, 4},
    {" Right Pane Cell Lowlight Text Colour", nullptr, 5},
    {" Right Pane Cell Active Tile Colour", nullptr, 6},
    {" Right Pane Cell Button Up Colour", nullptr, 7},
    {" Right Pane Cell Button Down Colour", nullptr, 8},
    {" Right Pane Edit Mode Background Colour", nullptr, 9},
};

// Gives a reference so that reading and writing share one lookup. A row without a member needs a
// selection of 0 or more, as -1 would turn into a huge index.
qx::COLORREF& MiscColour(CDisplaySettings& settings, const MiscColourRow& row)
{
    if (row.member != nullptr)
        return settings.*row.member;
    return settings.m_selection_colours[static_cast<std::size_t>(row.selection)];
}

std::string ColourToken(qx::COLORREF c)
{
    // Red sits in the lowest byte: 0x00FF4848 is written as RGB(72,72,255).
    return qx::Format(" RGB(%d,%d,%d)", static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                      static_cast<int>((c >> 16) & 0xFF));
}

// Writes `text` whole; a file that cannot be written is skipped.
void WriteDisplayDefaultFile(const std::string& path, const std::string& text)
{
    qx::CAtomicFileWriter writer(path);
    if (!writer.Open())
        return;
    writer.Write(text);
    writer.Commit();
}

std::string ColourTableText(const std::array<qx::COLORREF, 16>& table)
{
    std::string text;
    for (qx::COLORREF c : table)
        text += ColourToken(c) + "\r\n";
    return text;
}

}  // namespace

void CQuorXPSApp::SetDisplayDefaultsTarget(IDisplayDefaultsTarget* target)
{
    g_display_defaults_target = target;
}

// Mode 1 reads the alternative directory, other modes the normal one. Mode 2 goes on to the
// display parameters, the starting directory and the footnote. A missing file leaves its settings
// as they are, apart from the region limit colours, which get a default.
void CQuorXPSApp::ReadDisplayDefaults(int mode)
{
    // Reset ahead of the early exit, so it takes effect even without a settings directory.
    m_emf_fixed_size = false;
    if (!HasSettingsDirectory() || m_help_path.size() < 4)
        return;
    // Remembered for WriteDisplayDefaults, which asks before saving to the other directory than
    // the one last loaded.
    m_alt_display_loaded = mode == 1;
    const std::string directory = mode == 1 ? GetAltDisplayDirectory() : GetSettingsDirectory();
    const auto file = [&directory](const char* name) { return directory + "/" + name; };

    ReadColourTable(file("Spectra.txt"), m_spectra_colours);
    ReadColourTable(file("BackgroundColours.txt"), m_background_colours);
    ReadColourTable(file("SyntheticCompColours.txt"), m_component_colours);
    ReadColourTable(file("ResidualColours.txt"), m_residual_colours);
    ReadColourTable(file("EnvelopeColours.txt"), m_envelope_colours);
    bool opened = false;
    const std::vector<std::string> misc = DisplayDefaultLines(file("MiscColours.txt"), 1024, 17, opened);
    for (std::size_t k = 0; k < misc.size(); ++k) {
        qx::COLORREF colour = 0;
        // Unlike the 16-entry tables, a bad line here leaves its own setting alone and does not
        // shift the ones after it.
        if (ParseColourLine(misc[k], colour))
            MiscColour(*this, kMiscColourRows[k]) = colour;
    }
    if (!ReadColourTable(file("RegionLimitsColours.txt"), m_region_limit_colours))
        m_region_limit_colours.fill(qx::RGB(72, 72, 255));
    // Comes after all the colour files, so that the target picks up the finished set.
    if (g_display_defaults_target != nullptr)
        g_display_defaults_target->LoadColoursFromApp();

    std::size_t next = 0;
    for (const std::string& line : DisplayDefaultLines(file("SymbolList.txt"), 1024, 16, opened)) {
        if (line.size() <= 4)
            continue;
        const std::size_t at = line.find("SYMBOL");
        // Without the word SYMBOL the number is looked for from the sixth character on; the length
        // test above keeps that start within the string.
        const std::string rest = at == std::string::npos ? line.substr(5) : line.substr(at + 6);
        int shape = -1;
        // Shapes outside 0 to 15 are dropped without leaving a gap, so the next valid shape takes
        // the free place.
        if (qx::Scan(rest.c_str(), " %d ", &shape) == 1 && shape >= 0 && shape <= 15)
            m_symbol_shapes[next++] = shape;
    }
    if (g_display_defaults_target != nullptr)
        g_display_defaults_target->ReadSettingsFiles(directory);
    if (mode != 2)
        return;

    ReadDisplayParameters();
    const std::vector<std::string> current = DisplayDefaultLines(file("CurrentDir.txt"), 4096, 1, opened);
    if (!current.empty()) {
        const std::string dir = qx::Trim(current.front());
        if (!dir.empty()) {
            std::error_code ignored;
            // The error code overload does not throw on a missing directory; the name is kept as
            // the default directory either way.
            std::filesystem::current_path(dir, ignored);
            m_default_directory = dir;
        }
    }
    const std::vector<std::string> footnote = DisplayDefaultLines(file("PrintFootNote.txt"), 4096, 1, opened);
    if (!footnote.empty() && !footnote.front().empty())
        m_print_footnote = footnote.front();
}

// The answer is 0 just when the user declines the question; the other exits give 1, so it does not
// tell whether files were written.
int CQuorXPSApp::WriteDisplayDefaults(bool colours, bool settings, bool fonts, bool page_formats, bool alternative,
                                      qx::IReporter* reporter)
{
    if (!HasSettingsDirectory() || m_help_path.size() < 4)
        return 1;
    // Without a reporter there is nobody to ask, and the write goes ahead.
    if (alternative != m_alt_display_loaded && reporter != nullptr) {
        std::string text = "The default display configuration file was most recently loaded from:\n\n";
        text += m_alt_display_loaded
                    ? "QuorXPS_ALT_Display.DEF directory.\n\nAre you sure you wish to update QuorXPS.DEF?"
                    : "QuorXPS.DEF directory.\n\nAre you sure you wish to update QuorXPS_ALT_Display.DEF?";
        if (!reporter->Confirm(text))
            return 0;
    }
    // Never into the installed folder: the user's copy takes the write.
    if (!m_installed_data_directory.empty() && GetSettingsDirectory() != m_user_data_directory + "/QuorXPS.DEF") {
        std::string error;
        if (!CSettingsDirectory(m_installed_data_directory, m_user_data_directory).PrepareUserCopy(error)) {
            if (reporter != nullptr)
                reporter->Warn("The display settings cannot be saved.\n" + error, qx::MsgIcon::Error);
            return 1;
        }
        // Has to precede the choice of directory below, so that the files go to the user's copy.
        SetInstallDirectory(m_user_data_directory);
    }
    const std::string directory = alternative ? GetAltDisplayDirectory() : GetSettingsDirectory();
    std::error_code ignored;
    std::filesystem::create_directories(directory, ignored);
    const auto file = [&directory](const char* name) { return directory + "/" + name; };
    if (colours) {
        std::string symbols;
        // One line per entry in table order, in the form that ReadDisplayDefaults looks for: shape
        // 3 becomes "SYMBOL 3".
        for (int shape : m_symbol_shapes)
            symbols += qx::Format("SYMBOL %d\r\n", shape);
        WriteDisplayDefaultFile(file("SymbolList.txt"), symbols);
        WriteDisplayDefaultFile(file("Spectra.txt"), ColourTableText(m_spectra_colours));
        WriteDisplayDefaultFile(file("SyntheticCompColours.txt"), ColourTableText(m_component_colours));
        WriteDisplayDefaultFile(file("ResidualColours.txt"), ColourTableText(m_residual_colours));
        WriteDisplayDefaultFile(file("EnvelopeColours.txt"), ColourTableText(m_envelope_colours));
        WriteDisplayDefaultFile(file("BackgroundColours.txt"), ColourTableText(m_background_colours));
        WriteDisplayDefaultFile(file("RegionLimitsColours.txt"), ColourTableText(m_region_limit_colours));
        std::string misc;
        // Walks the same rows as the reader, so that line k holds the colour which row k takes
        // back.
        for (const MiscColourRow& row : kMiscColourRows)
            misc += ColourToken(MiscColour(*this, row)) + row.description + "\r\n";
        WriteDisplayDefaultFile(file("MiscColours.txt"), misc);
    }
    IDisplayDefaultsTarget* target = g_display_defaults_target;
    // The target's files depend on an active spectrum view, whereas the colour files above are
    // written without one.
    if (target != nullptr && target->HasActiveSpectrumView()) {
        if (settings)
            target->WriteSettingsFile(directory);
        if (fonts)
            target->WriteFontFile(directory);
        if (page_formats)
            target->WritePageFormatFile(directory);
    }
    return 1;
}
