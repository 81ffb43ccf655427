// One VAMAS block written as a MultiPak spectrum file: the keyword header,
// one big-endian directory record, the trailer and the values in counts per
// second as big-endian doubles.
#include "formats/phi/PHIBinaryFile.h"

#include "formats/ByteReader.h"
#include "platform/AtomicFileWriter.h"
#include "platform/StringUtil.h"
#include "vamas/AcquisitionTexts.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kTransmissionLine =
    "TFCParameters: 1 , 1000 , 3 , 4 , -7.3251822210382539e-002 , 1.8344976975923888e-001 , "
    "-7.4868008005900516e-002 , -2.4300676216518033e-002";

// A block without an acquisition date still gets three numbers, so the date lines of the header
// are never left empty.
std::string DateText(const CVamasBlock& block)
{
    std::string text;
    return acquisition_texts::AcquisitionDate(block, text) ? text : std::string(" 0 0 0 ");
}

// The header separates its fields by blanks, so a blank inside a source label or region name would
// push the fields after it out of place.
std::string WithoutBlanks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// Six significant digits, as a stream writes a double by default.
std::string G(double value)
{
    return qx::Format("%g", value);
}

}  // namespace

// Builds the whole file in one string, text header first and binary part after it, and hands it to
// the writer in a single call. It returns false for an empty path or a block that gives no
// ordinates or dwell time, before anything is opened.
bool CPHIBinaryFile::WriteMultiPak(const std::string& path, const CVamasExp& header, const CVamasBlock& block)
{
    if (path.empty())
        return false;
    int n = 0;
    const double* values = nullptr;
    double dwell = 1.0;
    if (!block.GetOrdinateArray(0, n, values) || n < 0 || !block.GetTotalDwellTime(dwell))
        return false;

    // The technique decides two things that must agree: the word written in the header and,
    // further down, the energy scale. A value of 1 gives "AES" on the kinetic scale, and any other
    // gives "XPS" on the binding scale.
    const int technique = block.GetTechnique();
    double source_energy = 0.0;
    block.GetSourceEnergy(source_energy);
    std::string text;
    auto line = [&](const std::string& s) {
        text += s;
        text += '\n';
    };
    std::string model, institution, operator_name, label, species, transition;
    header.GetInstrumentModelIdentifier(model);
    header.GetInstitutionIdentifier(institution);
    header.GetOperatorIdentifier(operator_name);
    block.GetAnalysisSourceLabel(label);
    block.GetSpeciesLabel(species);
    block.GetTransitionLabel(transition);
    const std::string date = DateText(block);

    line("SOFH");
    line("Platform: UNIX");
    line(std::string("Technique: ") + (technique == 1 ? "AES" : "XPS"));
    line("FileType:  SPECTRUM");
    line("FileDesc: QuorXPS MULTIPAK output");
    line("SoftwareVersion: XPS V2.0");
    line("InstrumentModel: " + model);
    line("Institution: " + institution);
    line("FileDate: " + date);
    line("AcqFileDate: " + date);
    line("AcqFilename: none");
    line("Operator: " + operator_name);
    line("StagePosition: 0.0 0.0 0.0 0.0 0.0");
    line("PhotoFilename: none");
    line("SXIFilename: none");
    line("XraySource: " + WithoutBlanks(qx::Trim(label)) + qx::Format(" %lg", source_energy));
    line("XrayPower: " + G(block.m_source_strength) + "W");
    line("XrayBeamDiameter: 100.0 um");
    line("NeutralizerEnergy: 0.0 V");
    line("NeutralizerCurrent: 0.0 uA");
    line("SourceAnalyserAngle: 45.0 d");
    line("AnalyserSolidAngle: 20.0 sr");
    line(std::string("AnalyserMode: ") + (block.GetAnalyserMode() == 1 ? "FRR" : "FAT"));
    line("AnalyserWorkFcn: " + G(block.m_work_function) + " eV");
    line("IntensityRecal: no");
    line("IntensityCalCoeff: 38.627 0.239");
    line(kTransmissionLine);
    line("EnergyRecal: no");
    line("NoSpectralReg: 1");

    // The kinetic-energy abscissa in the order of the values: a block shown
    // on the binding-energy scale is turned back first, so that the file
    // reads back with the same abscissa.
    double start = 0.0, step = 0.0;
    int count = 0;
    // The calibration shift is taken off here because the start is read directly from the block
    // and not through GetAbscissa, as in the other branch.
    if (block.m_binding_energy_display == 1) {
        start = block.GetAbscissaStart() - block.GetCalibrationShift();
        step = block.GetAbscissaIncrement();
    } else {
        block.GetAbscissa(start, step, count, 0);
    }
    // Every block written as "XPS" goes on the binding-energy scale, which
    // the readers turn back into kinetic energies.
    if (technique != 1) {
        // With a source of 1486.6, a kinetic start of 1186.6 and a step of 0.1, the start becomes
        // 300 and the step -0.1. For 201 points the end is then 300 - 20 = 280. Changing only the
        // start would make the scale run the wrong way.
        start = source_energy - start;
        step = -step;
    }
    const double end = start + (n - 1) * step;
    std::string name = WithoutBlanks(qx::Trim(species) + qx::Trim(transition));
    // Region names are cut to four characters after the blanks are gone, so "Zn" with "2p3/2" is
    // written as "Zn2p".
    if (name.size() > 4)
        name.resize(4);
    double pass_energy = 0.0;
    block.GetAnalyserPassEnergy(pass_energy);
    line("SpectralRegDef: 1 1 " + name + " 1 " + qx::Format("%d", n) + " " + G(step) + " " + G(start) + " " + G(end) +
         " " + G(start) + " " + G(end) + " " + G(dwell) + " " + G(pass_energy) + " AREA");
    line("NoSpatialArea: 1");
    line("SpatialAreaDef: 1 Area1 1 (6907.2 16826.5 24715.0 45.0 0.1)");
    line("EOFH");

    // The array starts as zeros, so the short tags copied in below are padded with zero bytes. The
    // twelve words fill bytes 0 to 47, and the first tag follows at 48.
    unsigned char record[96] = {};
    const std::int32_t words[12] = {1, 1, 96, 16, 1, 1, 1, 1, 1, n, 1, 1};
    for (int i = 0; i < 12; ++i)
        qx::StoreUInt32(record + 4 * i, static_cast<std::uint32_t>(words[i]), true);
    std::memcpy(record + 48, "chn", 3);
    std::memcpy(record + 56, "sar", 3);
    std::memcpy(record + 72, "c/s", 3);
    std::memcpy(record + 88, "f8", 2);
    // The size of the values in bytes, eight for each point: 201 points give 1608. It has to agree
    // with the point count among the words above and with the space reserved below.
    qx::StoreUInt32(record + 92, static_cast<std::uint32_t>(8 * n), true);
    unsigned char trailer[16] = {};
    qx::StoreUInt32(trailer, 112, true);
    // Appended with explicit lengths, because the record contains zero bytes and a plain C string
    // would end at the first of them.
    text.append(reinterpret_cast<const char*>(record), sizeof record);
    text.append(reinterpret_cast<const char*>(trailer), sizeof trailer);
    const std::size_t data_start = text.size();
    text.resize(data_start + 8 * static_cast<std::size_t>(n));
    // Taken after the resize, which may move the string's storage and would leave an earlier
    // pointer dangling.
    unsigned char* out = reinterpret_cast<unsigned char*>(text.data() + data_start);
    for (int i = 0; i < n; ++i)
        qx::StoreFloat64(out + 8 * i, values[i] / dwell, true);

    qx::CAtomicFileWriter writer(path);
    if (!writer.Open())
        return false;
    writer.Write(text);
    if (!writer.Commit()) {
        m_reporter.Warn("File : Output format error");
        return false;
    }
    return true;
}

// Writes each listed block to a file of its own and returns how many succeeded, so a caller finds
// failures by comparing the result with the length of its list. Indices count from 0 but names
// from 1: index 12 with prefix "run" gives "run0013.spe". An index for which the file has no block
// is skipped.
int CPHIBinaryFile::ExportMultiPak(const std::string& prefix, const CVamasFile& file,
                                   const std::vector<int>& block_indices)
{
    int written = 0;
    for (int index : block_indices) {
        const CVamasBlock* block = file.GetBlock(index);
        if (block != nullptr && WriteMultiPak(prefix + qx::Format("%.4d.spe", index + 1), file.GetExperiment(), *block))
            ++written;
    }
    return written;
}
