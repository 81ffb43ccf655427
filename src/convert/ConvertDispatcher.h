// The conversion dispatcher: turns one instrument or laboratory data file
// into a VAMAS file. The input filter tries the file by its content first;
// otherwise the extension (and the folder name) chooses a format reader
// from the extension table. The path is left naming what to open next.
//
// Each row of the tables names its reader objects (ConvertReaders.h)
// directly. A row whose reader is not built fails with a "not supported
// yet" message instead of passing the file on.
#pragma once

#include "convert/ConvertReaders.h"
#include "convert/InputFilterSettings.h"
#include "formats/vendor/SlitQuestion.h"
#include "platform/FileResult.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class CInputFilter;
namespace qx {
class IReporter;
}

// A stand-in for a reader: nonzero for success, 0 for failure.
using ReaderFunction = std::function<int(CReaderCall&)>;

class CConvertDispatcher {
public:
    // How a row treats the reader's result and the path.
    enum class Outcome {
        kZeroOnFailure,           // 0 when the reader fails, else 1
        kZeroOnFailureAppendVms,  // and ".vms" appended after success
        kZeroOnFailureOutput,     // and the path becomes the reader's output
        kZeroOnFailureEmpty,      // and the path becomes empty
        kNotConsulted,            // 1 whatever the reader returned
        kDatasetPasses,           // a second pass where the first asks for it
        kEmptyPathFails,          // the reader empties the path when it fails
        kFolderChoosesReader,     // the first reader where a folder of the base's name exists, else the second
        kTextOrNumberPairs,       // the reader, else the number-pairs filter
        kFirstThatConverts,       // the readers in order until one converts
        kAvantageSelector,        // the reader leaves the path to open
    };
    struct Row {
        std::vector<std::string> literals;
        std::vector<const CFormatReader*> readers;  // tried in order where there are several
        int mode = 0;
        int mode2 = 0;
        Outcome outcome = Outcome::kZeroOnFailure;
        bool wait_cursor = false;  // the reader runs inside a busy stretch of its own
    };

    CConvertDispatcher();

    // Ok: converted (kDone) or passed through (kPassedThrough); the path
    // and the output name what to open. A failure's kind says what failed
    // and its reason why, unless the reader told the person itself (then it
    // is empty); the path is then the input, or what the reader left. The
    // warnings tell what a conversion has to say besides: a file that ends
    // early, an output written beside an unrelated file of its name. The
    // readers tell and ask the person through `reporter`, and the whole
    // call is busy on it. Nothing a reader throws leaves the call.
    qx::CFileResult ConvertFile(std::string& path, int listFileOnly, int filterOption, qx::IReporter& reporter);

    // Runs `stand_in` wherever the tables run `reader`; an empty stand-in
    // makes the reader one that is not built.
    void StandIn(const CFormatReader& reader, ReaderFunction stand_in);

    CInputFilterSettings& GetFilterSettings() { return m_filter_settings; }
    // The analyser slit the Igor wave readers ask for, through the
    // Transmission Function Parameters dialog; the answer carries from one
    // conversion to the next.
    CSlitQuestion& SlitQuestion() { return m_slit; }

    // The extension table in test order, and the ".grd"... list-file table.
    static const std::vector<Row>& ExtensionTable();
    static const std::vector<Row>& ListFileTable();
    // The short extension of a path: the last component's extension cut to
    // four characters, upper-cased, trailing blanks removed; depth-profile
    // extensions in one case keep their whole text.
    static std::string ShortExtension(const std::string& path);
    // The row whose literal begins the short extension; null when none does.
    static const Row* FindRow(const std::string& shortExtension);

private:
    int Dispatch(CInputFilter& filter, std::string& path, int listFileOnly, int filterOption);
    int RunRow(const Row& row, std::string& path);
    int RunListFile(std::string& path);
    int RunTextRow(const Row& row, CInputFilter& filter, std::string& path);
    // Runs one reader on the path: 1, or 0 when `consulted` and it failed.
    int RunRuleReader(const CFormatReader& reader, const std::string& what, std::string& path, bool consulted);
    // Calls a reader (or its stand-in); false when it is not built.
    bool Call(const CFormatReader& reader, CReaderCall& call, int& result);
    int Unsupported(const std::string& what);
    void Fail(qx::FileResultKind kind, std::string reason);

    CInputFilterSettings m_filter_settings;
    CSlitQuestion m_slit;
    qx::IReporter* m_reporter = nullptr;  // the reporter of the call under way
    std::map<const CFormatReader*, ReaderFunction> m_stand_ins;
    // Why the call under way fails, and what failed.
    std::string m_reason;
    qx::FileResultKind m_kind = qx::FileResultKind::kReaderFailed;
    bool m_passed_through = false;  // no reader applied
    bool m_reader_failed = false;   // a reader whose result the table ignores failed
};
