// The format readers of the conversion dispatcher, one object per reader
// operation: the name shown where a format is not supported, and the call.
#pragma once

#include <string>

class CSlitQuestion;
namespace qx {
class IReporter;
}

// One call of a format reader: the path (in and out), the reporter it tells
// and asks the person through, the mode(s) the table passes, and what the
// reader leaves for the dispatcher.
struct CReaderCall {
    CReaderCall(std::string& p, qx::IReporter& r, int m = 0, int m2 = 0) : path(p), reporter(r), mode(m), mode2(m2) {}
    std::string& path;
    qx::IReporter& reporter;
    int mode = 0;
    int mode2 = 0;
    bool calibration = false;  // dataset reader: calibration mode
    int count = 0;             // dataset reader: >0 asks for a second pass
    std::string output;        // the output path the reader keeps
    CSlitQuestion* slit = nullptr;  // Igor wave readers: the slit asked for, shared by the run's conversions
};

// A format reader: its name ("CPHIFile_1::Convert") and its operation,
// nonzero for success, 0 for failure; null for a reader not built.
struct CFormatReader {
    const char* name;
    int (*run)(CReaderCall&);
};

namespace readers {
extern const CFormatReader kASCIIColumnsFileConvertArx;
extern const CFormatReader kASCIIColumnsFileConvertBbl;
extern const CFormatReader kASCIIColumnsFileConvertCea;
extern const CFormatReader kASCIIColumnsFileConvertDbb;
extern const CFormatReader kASCIIColumnsFileConvertDit;
extern const CFormatReader kASCIIColumnsFileConvertDt;
extern const CFormatReader kASCIIColumnsFileConvertNdp;
extern const CFormatReader kASCIIColumnsFileConvertSfb;
extern const CFormatReader kASCIIColumnsFileConvertTbl;
extern const CFormatReader kBinaryFileConvertBin;
extern const CFormatReader kBinaryFileConvertJeolImageFolder;
extern const CFormatReader kBinaryFileConvertPgm;
extern const CFormatReader kBinaryFileConvertRic;
extern const CFormatReader kBinaryFileConvertTdc;
extern const CFormatReader kBristolFileConvertBri;
extern const CFormatReader kBristolFileConvertSeq;
extern const CFormatReader kCamecaASCIIFileConvert;
extern const CFormatReader kDovrentFileConvert;
extern const CFormatReader kEclipseDirConvert;
extern const CFormatReader kHiddenCSVFileConvert;
extern const CFormatReader kLHFileSetConvert;
extern const CFormatReader kMontrealFileConvert;
extern const CFormatReader kNistSTDFilesConvertAgt;
extern const CFormatReader kNistSTDFilesConvertAif;
extern const CFormatReader kNistSTDFilesConvertBmpStack;
extern const CFormatReader kNistSTDFilesConvertColumnFile;
extern const CFormatReader kNistSTDFilesConvertIgorText;
extern const CFormatReader kNistSTDFilesConvertMpiStack;
extern const CFormatReader kNistSTDFilesConvertRamanMap;
extern const CFormatReader kNistSTDFilesConvertRamanXml;
extern const CFormatReader kNistSTDFilesConvertSaiFolder;
extern const CFormatReader kNistSTDFilesConvertStb;
extern const CFormatReader kNistSTDFilesConvertTifStack;
extern const CFormatReader kPHIBinaryFileConvertMultiPak;
extern const CFormatReader kPHIBinaryFileConvertOpDirectory;
extern const CFormatReader kPHIFile1Convert;
extern const CFormatReader kPHIFile2Convert;
extern const CFormatReader kPlinexFileConvertDataset;
extern const CFormatReader kPlinexFileConvertDescribe;
extern const CFormatReader kPx440FileConvert;
extern const CFormatReader kQueshFileConvert;
extern const CFormatReader kRBDFileConvertRbd;
extern const CFormatReader kRBDFileConvertTxt;
extern const CFormatReader kSSIFilesConvertMrs;
extern const CFormatReader kSSIFilesConvertSsi;
extern const CFormatReader kScientaASCIIConvertNus;
extern const CFormatReader kScientaASCIIConvertRhw;
extern const CFormatReader kScientaASCIIConvertSci;
extern const CFormatReader kScientaDOSConvert;
extern const CFormatReader kScientaIgorConvertIbw;
extern const CFormatReader kScientaIgorConvertPxt;
extern const CFormatReader kSpecsLab1FileConvert;
extern const CFormatReader kTRIFTFileConvertDat;
extern const CFormatReader kTRIFTFileConvertGrd;
extern const CFormatReader kTRIFTFileConvertIni;
extern const CFormatReader kTRIFTFileConvertKgc;
extern const CFormatReader kTRIFTFileConvertLif;
extern const CFormatReader kTRIFTFileConvertLst;
extern const CFormatReader kTRIFTFileConvertPak;
extern const CFormatReader kTRIFTFileConvertPeakList;
extern const CFormatReader kTRIFTFileConvertPrn;
extern const CFormatReader kTRIFTFileConvertSpcMap;
extern const CFormatReader kTRIFTFileConvertSpcSpectrum;
extern const CFormatReader kTRIFTFileConvertSpcTimeSpectrum;
extern const CFormatReader kTRIFTFileConvertSur;
extern const CFormatReader kTRIFTFileConvertTrf;
extern const CFormatReader kTRIFTFileConvertXtp;
extern const CFormatReader kTRIFTFileConvertXyt;
extern const CFormatReader kUnTokyoFileConvertAsd;
extern const CFormatReader kUnTokyoFileConvertScp;
extern const CFormatReader kVGAvantageConvertFile;
extern const CFormatReader kVGAvantageConvertFolder;
extern const CFormatReader kVGAvantageConvertFolderFiles;
extern const CFormatReader kVGAvantageConvertFolderFilesSummary;
extern const CFormatReader kVGAvantageConvertFolderTree;
extern const CFormatReader kVGAvantageConvertUtf16Tree;
extern const CFormatReader kVGAvantageConvertVamasFolder;
extern const CFormatReader kVelkFileConvert;
}  // namespace readers
