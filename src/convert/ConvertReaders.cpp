// The format readers the dispatcher can run, by the names its extension
// table uses. A reader plugs in with one line here.
#include "convert/ConvertDispatcher.h"

#include "formats/avantage/AvantageSelectors.h"
#include "formats/lab/BristolFile.h"
#include "formats/lab/DovrentFile.h"
#include "formats/lab/EclipseDir.h"
#include "formats/lab/MontrealFile.h"
#include "formats/lab/QueshFile.h"
#include "formats/lab/UnTokyoFile.h"
#include "formats/phi/PHIBinaryFile.h"
#include "formats/phi/PHIFile_1.h"
#include "formats/phi/PHIFile_2.h"
#include "formats/standard/ASCIIColumnsFile.h"
#include "formats/standard/BinaryFile.h"
#include "formats/standard/NistSTDFiles.h"
#include "formats/sims/CamecaASCIIFile.h"
#include "formats/sims/HiddenCSVFile.h"
#include "formats/sims/TRIFTFile.h"
#include "formats/sims/VelkFile.h"
#include "formats/vendor/LHFileSet.h"
#include "formats/vendor/PlinexFile.h"
#include "formats/vendor/Px440File.h"
#include "formats/vendor/RBDFile.h"
#include "formats/vendor/SSIFiles.h"
#include "formats/vendor/ScientaASCII.h"
#include "formats/vendor/ScientaDOS.h"
#include "formats/vendor/ScientaIgor.h"
#include "formats/vendor/SpecsLab1File.h"

void RegisterFormatReaders(CConvertDispatcher& d)
{
    d.RegisterReader("CPHIFile_1::Convert", [](CReaderCall& c) { return CPHIFile_1().Convert(c.path, c.mode); });
    d.RegisterReader("CPHIFile_2::Convert", [](CReaderCall& c) { return CPHIFile_2().Convert(c.path); });
    d.RegisterReader("CPHIBinaryFile::ConvertMultiPak", [](CReaderCall& c) { return CPHIBinaryFile().ConvertMultiPak(c.path); });
    d.RegisterReader("CPHIBinaryFile::ConvertOpDirectory",
                     [](CReaderCall& c) { return CPHIBinaryFile().ConvertOpDirectory(c.path, c.mode) ? 1 : 0; });
    d.RegisterReader("CNistSTDFiles::ConvertColumnFile",
                     [](CReaderCall& c) { return CNistSTDFiles().ConvertColumnFile(c.path, c.mode); });
    d.RegisterReader("CNistSTDFiles::ConvertIgorText", [](CReaderCall& c) { return CNistSTDFiles().ConvertIgorText(c.path); });
    d.RegisterReader("CNistSTDFiles::ConvertTifStack", [](CReaderCall& c) { return CNistSTDFiles().ConvertTifStack(c.path); });
    d.RegisterReader("CNistSTDFiles::ConvertBmpStack", [](CReaderCall& c) { return CNistSTDFiles().ConvertBmpStack(c.path); });
    d.RegisterReader("CNistSTDFiles::ConvertMpiStack", [](CReaderCall& c) { return CNistSTDFiles().ConvertMpiStack(c.path); });
    d.RegisterReader("CNistSTDFiles::ConvertAif", [](CReaderCall& c) { return CNistSTDFiles().ConvertAif(c.path); });
    d.RegisterReader("CNistSTDFiles::ConvertSaiFolder", [](CReaderCall& c) { return CNistSTDFiles().ConvertSaiFolder(c.path); });
    d.RegisterReader("CNistSTDFiles::ConvertRamanMap",
                     [](CReaderCall& c) { return CNistSTDFiles().ConvertRamanMap(c.path) ? 1 : 0; });
    d.RegisterReader("CNistSTDFiles::ConvertRamanXml",
                     [](CReaderCall& c) { return CNistSTDFiles().ConvertRamanXml(c.path, c.mode); });
    d.RegisterReader("CNistSTDFiles::ConvertAgt", [](CReaderCall& c) { return CNistSTDFiles().ConvertAgt(c.path); });
    d.RegisterReader("CNistSTDFiles::ConvertStb", [](CReaderCall& c) { return CNistSTDFiles().ConvertStb(c.path); });
    d.RegisterReader("CBinaryFile::ConvertTdc", [](CReaderCall& c) { return CBinaryFile().ConvertTdc(c.path); });
    d.RegisterReader("CBinaryFile::ConvertBin", [](CReaderCall& c) { return CBinaryFile().ConvertBin(c.path); });
    d.RegisterReader("CBinaryFile::ConvertRic", [](CReaderCall& c) { return CBinaryFile().ConvertRic(c.path); });
    d.RegisterReader("CBinaryFile::ConvertPgm", [](CReaderCall& c) { return CBinaryFile().ConvertPgm(c.path); });
    d.RegisterReader("CBinaryFile::ConvertJeolImageFolder", [](CReaderCall& c) { return CBinaryFile().ConvertApFolders(c.path); });
    d.RegisterReader("CASCIIColumnsFile::ConvertDt", [](CReaderCall& c) { return CASCIIColumnsFile().ConvertDt(c.path); });
    d.RegisterReader("CASCIIColumnsFile::ConvertArx", [](CReaderCall& c) { return CASCIIColumnsFile().ConvertArx(c.path); });
    d.RegisterReader("CASCIIColumnsFile::ConvertDit", [](CReaderCall& c) { return CASCIIColumnsFile().ConvertDit(c.path); });
    d.RegisterReader("CASCIIColumnsFile::ConvertNdp", [](CReaderCall& c) { return CASCIIColumnsFile().ConvertNdp(c.path); });
    d.RegisterReader("CASCIIColumnsFile::ConvertTbl", [](CReaderCall& c) { return CASCIIColumnsFile().ConvertTbl(c.path); });
    d.RegisterReader("CASCIIColumnsFile::ConvertBbl", [](CReaderCall& c) { return CASCIIColumnsFile().ConvertBbl(c.path); });
    d.RegisterReader("CASCIIColumnsFile::ConvertDbb", [](CReaderCall& c) { return CASCIIColumnsFile().ConvertDbb(c.path); });
    d.RegisterReader("CASCIIColumnsFile::ConvertCea", [](CReaderCall& c) { return CASCIIColumnsFile().ConvertCea(c.path); });
    d.RegisterReader("CASCIIColumnsFile::ConvertSfb", [](CReaderCall& c) { return CASCIIColumnsFile().ConvertSfb(c.path); });
    d.RegisterReader("CRBDFile::ConvertRbd", [](CReaderCall& c) { return CRBDFile().ConvertRbd(c.path); });
    d.RegisterReader("CRBDFile::ConvertTxt", [](CReaderCall& c) { return CRBDFile().ConvertTxt(c.path); });
    d.RegisterReader("CPlinexFile::ConvertDataset", [](CReaderCall& c) {
        CPlinexFile reader;
        if (c.calibration)
            reader.SetCalibrationMode();
        const int result = reader.ConvertDataset(c.path, c.mode, c.count);
        c.output = reader.m_vamas_file_name;
        return result;
    });
    d.RegisterReader("CPlinexFile::ConvertDescribe", [](CReaderCall& c) {
        CPlinexFile reader;
        const int result = reader.ConvertDescribe(c.path);
        c.output = reader.m_vamas_file_name;
        return result;
    });
    d.RegisterReader("CPx440File::Convert", [](CReaderCall& c) { return CPx440File().Convert(c.path); });
    d.RegisterReader("CSSIFiles::ConvertSsi", [](CReaderCall& c) { return CSSIFiles().ConvertSsi(c.path); });
    d.RegisterReader("CSSIFiles::ConvertMrs", [](CReaderCall& c) { return CSSIFiles().ConvertMrs(c.path, c.mode); });
    d.RegisterReader("CLHFileSet::Convert", [](CReaderCall& c) { return CLHFileSet().Convert(c.path); });
    d.RegisterReader("CScientaASCII::ConvertSci", [](CReaderCall& c) { return CScientaASCII().ConvertSci(c.path); });
    d.RegisterReader("CScientaASCII::ConvertRhw", [](CReaderCall& c) { return CScientaASCII().ConvertRhw(c.path); });
    d.RegisterReader("CScientaASCII::ConvertNus", [](CReaderCall& c) { return CScientaASCII().ConvertNus(c.path); });
    d.RegisterReader("CScientaDOS::Convert", [](CReaderCall& c) { return CScientaDOS().Convert(c.path); });
    d.RegisterReader("CScientaIgor::ConvertPxt", [](CReaderCall& c) {
        const std::string input = c.path;
        return CScientaIgor().ConvertPxt(input.c_str(), c.path);
    });
    d.RegisterReader("CScientaIgor::ConvertIbw", [](CReaderCall& c) {
        const std::string input = c.path;
        return CScientaIgor().ConvertIbw(input.c_str(), c.path);
    });
    d.RegisterReader("CSpecsLab1File::Convert", [](CReaderCall& c) { return CSpecsLab1File().Convert(c.path); });
    d.RegisterReader("CMontrealFile::Convert", [](CReaderCall& c) { return CMontrealFile().Convert(c.path); });
    d.RegisterReader("CBristolFile::ConvertBri", [](CReaderCall& c) { return CBristolFile().ConvertBri(c.path); });
    d.RegisterReader("CDovrentFile::Convert", [](CReaderCall& c) { return CDovrentFile().Convert(c.path); });
    d.RegisterReader("CQueshFile::Convert", [](CReaderCall& c) { return CQueshFile().Convert(c.path, c.mode); });
    d.RegisterReader("CUnTokyoFile::ConvertAsd", [](CReaderCall& c) { return CUnTokyoFile().ConvertAsd(c.path); });
    d.RegisterReader("CUnTokyoFile::ConvertScp", [](CReaderCall& c) { return CUnTokyoFile().ConvertScp(c.path); });
    // The dispatcher takes an empty path for a failed Eclipse conversion.
    d.RegisterReader("CEclipseDir::Convert", [](CReaderCall& c) {
        const int result = CEclipseDir().Convert(c.path);
        if (result == 0)
            c.path.clear();
        return result;
    });
    d.RegisterReader("CBristolFile::ConvertSeq", [](CReaderCall& c) { return CBristolFile().ConvertSeq(c.path); });
    for (const char* name : {"CVGAvantage::ConvertFile", "CVGAvantage::ConvertFolder", "CVGAvantage::ConvertFolderFiles",
                             "CVGAvantage::ConvertFolderFilesSummary", "CVGAvantage::ConvertFolderTree",
                             "CVGAvantage::ConvertUtf16Tree", "CVGAvantage::ConvertVamasFolder"})
        d.RegisterReader(name, [reader = std::string(name)](CReaderCall& c) { return avantage::RunSelector(reader, c.path, c.mode); });
    d.RegisterReader("CTRIFTFile::ConvertGrd", [](CReaderCall& c) { return CTRIFTFile().ConvertGrd(c.path); });
    d.RegisterReader("CTRIFTFile::ConvertTrf", [](CReaderCall& c) { return CTRIFTFile().ConvertTrf(c.path, c.mode, c.mode2); });
    d.RegisterReader("CTRIFTFile::ConvertSpcMap", [](CReaderCall& c) { return CTRIFTFile().ConvertSpcMap(c.path); });
    d.RegisterReader("CTRIFTFile::ConvertSpcSpectrum", [](CReaderCall& c) { return CTRIFTFile().ConvertSpcSpectrum(c.path); });
    d.RegisterReader("CTRIFTFile::ConvertSpcTimeSpectrum",
                     [](CReaderCall& c) { return CTRIFTFile().ConvertSpcTimeSpectrum(c.path); });
    d.RegisterReader("CTRIFTFile::ConvertIni", [](CReaderCall& c) { return CTRIFTFile().ConvertIni(c.path); });
    d.RegisterReader("CTRIFTFile::ConvertPeakList",
                     [](CReaderCall& c) { return CTRIFTFile().ConvertSpectrumTable(c.path, c.mode, c.mode2); });
    d.RegisterReader("CHiddenCSVFile::Convert", [](CReaderCall& c) { return CHiddenCSVFile().Convert(c.path); });
    d.RegisterReader("CCamecaASCIIFile::Convert",
                     [](CReaderCall& c) { return CCamecaASCIIFile().Convert(c.path, c.mode); });
    d.RegisterReader("CTRIFTFile::ConvertXtp", [](CReaderCall& c) { return CTRIFTFile().ConvertXtp(c.path); });
    d.RegisterReader("CTRIFTFile::ConvertXyt", [](CReaderCall& c) { return CTRIFTFile().ConvertXyt(c.path); });
    d.RegisterReader("CTRIFTFile::ConvertKgc", [](CReaderCall& c) { return CTRIFTFile().ConvertKgc(c.path); });
    d.RegisterReader("CTRIFTFile::ConvertPak", [](CReaderCall& c) { return CTRIFTFile().ConvertPak(c.path); });
    d.RegisterReader("CTRIFTFile::ConvertSur", [](CReaderCall& c) { return CTRIFTFile().ConvertSur(c.path); });
    d.RegisterReader("CTRIFTFile::ConvertLif", [](CReaderCall& c) { return CTRIFTFile().ConvertLif(c.path); });
    d.RegisterReader("CTRIFTFile::ConvertPrn", [](CReaderCall& c) { return CTRIFTFile().ConvertPrn(c.path); });
    d.RegisterReader("CTRIFTFile::ConvertDat", [](CReaderCall& c) { return CTRIFTFile().ConvertDat(c.path); });
    d.RegisterReader("CVelkFile::Convert", [](CReaderCall& c) { return CVelkFile().Convert(c.path); });
    d.RegisterReader("CTRIFTFile::ConvertLst", [](CReaderCall& c) { return CTRIFTFile().ConvertLst(c.path); });
}
