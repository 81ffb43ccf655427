// Raman exports: ".ren" maps, rows of stage X, stage Y, Raman shift and
// intensity (the rows of one stage position make one spectrum), and ".xml"
// spectrum files, read line by line as text (never parsed as XML).
#include "formats/standard/NistSTDFiles.h"
#include "vamas/ConversionOutputs.h"

#include "convert/ConvertPaths.h"
#include "convert/TextLines.h"
#include "formats/standard/ASCIIColumnsFile.h"
#include "formats/standard/ConversionFailure.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>

namespace raman_map {

struct Row {
    double x = 0.0, y = 0.0, shift = 0.0, intensity = 0.0;
};

// " %lg %lg %lg %lg ".
bool ParseRow(std::string_view line, Row& row)
{
    // The position is handed from one scan to the next, so the numbers are taken in order and text
    // behind the fourth is ignored. After a failure some fields may already be overwritten, so the
    // row must not be used.
    std::size_t pos = 0;
    return qx::ScanNumber(line, pos, row.x) && qx::ScanNumber(line, pos, row.y) &&
           qx::ScanNumber(line, pos, row.shift) && qx::ScanNumber(line, pos, row.intensity);
}

}  // namespace raman_map

// Works with one row of look-ahead: a spectrum ends when a row of another stage position is read,
// and that row then starts the next spectrum. False means that neither of the first two lines is a
// row; otherwise at least one block is added, given a limit above zero.
bool CNistSTDFiles::ReadRamanMap(std::string_view text, CVamasExp& header, std::vector<CVamasBlock>& blocks)
{
    using raman_map::Row;
    header.SetExperimentMode(kModeMAP);
    header.SetScanMode(kScanIrregular);
    // Variable 0 is stage X and variable 1 stage Y; the values set on each block below must keep
    // this order.
    header.SetExperimentalVariable("Stage X", kUnitsDimensionless);
    header.AddExperimentalVariable("Stage Y", kUnitsDimensionless);
    m_abscissa_label = "Raman Shift (1/cm)";
    m_dwell_time = 1.0;
    m_number_of_scans = 1;
    m_source_energy = 0.0;
    m_source_label = "Raman";

    m_line_delimiter = ChooseLineDelimiter(text);
    qx::CTextLines lines(text, m_line_delimiter, kMaxLine);
    std::string_view line;
    Row row;
    // At most one title line before the first row.
    if (!lines.Next(line))
        return false;
    if (!raman_map::ParseRow(line, row) && (!lines.Next(line) || !raman_map::ParseRow(line, row)))
        return false;

    std::vector<double> shifts, intensities;
    int x_index = 0, y_index = 0;
    bool fast_is_x = true;
    double min_x = 0.0, max_x = 0.0, min_y = 0.0, max_y = 0.0;
    bool ended = false;
    // Rows beyond the limit on spectra are not read at all.
    while (!ended && static_cast<int>(blocks.size()) < kMaxMapSpectra) {
        // A copy is needed because the inner loop overwrites the row while looking ahead.
        const Row spectrum = row;
        shifts.assign(1, row.shift);
        intensities.assign(1, row.intensity);
        for (;;) {
            // Any line that is not a row, even a blank one, ends the map. From here on the row is
            // stale, so the flag is tested before the row is used again.
            if (!lines.Next(line) || !raman_map::ParseRow(line, row)) {
                ended = true;
                break;
            }
            // Exact comparison is enough, since equal coordinate text parses to equal numbers.
            if (row.x != spectrum.x || row.y != spectrum.y)
                break;
            // Points beyond the limit are dropped, but their rows are still read so that the
            // change of position is found.
            if (static_cast<int>(shifts.size()) < kMaxMapPoints) {
                shifts.push_back(row.shift);
                intensities.push_back(row.intensity);
            }
        }
        // Decided once, after the first spectrum: the axis that moves first is the fast one. If
        // both move together, or there is only one spectrum, X counts as fast.
        if (blocks.empty())
            fast_is_x = ended || row.x != spectrum.x;

        // The reference is good only until the next block is added, because the vector may then
        // move its elements; it is used within this pass only.
        CVamasBlock& block = blocks.emplace_back();
        block.SetBlockIdentifier(qx::Format("%d , %d", x_index, y_index));
        block.SetNumberOfCorrespondingVariables(2);
        block.SetCorrespondingVariable(0, m_abscissa_label, kUnitsDimensionless);
        block.SetCorrespondingVariable(1, qx::Format(" %d , %d Counts", x_index, y_index), kUnitsDimensionless);
        block.SetAbscissaFromVariable(1);
        block.SetAbscissaVariableIndex(0);
        block.SetTechnique(kTechniqueXPS);
        block.SetAnalyserMode(0);
        block.SetSignalCollectionTime(m_dwell_time);
        block.SetNumberOfScans(m_number_of_scans);
        block.SetAbscissaLabel(m_abscissa_label);
        block.SetAbscissaUnits(kUnitsEV);
        block.SetSourceEnergy(m_source_energy);
        block.SetAnalysisSourceLabel(m_source_label);
        block.SetNumberOfExperimentalVariables(2);
        block.SetExperimentalVariableValueAt(0, spectrum.x);
        block.SetExperimentalVariableValueAt(1, spectrum.y);
        // The label is the stage Y coordinate, so spectra of one row of the map share it.
        block.SetSpeciesLabel(qx::Format("%g", spectrum.y));
        block.SetTransitionLabel("");
        // The first spectrum seeds the extremes; starting from zero would stretch the range of a
        // map that lies away from the origin.
        if (blocks.size() == 1) {
            min_x = max_x = spectrum.x;
            min_y = max_y = spectrum.y;
        } else {
            min_x = std::min(min_x, spectrum.x);
            max_x = std::max(max_x, spectrum.x);
            min_y = std::min(min_y, spectrum.y);
            max_y = std::max(max_y, spectrum.y);
        }
        // Space for both variables must exist before their arrays are fetched and filled. The two
        // vectors grow together, so one size serves both.
        block.AllocateOrdinatesToFill(static_cast<int>(shifts.size()));
        int count = 0;
        double* values = nullptr;
        block.GetOrdinateArray(0, count, values);
        std::copy(shifts.begin(), shifts.end(), values);
        block.GetOrdinateArray(1, count, values);
        std::copy(intensities.begin(), intensities.end(), values);

        if (ended)
            break;
        // The index of the slow axis grows when its coordinate changes; the
        // fast one grows with its own and starts again with the slow one.
        const bool x_changed = row.x != spectrum.x, y_changed = row.y != spectrum.y;
        const bool slow_changed = fast_is_x ? y_changed : x_changed;
        const bool fast_changed = fast_is_x ? x_changed : y_changed;
        int& slow = fast_is_x ? y_index : x_index;
        int& fast = fast_is_x ? x_index : y_index;
        // With X fast, the positions (0,0), (1,0), (0,1) get the indices "0 , 0", "1 , 0" and "0 ,
        // 1": at the third both coordinates change, and the slow test, made first, sets the fast
        // index back to zero.
        if (slow_changed) {
            ++slow;
            fast = 0;
        } else if (fast_changed) {
            ++fast;
        }
    }
    // The field of view is the distance between the outermost stage positions, so it can be set
    // only after the last spectrum. A map with a single column gets a width of 0.
    for (CVamasBlock& block : blocks)
        block.SetFieldOfView(std::fabs(max_x - min_x), std::fabs(max_y - min_y));
    return true;
}

// The string is the path on entry and becomes the output name only after a successful write; on
// failure it is left as it was. The whole string is taken as the path, with no options split off.
bool CNistSTDFiles::ConvertRamanMap(std::string& conversion)
{
    if (conversion.empty())
        return false;
    std::string text;
    // A map that cannot be read writes nothing, rather than an empty file.
    if (!ReadWholeFile(conversion, text))
        return false;
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    if (!ReadRamanMap(text, header, blocks) || blocks.empty()) {
        CConversionOutputs::TellReason("neither of its first two lines is a row of four numbers (stage X, stage Y, "
                                       "Raman shift, intensity), so no VAMAS file was written");
        return false;
    }
    const std::string output = OutputName(conversion, ".ren", conversion.size());
    if (CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1) == 0)
        return false;
    conversion = output;
    return true;
}

namespace raman_xml {

// Upper limit on the number of files listed from the folder.
constexpr int kMaxFiles = 65536;

// The text between the first '>' of the line and the next '<'; false when
// there is none or it is empty.
bool ElementValue(std::string_view line, std::string& value)
{
    // The value must stand on one line with its closing tag. For a property line holding 3 between
    // its tags the result is "3"; when false is returned the value keeps its old content.
    const std::size_t open = line.find('>');
    if (open == std::string_view::npos)
        return false;
    const std::size_t close = line.find('<', open + 1);
    if (close == std::string_view::npos || close == open + 1)
        return false;
    value.assign(line.substr(open + 1, close - open - 1));
    return true;
}

// One data line: quotes, '<' and blanks deleted, then "IWL=%lg R=%lg".
bool DataPoint(std::string_view line, double& shift, double& intensity)
{
    std::string packed;
    for (char c : line)
        if (c != '"' && c != '<' && c != ' ')
            packed += c;
    packed = qx::TrimLeft(packed);
    return qx::Scan(packed.c_str(), "IWL=%lg R=%lg", &shift, &intensity) == 2;
}

// Why an XML file without spectrum data is not converted.
std::string OtherXmlReason(const std::string& text)
{
    const std::string lower = qx::ToLower(text);
    return qx::Contains(lower, "specs.de") || qx::Contains(lower, "specslab")
               ? "it is a SpecsLab Prodigy XML file, which this program does not convert; export its spectra from "
                 "SpecsLab Prodigy as xy text (.xy) and convert that"
               : "it is an XML file without Raman spectrum data (<SpectrumData>), the only XML this program converts";
}

}  // namespace raman_xml

// Appends the spectra of one file to the blocks gathered so far. Each spectrum is read in three
// stages: properties up to the data element, measurement conditions up to the closing ActualInfo
// tag, then points up to the closing data tag. The limit kMaxBlocks counts the spectra of earlier
// files too. After kFailed the blocks already completed stay in the vector.
int CNistSTDFiles::ReadRamanXmlText(std::string_view text, CVamasExp& header, std::vector<CVamasBlock>& blocks,
                                    int index)
{
    using namespace raman_xml;
    const char delimiter = ChooseLineDelimiter(text);
    qx::CTextLines lines(text, delimiter, kMaxLine);
    std::string_view raw;
    // Gives trimmed lines for the first two stages; the data stage reads the raw lines itself.
    auto next = [&](std::string& line) {
        if (!lines.Next(raw))
            return false;
        line = qx::Trim(raw);
        return true;
    };
    // The lower-case path, or an empty string for an index outside the list, serves as sample
    // identifier and in the closing comment.
    const std::string path = index >= 0 && index < static_cast<int>(m_file_list.size())
                                 ? qx::ToLower(m_file_list[static_cast<std::size_t>(index)])
                                 : std::string();
    int result = kMoreBlocks;
    // The number counts spectra found in this file, including one without points that is dropped
    // again: if the second is empty, the third is still labelled "3".
    for (int number = 1; result == kMoreBlocks && static_cast<int>(blocks.size()) < kMaxBlocks; ++number) {
        header.SetScanMode(kScanIrregular);
        header.SetExperimentMode(kModeNORM);
        CVamasBlock& block = blocks.emplace_back();
        // Spectra of one file share this value, the file's place in the list counted from 1.
        block.SetExperimentalVariableValue(index + 1);
        block.SetSpeciesLabel(qx::Format("%d", number));
        block.SetSampleIdentifier(path);
        block.SetTransitionLabel(" ");
        block.SetNumberOfCorrespondingVariables(2);
        block.SetCorrespondingVariable(0, "Raman Shift (1/cm)", kUnitsDimensionless);
        block.SetCorrespondingVariable(1, "Counts", kUnitsDimensionless);
        block.SetAbscissaFromVariable(1);
        block.SetAbscissaVariableIndex(0);
        block.SetTechnique(m_technique);
        block.SetAnalyserMode(0);
        block.SetSignalCollectionTime(m_dwell_time);
        block.SetNumberOfScans(m_number_of_scans);
        block.SetAbscissaLabel(m_abscissa_label);
        block.SetAbscissaUnits(kUnitsEV);
        block.SetSourceEnergy(m_source_energy);
        block.SetAnalysisSourceLabel(m_source_label);

        // A lambda lets the nested loops give up the spectrum with a plain return, while the block
        // is removed at a single place after it.
        result = [&]() -> int {
            std::string line, value;
            // Properties, up to the spectrum's data element.
            std::string time, site, site_name, slot, stage_x, stage_y;
            bool any = false;
            // Each property replaces an earlier one of the same name. Reaching the end of the text
            // here is the normal way the last spectrum is followed by kNoBlock.
            do {
                if (!next(line))
                    return kNoBlock;
                if (!qx::Contains(line, "<SpectrumData>") && ElementValue(line, value)) {
                    // Site name and stage position are needed twice, with a caption for the
                    // comment line and bare for the block identifier; the target takes the bare
                    // copy.
                    std::string* target = nullptr;
                    if (qx::Contains(line, "<Property Name=\"Time\">")) {
                        time = "Time: " + value;
                    } else if (qx::Contains(line, "<Property Name=\"SiteName\">")) {
                        site = "Site Name: " + value;
                        target = &site_name;
                    } else if (qx::Contains(line, "<Property Name=\"SlotNum\">")) {
                        slot = "Slot No.: " + value;
                    } else if (qx::Contains(line, "<Property Name=\"X\">")) {
                        target = &stage_x;
                    } else if (qx::Contains(line, "<Property Name=\"Y\">")) {
                        target = &stage_y;
                    } else {
                        // In a do loop this goes on to the loop condition, so an unknown element
                        // is simply passed over and does not count as a property.
                        continue;
                    }
                    if (target != nullptr)
                        *target = value;
                    any = true;
                }
            } while (!qx::Contains(line, "<SpectrumData>"));
            // Both texts live in members, so a spectrum without properties of its own takes over
            // those read last, even from an earlier spectrum of the file.
            if (any) {
                m_raman_site_line = slot + " " + site + " " + time;
                m_raman_position = site_name + " " + stage_x + " " + stage_y;
            }
            block.AddCommentLine(m_raman_site_line);
            block.SetBlockIdentifier(m_raman_position);

            // The actual measurement conditions.
            std::string excitation, x_text, y_text, illumination, collection;
            do {
                if (!next(line))
                    return kNoBlock;
                const bool has = ElementValue(line, value);
                // This element and the Z element below are recognised but their values are not
                // kept.
                if (qx::Contains(line, "<WaferAzimuthAngle MeasurementUnits=")) {
                } else if (qx::Contains(line, "<ExcitationWavelength MeasurementUnits=")) {
                    if (has)
                        excitation = "Excitation Wavelength:" + value;
                } else if (qx::Contains(line, "<X>")) {
                    if (has)
                        x_text = "X:" + value;
                } else if (qx::Contains(line, "<Y>")) {
                    if (has)
                        y_text = "Y:" + value;
                } else if (qx::Contains(line, "<Z>")) {
                } else if (qx::Contains(line, "<CollectionPath>") || qx::Contains(line, "<IlluminationPath>")) {
                    std::string& angle = qx::Contains(line, "<CollectionPath>") ? collection : illumination;
                    // The three lines behind the path element are consumed here whatever they
                    // hold, and the loop condition then sees the third. Without a polariser angle
                    // among them the text stays as it was.
                    for (int k = 0; k < 3; ++k) {
                        if (!next(line))
                            return kNoBlock;
                        if (qx::Contains(line, "<PolarizerAngle MeasurementUnits=") && ElementValue(line, value))
                            angle = value;
                    }
                }
            } while (!qx::Contains(line, "</ActualInfo>"));
            // These lines are added even when a value is missing, so each block that gets this far
            // carries the same sequence of comments, beginning with the site line.
            block.AddCommentLine("Illumination Path Polarisation Angle: " + illumination);
            block.AddCommentLine("Collection Path Polarisation Angle: " + collection);
            block.AddCommentLine(excitation);
            block.AddCommentLine(x_text + "   " + y_text);

            // One point a line, up to the end line.
            std::vector<double> shifts, intensities;
            // The starting code stands for a spectrum closed by its end line, after which another
            // may follow.
            int code = kMoreBlocks;
            for (;;) {
                if (!lines.Next(raw)) {
                    // If the text stops without an end line, at least three points are required;
                    // fewer give the block back.
                    code = shifts.size() > 2 ? kFileEnded : kNoBlock;
                    break;
                }
                // The raw line is measured, so one of fewer than two characters also closes the
                // spectrum.
                if (raw.size() < 2 || qx::Contains(raw, "</SpectrumData>"))
                    break;
                double shift = 0.0, intensity = 0.0;
                if (!DataPoint(raw, shift, intensity)) {
                    // One unreadable data line fails the whole file, not just this spectrum. The
                    // line number is worked out from the reader's position only here, where it is
                    // needed.
                    m_failure = qx::Format("line %d: it is no data point (an element I with attributes WL and R)",
                                           standard_formats::LineNumberAt(text, lines.Position(), delimiter));
                    return kFailed;
                }
                // Points beyond the limit are dropped while reading goes on to the end line;
                // stopping early would leave data lines to be searched as the properties of the
                // next spectrum.
                if (static_cast<int>(shifts.size()) < kMaxPoints) {
                    shifts.push_back(shift);
                    intensities.push_back(intensity);
                }
            }
            // Without points nothing is allocated, and the check after the lambda then removes the
            // block.
            if (code != kNoBlock && !shifts.empty()) {
                block.AllocateOrdinatesToFill(static_cast<int>(shifts.size()));
                int count = 0;
                double* values = nullptr;
                block.GetOrdinateArray(0, count, values);
                std::copy(shifts.begin(), shifts.end(), values);
                block.GetOrdinateArray(1, count, values);
                std::copy(intensities.begin(), intensities.end(), values);
            }
            return code;
        }();
        // A spectrum given back, or one without points (which no VAMAS file
        // can hold), gives its place back whole.
        if (result == kNoBlock || result == kFailed || blocks.back().GetPointsPerOrdinate() <= 0)
            blocks.pop_back();
    }
    // Added once for each file that did not fail, even if it yielded no spectrum.
    if (result != kFailed)
        header.AddCommentLine("QuorRowLabel:" + path);
    return result;
}

// An index outside the list is treated like an unreadable file. The caller stops only on 0, so the
// 1 returned for these lets it carry on with the next file.
int CNistSTDFiles::ReadRamanXmlFile(CVamasExp& header, std::vector<CVamasBlock>& blocks, int index, int /*mode*/)
{
    std::string text;
    // A file that cannot be read is passed over.
    if (index < 0 || index >= static_cast<int>(m_file_list.size()) ||
        !ReadWholeFile(m_file_list[static_cast<std::size_t>(index)], text))
        return 1;
    return CASCIIColumnsFile::Guarded(m_reporter, [&] { return ReadRamanXmlText(text, header, blocks, index); });
}

// The string names one chosen file, but the .xml files of its folder are converted together into a
// single output named after the chosen one. The result is that of WriteFile, or 0 when the path
// names no folder.
int CNistSTDFiles::ConvertRamanXml(std::string& conversion, int mode)
{
    CVamasExp header;
    header.SetExperimentalVariable("Data Set", kUnitsDimensionless);
    header.AddCommentLine("Conversion string = " + conversion);
    // These must be set before the first file is read, because ReadRamanXmlText copies them into
    // each block.
    m_number_of_scans = 1;
    m_dwell_time = 1.0;
    m_abscissa_label = "Raman Shift (1/cm)";
    m_source_energy = 0.0;
    m_technique = kTechniqueXPS;
    m_source_label = "Raman";
    // A bare file name lies in the working folder.
    if (!conversion.empty() && qx::LastSeparator(conversion) == std::string::npos)
        conversion = "./" + conversion;
    std::string mask, folder;
    if (!qx::GetFolderSearchMask(conversion, mask, folder)) {
        // Nothing is converted; an XML file of another kind is still named for what it is.
        std::string chosen;
        // True only when the file can be read and holds no spectrum data; an unreadable file gets
        // the message about the path instead.
        const bool other = ReadWholeFile(conversion, chosen) && !qx::Contains(chosen, "<SpectrumData>");
        CConversionOutputs::TellReason(other ? raman_xml::OtherXmlReason(chosen)
                                             : "its path names no folder, and it stands for the folder of .xml files "
                                               "to convert, so no VAMAS file was written");
        return 0;
    }
    // The number of matching files is kept beside the list, whose length is limited, so that the
    // message at the end can compare the two.
    m_file_list = ListFolderFiles(folder, ".xml", raman_xml::kMaxFiles, false, &m_files_matched);
    std::vector<CVamasBlock> blocks;
    for (int i = 0; i < static_cast<int>(m_file_list.size()); ++i) {
        // A preset reason for each file; ReadRamanXmlText replaces it when it meets a line that is
        // no data point.
        m_failure = "it could not be read";
        // One failed file ends the whole conversion before anything is written, even if earlier
        // files gave spectra.
        if (ReadRamanXmlFile(header, blocks, i, mode) == 0)
            return TellFileFailure(conversion, i);
    }
    if (blocks.empty()) {
        // No spectrum data in the chosen file: some other XML, not a Raman export.
        std::string chosen;
        // If the chosen file is unreadable or does hold spectrum data, the reason concerns the
        // folder: either it has no .xml file or none gave a usable spectrum. Otherwise the reason
        // concerns the chosen file itself.
        if (!ReadWholeFile(conversion, chosen) || qx::Contains(chosen, "<SpectrumData>"))
            return standard_formats::TellFailure(m_reporter, conversion,
                                                 m_file_list.empty()
                                                     ? "its folder holds no .xml file, so no VAMAS file was written"
                                                     : "no .xml file of its folder holds a spectrum of three points or "
                                                       "more, so no VAMAS file was written");
        return standard_formats::TellFailure(m_reporter, conversion, raman_xml::OtherXmlReason(chosen));
    }
    const std::string output = OutputName(conversion, ".xml", conversion.size());
    // The chosen path is saved because the string is replaced by the output name before writing,
    // and the message about files left out has to name the chosen file. Unlike in ConvertRamanMap,
    // the string is changed even if the write fails.
    const std::string selected = conversion;
    conversion = output;
    const int written = CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
    if (written != 0)
        standard_formats::TellLeftOut(m_reporter, selected, m_file_list.size(), m_files_matched, "\".xml\" files");
    return written;
}
