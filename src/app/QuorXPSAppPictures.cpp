// Pictures of the settings folder: the printed logo, the picture behind the
// browser, the picture or slide show of a document without a file, and the
// footnote under printed pages.
#include "app/QuorXPSApp.h"

#include "app/AppPictures.h"
#include "platform/BmpImage.h"
#include "platform/FolderListing.h"
#include "platform/StringUtil.h"
#include "vamas/VamasFile.h"

#include <algorithm>

namespace {

// The limit applies while the folder is being listed, before the sort, so it bounds the list but
// does not select the first names in order.
constexpr std::size_t kMaxSlides = 2000;
// Pictures with this many pixels or more keep the previous pixel copy.
constexpr long long kMaxLogoPixels = 262144;

// The caller owns the picture; null stands for a file that could not be read.
std::unique_ptr<qx::CImageBuffer> LoadPicture(const std::string& path)
{
    auto image = std::make_unique<qx::CImageBuffer>();
    if (!qx::ReadBmpFile(path, *image))
        return nullptr;
    return image;
}

std::string TrimLeft(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

// The result is true even when no logo was loaded; test m_logo_bitmap instead. An unreadable file
// clears the bitmap but keeps the earlier pixel copy and its size.
bool CQuorXPSApp::LoadLogoBitmap()
{
    if (!HasSettingsDirectory())
        return true;
    m_logo_bitmap = LoadPicture(GetSettingsDirectory() + "/Logo.bmp");
    if (!m_logo_bitmap)
        return true;
    const int w = m_logo_bitmap->Width();
    const int h = m_logo_bitmap->Height();
    // The product is formed in 64 bits so large sides cannot overflow. 512 by 512 is exactly the
    // limit and is not copied; 511 by 512 is.
    if (w > 0 && h > 0 && static_cast<long long>(w) * h < kMaxLogoPixels) {
        m_logo_width = w;
        m_logo_height = h;
        // Pixels are stored row by row, with (x, y) at y * w + x.
        m_logo_pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                m_logo_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                    m_logo_bitmap->GetPixel(x, y);
    }
    return true;
}

bool CQuorXPSApp::LoadMessageBitmaps()
{
    if (!HasSettingsDirectory())
        return true;
    // Has to run first, because an empty or filled list decides which picture is loaded below.
    BuildSlideShowList();
    m_message_bitmap = LoadPicture(GetSettingsDirectory() + "/Message.bmp");
    if (m_slide_show_files.empty())
        m_tile_message_bitmap = LoadPicture(GetSettingsDirectory() + "/DisplayTileMessage.bmp");
    else
        StepSlideShow(0);
    return true;
}

bool CQuorXPSApp::BuildSlideShowList()
{
    if (!HasSettingsDirectory())
        return true;
    m_slide_show_files.clear();
    // -1 means no slide shown yet; a first step of 1 then lands on slide 0.
    m_slide_show_index = -1;
    const std::string folder = GetSlideShowFolder();
    for (const qx::CFolderEntry& entry : qx::ListFolder(folder)) {
        // The folder's "*.bmp" entries (any case), then those with a lower-case
        // ".bmp" after their first character.
        if (entry.directory || !qx::EndsWithNoCase(entry.name, ".bmp"))
            continue;
        // This search is case-sensitive: "a.bmp" passes, "a.BMP" does not.
        const std::size_t at = entry.name.find(".bmp");
        if (at == std::string::npos || at == 0)
            continue;
        // No separator is added, so the folder text must already end with one.
        m_slide_show_files.push_back(folder + entry.name);
        if (m_slide_show_files.size() >= kMaxSlides)
            break;
    }
    // Plain character order puts "s10.bmp" before "s2.bmp".
    std::sort(m_slide_show_files.begin(), m_slide_show_files.end());
    return true;
}

// Returns false for an empty list or a step past the end. With 3 slides at index 2, a step of 1
// reloads slide 2 and returns false; stepping before the start stays at 0 and returns true.
bool CQuorXPSApp::StepSlideShow(int step)
{
    if (m_slide_show_files.empty())
        return false;
    // Frees the old picture before the next is loaded, so both are not held at once.
    m_tile_message_bitmap.reset();
    const long long last = static_cast<long long>(m_slide_show_files.size()) - 1;
    long long index = static_cast<long long>(m_slide_show_index) + step;
    bool result = true;
    if (index < 0) {
        index = 0;
    } else if (index > last) {
        index = last;
        result = false;
    }
    m_slide_show_index = static_cast<int>(index);
    // An unreadable slide leaves no picture, yet the index has moved and the result is unaffected.
    m_tile_message_bitmap = LoadPicture(m_slide_show_files[static_cast<std::size_t>(index)]);
    return result;
}

std::string CQuorXPSApp::GetPrintFootnote(std::string& out, const CVamasFile* file) const
{
    std::string text = TrimLeft(m_print_footnote);
    if (file != nullptr && !m_print_file_name_off) {
        const std::string path = TrimLeft(file->GetFileName());
        // Up to four trailing parts, file name first; each split needs a
        // separator after the first character of what remains.
        std::string head = path;
        // "/a/b/c/d/e.vms" gives the parts "e.vms", "d", "c" and "b" and leaves "/a", shown as
        // "b/c/d/e.vms | /a".
        std::string parts[4];
        for (std::string& part : parts) {
            const std::size_t slash = head.rfind('/');
            if (slash == std::string::npos || slash == 0)
                break;
            part = head.substr(slash + 1);
            head.erase(slash);
        }
        std::string shown;
        // Tested from most parts to fewest, since the shorter conditions also hold for longer
        // paths.
        if (!parts[0].empty() && !parts[1].empty() && !parts[2].empty() && !parts[3].empty())
            shown = parts[3] + "/" + parts[2] + "/" + parts[1] + "/" + parts[0] + " | " + head;
        else if (!parts[0].empty() && !parts[1].empty() && !parts[2].empty())
            shown = parts[2] + "/" + parts[1] + "/" + parts[0] + " | " + head;
        else if (!parts[0].empty() && !parts[1].empty())
            shown = parts[1] + "/" + parts[0] + " | " + head;
        else if (!parts[0].empty())
            shown = parts[0] + " " + head;
        else
            shown = path;
        if (!path.empty())
            text += " [" + shown + "]";
    }
    out = text;
    return text;
}

// The application keeps ownership; the pointer is void once the picture is reloaded.
const qx::CImageBuffer* GetAppMessagePicture()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->m_message_bitmap.get() : nullptr;
}

// Each successful or failed slide step replaces this picture, so fetch it again afterwards.
const qx::CImageBuffer* GetAppTileMessagePicture()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->m_tile_message_bitmap.get() : nullptr;
}

// Null without an application or a loaded logo.
const qx::CImageBuffer* GetAppLogoPicture()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->m_logo_bitmap.get() : nullptr;
}
