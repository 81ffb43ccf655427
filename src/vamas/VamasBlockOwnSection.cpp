// The block's own comment section ("Quor Info Follows": history,
// annotations, regions, components) and the element-marker section.
#include "vamas/VamasBlock.h"

#include "annotations/Annotate.h"
#include "fit/Component.h"
#include "platform/LogFont.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasException.h"
#include "vamas/VamasTextStream.h"

#include <unordered_set>

namespace {

constexpr const char* kQuorInfoHeader = "Quor Info Follows";
constexpr const char* kElementMarkerHeader = "Quor Element Marker Info Follows";

// History lines with "PCA" or "calc" stay in memory only.
bool IsSavedHistoryLine(const std::string& line)
{
    return line.find("PCA") == std::string::npos && line.find("calc") == std::string::npos;
}

// Used lines of a section: its counted entries plus the lines around them.
int ClampLines(long long lines)
{
    return lines > 2147483647LL ? 2147483647 : static_cast<int>(lines);
}

}  // namespace

bool CVamasBlock::IsQuorInfoHeader(const std::string& line)
{
    return line.find(kQuorInfoHeader) != std::string::npos;
}

bool CVamasBlock::IsElementMarkerHeader(const std::string& line)
{
    return line.find(kElementMarkerHeader) != std::string::npos;
}

int CVamasBlock::GetRegionText(int index, std::string& text) const
{
    const CQuantRegion* region = GetRegion(index);
    if (region == nullptr)
        return 0;
    return WriteRegionComment(*region, text);
}

int CVamasBlock::GetComponentText(int index, std::string& text) const
{
    const CComponent* component = GetComponent(index);
    if (component == nullptr)
        return 0;
    return WriteComponentComment(*component, text);
}

int CVamasBlock::CountOwnCommentLines() const
{
    long long lines = 5;
    for (std::string line : m_history) {
        StripCalibrationMarks(line);
        if (IsSavedHistoryLine(line))
            ++lines;
    }
    lines += 2LL * static_cast<long long>(m_annotations.size()) + static_cast<long long>(m_regions.size()) +
             static_cast<long long>(m_components.size());
    return ClampLines(lines);
}

int CVamasBlock::WriteQuorInfo(CVamasTextWriter& out) const
{
    out.WriteLine(kQuorInfoHeader);
    // Calibration lines are saved without their marks (regions and
    // components are saved where the calibration left them); the block in
    // memory keeps them, as the replay of the saved file sets them again.
    std::vector<std::string> saved;
    for (std::string line : m_history) {
        StripCalibrationMarks(line);
        if (IsSavedHistoryLine(line))
            saved.push_back(std::move(line));
    }
    out.WriteInt(static_cast<long long>(saved.size()));
    for (const std::string& line : saved)
        out.WriteLine(line);
    out.WriteInt(GetNumberOfAnnotations());
    for (int i = 0; i < GetNumberOfAnnotations(); ++i) {
        std::string command, text;
        GetAnnotationText(i, command, text);
        out.WriteLine(command);
        out.WriteLine(text);
    }
    out.WriteInt(GetNumberOfRegions());
    for (int i = 0; i < GetNumberOfRegions(); ++i) {
        std::string line;
        GetRegionText(i, line);
        out.WriteLine(line);
    }
    out.WriteInt(GetNumberOfComponents());
    for (int i = 0; i < GetNumberOfComponents(); ++i) {
        std::string line;
        GetComponentText(i, line);
        out.WriteLine(line);
    }
    return 1;
}

int CVamasBlock::ReadQuorInfo(CVamasTextReader& in, int annotation_font_flag)
{
    long long used = 1;

    const int history = in.ReadInt();
    ++used;
    for (int i = 0; i < history; ++i) {
        if (!InsertHistoryEntry(GetNumberOfHistoryEntries(), in.ReadLine()))
            throw CVamasException(vamas_msg::kQuorInfoProcessing, 1);
        ++used;
    }

    const int annotations = in.ReadInt();
    ++used;
    for (int j = 0; j < annotations; ++j) {
        std::string command = in.ReadLine();
        std::string text = in.ReadLine();
        if (annotation_font_flag) {
            std::string work = command;
            qx::LogFont font;
            int vertical = 0;
            if (CAnnotate::ParseFontToken(work, font, vertical, 1)) {
                CAnnotate scratch;
                scratch.Set(command, text);
                scratch.ReplaceFontToken(font, vertical != 0);
                scratch.Get(command, text);
            }
        }
        if (!InsertAnnotation(j, command, text))
            throw CVamasException(vamas_msg::kQuorInfoAnnotation, 1);
        used += 2;
    }

    // The lists grow line by line: a count from the file is never trusted
    // to size them.
    const int regions = in.ReadInt();
    ++used;
    m_regions.clear();
    for (int k = 0; k < regions; ++k) {
        CQuantRegion region;
        if (!ReadRegionComment(region, in.ReadLine()))
            throw CVamasException(vamas_msg::kQuorInfoRegions, 1);
        m_regions.push_back(std::move(region));
        ++used;
    }

    const int components = in.ReadInt();
    ++used;
    m_components.clear();
    for (int l = 0; l < components; ++l) {
        // The shape is resolved from the text read when the history is replayed.
        CComponent component{CComponent::DeferShape{}};
        if (!ReadComponentComment(component, in.ReadLine()))
            throw CVamasException(vamas_msg::kQuorInfoComponents, 1);
        m_components.push_back(std::move(component));
        ++used;
    }
    return ClampLines(used);
}

int CVamasBlock::ReadElementMarkers(CVamasTextReader& in)
{
    const int count = in.ReadInt();
    m_element_markers.clear();
    // A text already in the list is skipped, as AddElementMarker does; the
    // set keeps a long list from a file linear to read.
    std::unordered_set<std::string> present;
    for (int i = 0; i < count; ++i) {
        std::string marker = in.ReadLine();
        if (present.insert(marker).second)
            m_element_markers.push_back(std::move(marker));
    }
    return count > 0 ? ClampLines(static_cast<long long>(count) + 2) : 2;
}

// A block without markers whose first plain comment line reads like the
// marker header gets an empty marker section, so that the line reads back
// as a comment line.
int CVamasBlock::CountElementMarkerLines() const
{
    if (const int lines = GetElementMarkerLineCount(); lines > 0)
        return lines;
    return (!m_comment_lines.empty() && IsElementMarkerHeader(m_comment_lines.front())) ? 2 : 0;
}

int CVamasBlock::WriteElementMarkers(CVamasTextWriter& out) const
{
    if (CountElementMarkerLines() == 0)
        return 1;
    out.WriteLine(kElementMarkerHeader);
    out.WriteInt(static_cast<long long>(m_element_markers.size()));
    for (const std::string& marker : m_element_markers)
        out.WriteLine(marker);
    return 1;
}
