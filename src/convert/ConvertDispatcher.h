// The conversion dispatcher: turns one instrument or laboratory data file
// into a VAMAS file. The input filter tries the file by its content first;
// otherwise the extension (and the folder name) chooses a format reader
// from the extension table. The path is left naming what to open next.
//
// Readers plug in by name: a format reader registers its operation
// ("CPHIFile_1::Convert") in RegisterFormatReaders (ConvertReaders.cpp). A
// row whose reader is not registered fails with a "not supported yet"
// message instead of passing the file on.
#pragma once

#include "convert/InputFilterSettings.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class CInputFilter;

// One call of a format reader: the path (in and out), the mode(s) the
// table passes, and what the reader leaves for the dispatcher.
struct CReaderCall {
    explicit CReaderCall(std::string& p, int m = 0, int m2 = 0) : path(p), mode(m), mode2(m2) {}
    std::string& path;
    int mode = 0;
    int mode2 = 0;
    bool calibration = false;  // dataset reader: calibration mode
    int count = 0;             // dataset reader: >0 asks for a second pass
    std::string output;        // the output path the reader keeps
};

// A reader operation: nonzero for success, 0 for failure.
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
        kSpecial,                 // the row has a rule of its own
    };
    struct Row {
        int number;  // 1..91; 84 for every Avantage rule
        std::vector<std::string> literals;
        std::vector<std::string> readers;  // tried in order where there are several
        int mode = 0;
        int mode2 = 0;
        Outcome outcome = Outcome::kZeroOnFailure;
    };

    CConvertDispatcher();

    // 1: converted or passed through (open what the path names); 0: a reader
    // failed, the file is of no format this program converts, or the format
    // is not supported yet (GetLastMessage says why, unless the reader
    // told the user itself). Nothing a reader throws leaves the call.
    int ConvertFile(std::string& path, int listFileOnly, int filterOption);

    void RegisterReader(const std::string& name, ReaderFunction reader);
    bool HasReader(const std::string& name) const;

    CInputFilterSettings& GetFilterSettings() { return m_filter_settings; }
    // Why the last call returned 0 where the reader did not already say so; else empty.
    const std::string& GetLastMessage() const { return m_last_message; }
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
    int RunTextRow(CInputFilter& filter, std::string& path);
    // Runs one reader on the path: 1, or 0 when `consulted` and it failed.
    int RunNamedReader(const std::string& reader, const std::string& what, std::string& path, bool consulted);
    // Calls a registered reader; false (and the message set) when the
    // reader is not registered.
    bool Call(const std::string& name, CReaderCall& call, int& result);
    int Unsupported(const std::string& what);

    CInputFilterSettings m_filter_settings;
    std::map<std::string, ReaderFunction> m_readers;
    std::string m_last_message;
    std::vector<std::string> m_last_notes;
    bool m_passed_through = false;  // no reader applied
    bool m_reader_failed = false;   // a reader whose result the table ignores failed
};

// Registers the format readers that are built (ConvertReaders.cpp).
void RegisterFormatReaders(CConvertDispatcher& dispatcher);
