// Sample identifiers, header comment lines and spatial areas of the blocks
// the MultiPak readers make.
#include "formats/phi/PHIBinaryFile.h"

#include "platform/StringUtil.h"
#include "settings/ImportSettings.h"
#include "vamas/VamasBlock.h"

namespace {

// False when there are no settings. The identifier methods test this before Pelk(), so it wins
// when both options are on.
bool Sorvin()
{
    const CImportSettings* settings = GetImportSettings();
    return settings != nullptr && settings->m_sorvin_sampleid_format;
}

bool Pelk()
{
    const CImportSettings* settings = GetImportSettings();
    return settings != nullptr && settings->m_pelk_sampleid_format;
}

// The file name of the acquisition without a "pdt" extension; the name
// itself when it has no folder.
std::string ShortName(const std::string& name)
{
    // Either slash counts, so "C:\data\run1.PDT" gives "run1", and "data/run1.spe" keeps its
    // extension as "run1.spe". A name without a folder comes back whole, even with "pdt" at its
    // end.
    const std::size_t sep = name.find_last_of("/\\");
    if (sep == std::string::npos || sep == 0)
        return name;
    std::string tail = name.substr(sep + 1);
    const std::size_t dot = tail.rfind('.');
    if (dot != std::string::npos && qx::EqualsNoCase(tail.substr(dot + 1), "pdt"))
        tail.erase(dot);
    return tail;
}

// Both lists must hold exactly count entries; this is what makes the callers' indexing valid.
// Callers pass a positive count, since a negative one would turn into a huge size.
bool AreasMatch(const CMultiPakHeader& state, int count)
{
    const std::size_t k = static_cast<std::size_t>(count);
    return state.spatial_area_descriptions.size() == k && state.spatial_area_definitions.size() == k;
}

}  // namespace

// Builds the identifier in rising priority: a cycle label or the file description, shaped by the
// two format options, and last the configured sample id, which replaces either. The cycle counts
// from 0, so cycle 0 is labelled "Cycle 1".
void CPHIBinaryFile::SetFirstPassIdentifier(CVamasBlock& block, const CMultiPakHeader& state, int cycle) const
{
    const std::string& d = state.file_description;
    const std::string& q = state.acquisition_file_name;
    // Without a description the format options are not consulted and no comment line is added.
    if (d.empty()) {
        block.SetSampleIdentifier(qx::Format("Cycle %d", cycle + 1));
    } else {
        block.AddCommentLine(d);
        if (Sorvin()) {
            block.SetSampleIdentifier(q + ":" + d);
        } else if (Pelk()) {
            block.SetSampleIdentifier(ShortName(q));
        } else {
            block.SetSampleIdentifier(d);
            // The file name goes into a comment here because, unlike in the two formats above, the
            // identifier does not carry it.
            block.AddCommentLine(q);
        }
    }
    // Stays last so that it overrides the choices above; a configured id counts only once the
    // header configuration is loaded.
    if (!m_config_sample_id.empty() && m_header_config_loaded)
        block.SetSampleIdentifier(m_config_sample_id);
}

void CPHIBinaryFile::AddHeaderComments(CVamasBlock& block, const CMultiPakHeader& state)
{
    // The order of this list is the order of the comment lines; empty texts leave no blank line.
    for (const std::string* text : {&state.position_text, &state.platen_identifier, &state.platen_comment1,
                                    &state.platen_comment2, &state.sputter_raster_text})
        if (!text->empty())
            block.AddCommentLine(*text);
}

// Handles two layouts: one area per cycle, or a single area shared by all cycles. With any other
// combination the block is left untouched, so an identifier set earlier survives. The cycle must
// be below cycles, as it becomes the index into the area lists.
void CPHIBinaryFile::ApplySpatialAreas(CVamasBlock& block, const CMultiPakHeader& state, int cycle, int cycles) const
{
    const int k = state.number_of_spatial_areas;
    int index = 0;
    std::string prefix;
    // With 3 cycles and 3 areas, cycle 1 takes area index 1, variable value 2 and the prefix
    // "Cycle 2 : ". One cycle with one area also lands here, not in the branch below, and so gets
    // two comment lines and a variable value.
    if (cycles == k && k > 0 && AreasMatch(state, k)) {
        index = cycle;
        block.SetExperimentalVariableValue(cycle + 1);
        block.AddCommentLine(state.spatial_area_descriptions[static_cast<std::size_t>(index)]);
        block.AddCommentLine(state.spatial_area_definitions[static_cast<std::size_t>(index)]);
        prefix = qx::Format("Cycle %d : ", cycle + 1);
    } else if (k == 1 && AreasMatch(state, 1)) {
        block.AddCommentLine(state.spatial_area_descriptions[0] + " " + state.spatial_area_definitions[0]);
        prefix = "Cycle 1 : ";
    } else {
        return;
    }
    const std::string& desc = state.spatial_area_descriptions[static_cast<std::size_t>(index)];
    const std::string& def = state.spatial_area_definitions[static_cast<std::size_t>(index)];
    const std::string& d = state.file_description;
    const std::string& q = state.acquisition_file_name;
    // For file "a.spe", description "foil" and area description "spot" this gives
    // "a.spe:foil:spot" under COMPASS and "a.spe:foil" otherwise.
    if (Sorvin())
        block.SetSampleIdentifier(q + ":" + d + (state.software_version == "COMPASS" ? ":" + desc : std::string()));
    else if (Pelk())
        block.SetSampleIdentifier(ShortName(q));
    else if (d.empty())
        block.SetSampleIdentifier(prefix + def + ":" + desc);
    else
        block.SetSampleIdentifier(def + ":" + desc + ":" + d);
    // Replaces the identifier just built. The area description comes before the definition here,
    // the reverse of the order above, and each is added only if its own flag is set.
    if (!m_config_sample_id.empty() && m_header_config_loaded)
        block.SetSampleIdentifier(m_config_sample_id + (m_use_spatialareadesc ? ":" + desc : std::string()) +
                                  (m_use_spatialareadef ? ":" + def : std::string()));
}

// Unlike SetFirstPassIdentifier, this makes no cycle label: with an empty description the
// identifier changes only if a configured id applies. It also adds the header comments itself, so
// a caller that added them too would get them twice.
void CPHIBinaryFile::SetLineScanIdentifier(CVamasBlock& block, const CMultiPakHeader& state) const
{
    const std::string& d = state.file_description;
    const std::string& f = state.acquisition_file_name;
    if (!d.empty()) {
        block.AddCommentLine(d);
        if (Sorvin()) {
            block.SetSampleIdentifier(f + ":" + d);
        } else if (Pelk()) {
            block.SetSampleIdentifier(ShortName(f));
        } else {
            block.AddCommentLine(f);
            block.SetSampleIdentifier(d);
        }
    }
    if (!m_config_sample_id.empty() && m_header_config_loaded)
        block.SetSampleIdentifier(m_config_sample_id);
    AddHeaderComments(block, state);
}

// Picks the area by the same two layouts as ApplySpatialAreas, but builds no identifier from the
// area texts alone: that takes a file description or a configured id.
void CPHIBinaryFile::ApplyLineScanAreas(CVamasBlock& block, const CMultiPakHeader& state, int cycle, int cycles) const
{
    const int k = state.number_of_spatial_areas;
    int index = 0;
    if (cycles == k && k > 0 && AreasMatch(state, k)) {
        index = cycle;
        block.SetExperimentalVariableValue(cycle + 1);
        block.AddCommentLine(state.spatial_area_descriptions[static_cast<std::size_t>(index)]);
        block.AddCommentLine(state.spatial_area_definitions[static_cast<std::size_t>(index)]);
    } else if (k == 1 && AreasMatch(state, 1)) {
        block.AddCommentLine(state.spatial_area_descriptions[0] + " " + state.spatial_area_definitions[0]);
    } else {
        return;
    }
    const std::string& desc = state.spatial_area_descriptions[static_cast<std::size_t>(index)];
    const std::string& def = state.spatial_area_definitions[static_cast<std::size_t>(index)];
    const std::string& d = state.file_description;
    const std::string& f = state.acquisition_file_name;
    if (!d.empty()) {
        if (Sorvin()) {
            block.SetSampleIdentifier(f + ":" + d + (state.software_version == "COMPASS" ? ":" + desc : std::string()));
        } else if (Pelk()) {
            block.SetSampleIdentifier(ShortName(f));
        } else {
            block.AddCommentLine(f);
            block.SetSampleIdentifier(def + ":" + desc + ":" + d);
        }
    }
    // Outside the description test, so a configured id applies to files without a description too.
    if (!m_config_sample_id.empty() && m_header_config_loaded)
        block.SetSampleIdentifier(m_config_sample_id + (m_use_spatialareadesc ? ":" + desc : std::string()) +
                                  (m_use_spatialareadef ? ":" + def : std::string()));
}
