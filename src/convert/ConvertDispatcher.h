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

#include <functional>
#include <map>
#include <string>
#include <vector>

class CInputFilter;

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
        bool wait_cursor = false;  // the reader runs under the wait cursor
    };

    // A conversion's outcome and, where it failed, its reason.
    struct Result {
        int converted = 0;
        std::string reason;
    };

    CConvertDispatcher();

    // converted 1: converted or passed through (open what the path names);
    // 0: a reader failed, the file is of no format this program converts, or
    // the format is not supported yet (the reason says why, unless the
    // reader told the user itself; else it is empty). Nothing a reader
    // throws leaves the call.
    Result ConvertFile(std::string& path, int listFileOnly, int filterOption);

    // Runs `stand_in` wherever the tables run `reader`; an empty stand-in
    // makes the reader one that is not built.
    void StandIn(const CFormatReader& reader, ReaderFunction stand_in);

    CInputFilterSettings& GetFilterSettings() { return m_filter_settings; }
    // What the last call has to tell besides: a file that ends early, an
    // output written beside an unrelated file of its name.
    const std::vector<std::string>& GetLastNotes() const { return m_last_notes; }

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

    CInputFilterSettings m_filter_settings;
    std::map<const CFormatReader*, ReaderFunction> m_stand_ins;
    std::string m_reason;  // why the call under way fails
    std::vector<std::string> m_last_notes;
    bool m_passed_through = false;  // no reader applied
    bool m_reader_failed = false;   // a reader whose result the table ignores failed
};
