// The format readers the dispatcher's tables run. A reader plugs in with
// one definition here and its declaration in ConvertReaders.h.
#include "convert/ConvertReaders.h"

#include "app/ApplicationLinks.h"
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

namespace readers {

const CFormatReader kPHIFile1Convert{
    "CPHIFile_1::Convert", [](CReaderCall& c) { return CPHIFile_1(c.reporter).Convert(c.path, c.mode); }};
// Unlike the CPHIFile_1 entry, this one does not pass `c.mode` on, so a mode given in its table
// row changes nothing. The same holds for every entry below that hands over the path alone.
const CFormatReader kPHIFile2Convert{
    "CPHIFile_2::Convert", [](CReaderCall& c) { return CPHIFile_2(c.reporter).Convert(c.path); }};
// The help path is fetched inside the function, when a conversion runs, and not while this
// constant is being built at program start.
const CFormatReader kPHIBinaryFileConvertMultiPak{
    "CPHIBinaryFile::ConvertMultiPak",
    [](CReaderCall& c) { return CPHIBinaryFile(c.reporter, GetAppHelpPath()).ConvertMultiPak(c.path); }};
const CFormatReader kPHIBinaryFileConvertOpDirectory{
    "CPHIBinaryFile::ConvertOpDirectory", [](CReaderCall& c) {
        // The method's result is reduced to 1 or 0 here, since the tables work with an int in
        // which only zero means failure.
        return CPHIBinaryFile(c.reporter, GetAppHelpPath()).ConvertOpDirectory(c.path, c.mode) ? 1 : 0;
    }};
// Many entries share CNistSTDFiles, but each call builds a new object for one conversion. Nothing
// kept in its members carries over from one file to the next, so the entries can run in any order.
const CFormatReader kNistSTDFilesConvertColumnFile{
    "CNistSTDFiles::ConvertColumnFile", [](CReaderCall& c) {
        return CNistSTDFiles(c.reporter).ConvertColumnFile(c.path, c.mode);
    }};
const CFormatReader kNistSTDFilesConvertIgorText{
    "CNistSTDFiles::ConvertIgorText", [](CReaderCall& c) { return CNistSTDFiles(c.reporter).ConvertIgorText(c.path); }};
const CFormatReader kNistSTDFilesConvertTifStack{
    "CNistSTDFiles::ConvertTifStack", [](CReaderCall& c) { return CNistSTDFiles(c.reporter).ConvertTifStack(c.path); }};
const CFormatReader kNistSTDFilesConvertBmpStack{
    "CNistSTDFiles::ConvertBmpStack", [](CReaderCall& c) { return CNistSTDFiles(c.reporter).ConvertBmpStack(c.path); }};
const CFormatReader kNistSTDFilesConvertMpiStack{
    "CNistSTDFiles::ConvertMpiStack", [](CReaderCall& c) { return CNistSTDFiles(c.reporter).ConvertMpiStack(c.path); }};
const CFormatReader kNistSTDFilesConvertAif{
    "CNistSTDFiles::ConvertAif", [](CReaderCall& c) { return CNistSTDFiles(c.reporter).ConvertAif(c.path); }};
const CFormatReader kNistSTDFilesConvertSaiFolder{
    "CNistSTDFiles::ConvertSaiFolder", [](CReaderCall& c) {
        return CNistSTDFiles(c.reporter).ConvertSaiFolder(c.path);
    }};
const CFormatReader kNistSTDFilesConvertRamanMap{
    "CNistSTDFiles::ConvertRamanMap", [](CReaderCall& c) {
        // Any true result becomes 1, as for ConvertOpDirectory; a finer result code from the
        // method would be lost at this point.
        return CNistSTDFiles(c.reporter).ConvertRamanMap(c.path) ? 1 : 0;
    }};
// In contrast to the Raman map entry, the method's own int is returned unchanged and the row's
// mode is passed on.
const CFormatReader kNistSTDFilesConvertRamanXml{
    "CNistSTDFiles::ConvertRamanXml", [](CReaderCall& c) {
        return CNistSTDFiles(c.reporter).ConvertRamanXml(c.path, c.mode);
    }};
const CFormatReader kNistSTDFilesConvertAgt{
    "CNistSTDFiles::ConvertAgt", [](CReaderCall& c) { return CNistSTDFiles(c.reporter).ConvertAgt(c.path); }};
const CFormatReader kNistSTDFilesConvertStb{
    "CNistSTDFiles::ConvertStb", [](CReaderCall& c) { return CNistSTDFiles(c.reporter).ConvertStb(c.path); }};
const CFormatReader kBinaryFileConvertTdc{
    "CBinaryFile::ConvertTdc", [](CReaderCall& c) { return CBinaryFile(c.reporter).ConvertTdc(c.path); }};
const CFormatReader kBinaryFileConvertBin{
    "CBinaryFile::ConvertBin", [](CReaderCall& c) { return CBinaryFile(c.reporter).ConvertBin(c.path); }};
const CFormatReader kBinaryFileConvertRic{
    "CBinaryFile::ConvertRic", [](CReaderCall& c) { return CBinaryFile(c.reporter).ConvertRic(c.path); }};
const CFormatReader kBinaryFileConvertPgm{
    "CBinaryFile::ConvertPgm", [](CReaderCall& c) { return CBinaryFile(c.reporter).ConvertPgm(c.path); }};
// The text name and the method differ: this entry runs ConvertApFolders, so a search for the name
// alone does not lead to the code that does the work.
const CFormatReader kBinaryFileConvertJeolImageFolder{
    "CBinaryFile::ConvertJeolImageFolder", [](CReaderCall& c) {
        return CBinaryFile(c.reporter).ConvertApFolders(c.path);
    }};
const CFormatReader kASCIIColumnsFileConvertDt{
    "CASCIIColumnsFile::ConvertDt", [](CReaderCall& c) { return CASCIIColumnsFile(c.reporter).ConvertDt(c.path); }};
const CFormatReader kASCIIColumnsFileConvertArx{
    "CASCIIColumnsFile::ConvertArx", [](CReaderCall& c) { return CASCIIColumnsFile(c.reporter).ConvertArx(c.path); }};
const CFormatReader kASCIIColumnsFileConvertDit{
    "CASCIIColumnsFile::ConvertDit", [](CReaderCall& c) { return CASCIIColumnsFile(c.reporter).ConvertDit(c.path); }};
const CFormatReader kASCIIColumnsFileConvertNdp{
    "CASCIIColumnsFile::ConvertNdp", [](CReaderCall& c) { return CASCIIColumnsFile(c.reporter).ConvertNdp(c.path); }};
const CFormatReader kASCIIColumnsFileConvertTbl{
    "CASCIIColumnsFile::ConvertTbl", [](CReaderCall& c) { return CASCIIColumnsFile(c.reporter).ConvertTbl(c.path); }};
const CFormatReader kASCIIColumnsFileConvertBbl{
    "CASCIIColumnsFile::ConvertBbl", [](CReaderCall& c) { return CASCIIColumnsFile(c.reporter).ConvertBbl(c.path); }};
const CFormatReader kASCIIColumnsFileConvertDbb{
    "CASCIIColumnsFile::ConvertDbb", [](CReaderCall& c) { return CASCIIColumnsFile(c.reporter).ConvertDbb(c.path); }};
const CFormatReader kASCIIColumnsFileConvertCea{
    "CASCIIColumnsFile::ConvertCea", [](CReaderCall& c) { return CASCIIColumnsFile(c.reporter).ConvertCea(c.path); }};
const CFormatReader kASCIIColumnsFileConvertSfb{
    "CASCIIColumnsFile::ConvertSfb", [](CReaderCall& c) { return CASCIIColumnsFile(c.reporter).ConvertSfb(c.path); }};
const CFormatReader kRBDFileConvertRbd{
    "CRBDFile::ConvertRbd", [](CReaderCall& c) { return CRBDFile(c.reporter).ConvertRbd(c.path); }};
const CFormatReader kRBDFileConvertTxt{
    "CRBDFile::ConvertTxt", [](CReaderCall& c) { return CRBDFile(c.reporter).ConvertTxt(c.path); }};
// The reader is a named local here, not a temporary as in the entries above, because its output
// name has to be read after the conversion and before the object is destroyed.
const CFormatReader kPlinexFileConvertDataset{"CPlinexFile::ConvertDataset", [](CReaderCall& c) {
    CPlinexFile reader(c.reporter);
    // Calibration is a state of the reader object and has to be set before ConvertDataset runs. As
    // the object is new on each call, a calibration run cannot affect the next ordinary one.
    if (c.calibration)
        reader.SetCalibrationMode();
    const int result = reader.ConvertDataset(c.path, c.mode, c.count);
    // The name is copied whatever the result was, so a caller has to judge success by the returned
    // int and not by whether `output` is filled.
    c.output = reader.m_vamas_file_name;
    return result;
}};
// Only the path goes in: the mode, the count and the calibration flag of the call are ignored. The
// output name comes back in the same way as for ConvertDataset.
const CFormatReader kPlinexFileConvertDescribe{"CPlinexFile::ConvertDescribe", [](CReaderCall& c) {
    CPlinexFile reader(c.reporter);
    const int result = reader.ConvertDescribe(c.path);
    c.output = reader.m_vamas_file_name;
    return result;
}};
const CFormatReader kPx440FileConvert{
    "CPx440File::Convert", [](CReaderCall& c) { return CPx440File(c.reporter).Convert(c.path); }};
const CFormatReader kSSIFilesConvertSsi{
    "CSSIFiles::ConvertSsi", [](CReaderCall& c) { return CSSIFiles(c.reporter).ConvertSsi(c.path); }};
// The mode matters here, while the ConvertSsi entry of the same class ignores it.
const CFormatReader kSSIFilesConvertMrs{
    "CSSIFiles::ConvertMrs", [](CReaderCall& c) { return CSSIFiles(c.reporter).ConvertMrs(c.path, c.mode); }};
const CFormatReader kLHFileSetConvert{
    "CLHFileSet::Convert", [](CReaderCall& c) { return CLHFileSet(c.reporter).Convert(c.path); }};
const CFormatReader kScientaASCIIConvertSci{
    "CScientaASCII::ConvertSci", [](CReaderCall& c) { return CScientaASCII(c.reporter).ConvertSci(c.path); }};
const CFormatReader kScientaASCIIConvertRhw{
    "CScientaASCII::ConvertRhw", [](CReaderCall& c) { return CScientaASCII(c.reporter).ConvertRhw(c.path); }};
const CFormatReader kScientaASCIIConvertNus{
    "CScientaASCII::ConvertNus", [](CReaderCall& c) { return CScientaASCII(c.reporter).ConvertNus(c.path); }};
const CFormatReader kScientaDOSConvert{
    "CScientaDOS::Convert", [](CReaderCall& c) { return CScientaDOS(c.reporter).Convert(c.path); }};
const CFormatReader kScientaIgorConvertPxt{"CScientaIgor::ConvertPxt", [](CReaderCall& c) {
    // The path is both the input and the string the reader writes its result to. Without this
    // copy, the pointer from c_str() would refer to text that changes, or is freed, as soon as
    // `c.path` is assigned.
    const std::string input = c.path;
    // The reader object is gone when this statement ends, so the slit question is handed in from
    // the call instead of being owned by the reader; that is how an answer can last beyond one
    // file.
    return CScientaIgor(c.reporter, c.slit).ConvertPxt(input.c_str(), c.path);
}};
const CFormatReader kScientaIgorConvertIbw{"CScientaIgor::ConvertIbw", [](CReaderCall& c) {
    // A separate copy is needed for the same reason as in ConvertPxt: `c.path` is overwritten
    // while the input name is still in use.
    const std::string input = c.path;
    return CScientaIgor(c.reporter, c.slit).ConvertIbw(input.c_str(), c.path);
}};
const CFormatReader kSpecsLab1FileConvert{
    "CSpecsLab1File::Convert", [](CReaderCall& c) { return CSpecsLab1File(c.reporter).Convert(c.path); }};
const CFormatReader kMontrealFileConvert{
    "CMontrealFile::Convert", [](CReaderCall& c) { return CMontrealFile(c.reporter).Convert(c.path); }};
const CFormatReader kBristolFileConvertBri{
    "CBristolFile::ConvertBri", [](CReaderCall& c) { return CBristolFile(c.reporter).ConvertBri(c.path); }};
const CFormatReader kDovrentFileConvert{
    "CDovrentFile::Convert", [](CReaderCall& c) { return CDovrentFile(c.reporter).Convert(c.path); }};
// Here the row's mode reaches the reader, unlike in the entries around it, so two rows may run
// this one constant with different modes.
const CFormatReader kQueshFileConvert{
    "CQueshFile::Convert", [](CReaderCall& c) { return CQueshFile(c.reporter).Convert(c.path, c.mode); }};
const CFormatReader kUnTokyoFileConvertAsd{
    "CUnTokyoFile::ConvertAsd", [](CReaderCall& c) { return CUnTokyoFile(c.reporter).ConvertAsd(c.path); }};
const CFormatReader kUnTokyoFileConvertScp{
    "CUnTokyoFile::ConvertScp", [](CReaderCall& c) { return CUnTokyoFile(c.reporter).ConvertScp(c.path); }};
// The dispatcher takes an empty path for a failed Eclipse conversion.
const CFormatReader kEclipseDirConvert{"CEclipseDir::Convert", [](CReaderCall& c) {
    const int result = CEclipseDir(c.reporter).Convert(c.path);
    // The test comes after the reader has finished, and only a result of 0 clears the path. After
    // any other result the path stays as the reader left it, and the input name is no longer
    // available from the call after a failure.
    if (result == 0)
        c.path.clear();
    return result;
}};
const CFormatReader kBristolFileConvertSeq{
    "CBristolFile::ConvertSeq", [](CReaderCall& c) { return CBristolFile(c.reporter).ConvertSeq(c.path); }};
const CFormatReader kTRIFTFileConvertGrd{
    "CTRIFTFile::ConvertGrd", [](CReaderCall& c) { return CTRIFTFile(c.reporter).ConvertGrd(c.path); }};
// Both mode numbers of the row are used here. Most entries take one or none, so a row for this
// reader has to set `mode` and `mode2` together; each defaults to 0 when left out.
const CFormatReader kTRIFTFileConvertTrf{
    "CTRIFTFile::ConvertTrf", [](CReaderCall& c) {
        return CTRIFTFile(c.reporter).ConvertTrf(c.path, c.mode, c.mode2);
    }};
// The three Spc entries are separate constants and not one reader with a mode: a table row picks
// the map, spectrum or time spectrum method by naming the constant, and a mode number has no
// influence on the choice.
const CFormatReader kTRIFTFileConvertSpcMap{
    "CTRIFTFile::ConvertSpcMap", [](CReaderCall& c) { return CTRIFTFile(c.reporter).ConvertSpcMap(c.path); }};
const CFormatReader kTRIFTFileConvertSpcSpectrum{
    "CTRIFTFile::ConvertSpcSpectrum", [](CReaderCall& c) { return CTRIFTFile(c.reporter).ConvertSpcSpectrum(c.path); }};
const CFormatReader kTRIFTFileConvertSpcTimeSpectrum{
    "CTRIFTFile::ConvertSpcTimeSpectrum", [](CReaderCall& c) {
        return CTRIFTFile(c.reporter).ConvertSpcTimeSpectrum(c.path);
    }};
const CFormatReader kTRIFTFileConvertIni{
    "CTRIFTFile::ConvertIni", [](CReaderCall& c) { return CTRIFTFile(c.reporter).ConvertIni(c.path); }};
// The name says ConvertPeakList, but the method run is ConvertSpectrumTable. Like ConvertTrf, it
// takes both mode numbers.
const CFormatReader kTRIFTFileConvertPeakList{
    "CTRIFTFile::ConvertPeakList", [](CReaderCall& c) {
        return CTRIFTFile(c.reporter).ConvertSpectrumTable(c.path, c.mode, c.mode2);
    }};
const CFormatReader kHiddenCSVFileConvert{
    "CHiddenCSVFile::Convert", [](CReaderCall& c) { return CHiddenCSVFile(c.reporter).Convert(c.path); }};
// The mode is passed on here, which the CHiddenCSVFile entry before it does not do.
const CFormatReader kCamecaASCIIFileConvert{
    "CCamecaASCIIFile::Convert", [](CReaderCall& c) { return CCamecaASCIIFile(c.reporter).Convert(c.path, c.mode); }};
const CFormatReader kTRIFTFileConvertXtp{
    "CTRIFTFile::ConvertXtp", [](CReaderCall& c) { return CTRIFTFile(c.reporter).ConvertXtp(c.path); }};
const CFormatReader kTRIFTFileConvertXyt{
    "CTRIFTFile::ConvertXyt", [](CReaderCall& c) { return CTRIFTFile(c.reporter).ConvertXyt(c.path); }};
const CFormatReader kTRIFTFileConvertKgc{
    "CTRIFTFile::ConvertKgc", [](CReaderCall& c) { return CTRIFTFile(c.reporter).ConvertKgc(c.path); }};
const CFormatReader kTRIFTFileConvertPak{
    "CTRIFTFile::ConvertPak", [](CReaderCall& c) { return CTRIFTFile(c.reporter).ConvertPak(c.path); }};
const CFormatReader kTRIFTFileConvertSur{
    "CTRIFTFile::ConvertSur", [](CReaderCall& c) { return CTRIFTFile(c.reporter).ConvertSur(c.path); }};
const CFormatReader kTRIFTFileConvertLif{
    "CTRIFTFile::ConvertLif", [](CReaderCall& c) { return CTRIFTFile(c.reporter).ConvertLif(c.path); }};
const CFormatReader kTRIFTFileConvertPrn{
    "CTRIFTFile::ConvertPrn", [](CReaderCall& c) { return CTRIFTFile(c.reporter).ConvertPrn(c.path); }};
const CFormatReader kTRIFTFileConvertDat{
    "CTRIFTFile::ConvertDat", [](CReaderCall& c) { return CTRIFTFile(c.reporter).ConvertDat(c.path); }};
const CFormatReader kVelkFileConvert{
    "CVelkFile::Convert", [](CReaderCall& c) {
        return CVelkFile(c.reporter).Convert(c.path);
    }};
const CFormatReader kTRIFTFileConvertLst{
    "CTRIFTFile::ConvertLst", [](CReaderCall& c) { return CTRIFTFile(c.reporter).ConvertLst(c.path); }};
// The Avantage selectors: the reader leaves the path to open.
const CFormatReader kVGAvantageConvertFile{"CVGAvantage::ConvertFile", [](CReaderCall& c) {
    // This entry and those below call functions of the avantage namespace; the CVGAvantage in
    // their names is only a label, and no reader object is built in this file.
    return avantage::RunConvertFile(c.reporter, c.path, c.mode);
}};
const CFormatReader kVGAvantageConvertFolder{"CVGAvantage::ConvertFolder", [](CReaderCall& c) {
    return avantage::RunConvertFolder(c.reporter, c.path, c.mode);
}};
// Shares RunConvertFolderFiles with the summary entry that follows. The final argument alone tells
// them apart, false here and true there, so a change to that function affects both.
const CFormatReader kVGAvantageConvertFolderFiles{"CVGAvantage::ConvertFolderFiles", [](CReaderCall& c) {
    return avantage::RunConvertFolderFiles(c.reporter, c.path, c.mode, false);
}};
const CFormatReader kVGAvantageConvertFolderFilesSummary{"CVGAvantage::ConvertFolderFilesSummary", [](CReaderCall& c) {
    return avantage::RunConvertFolderFiles(c.reporter, c.path, c.mode, true);
}};
// Paired with the Utf16 entry in the same way: both run RunConvertTree, with false here and true
// there as the last argument.
const CFormatReader kVGAvantageConvertFolderTree{"CVGAvantage::ConvertFolderTree", [](CReaderCall& c) {
    return avantage::RunConvertTree(c.reporter, c.path, c.mode, false);
}};
const CFormatReader kVGAvantageConvertUtf16Tree{"CVGAvantage::ConvertUtf16Tree", [](CReaderCall& c) {
    return avantage::RunConvertTree(c.reporter, c.path, c.mode, true);
}};
// Takes no mode, unlike the other Avantage entries, so a number in its table row has no effect.
const CFormatReader kVGAvantageConvertVamasFolder{"CVGAvantage::ConvertVamasFolder", [](CReaderCall& c) {
    return avantage::RunConvertVamasFolder(c.reporter, c.path);
}};

}  // namespace readers
