// The VAMAS files that one conversion writes. While a record is active on
// a thread, every VAMAS write there keeps files the conversion has no claim
// to: an existing file is replaced only when this conversion wrote it, when
// an earlier conversion of the same input did (the written file's side
// record names the input), or when it already holds the same text;
// otherwise the text goes to the first free "<name>-N.vms" beside it and
// the record says so.
#pragma once

#include <string>
#include <vector>

class CConversionOutputs {
public:
    // Starts recording the conversion of `input` (a file name or path).
    explicit CConversionOutputs(const std::string& input);
    ~CConversionOutputs();
    CConversionOutputs(const CConversionOutputs&) = delete;
    CConversionOutputs& operator=(const CConversionOutputs&) = delete;

    // The record of the conversion running on this thread, or null.
    static CConversionOutputs* Active();

    // The input being converted, as given.
    const std::string& Input() const { return m_input; }
    // The side record the written files carry.
    const std::string& Source() const { return m_source; }
    // True when this conversion has written `path` already.
    bool Wrote(const std::string& path) const;
    // A file written: the path asked for and the one taken.
    void AddWritten(const std::string& intended, const std::string& actual);
    // A write that failed, with the reason in words.
    void AddFailure(const std::string& path, const std::string& reason);

    // Where the text meant for `path` went (`path` itself when not moved).
    std::string Actual(const std::string& path) const;
    // One line for each file written beside an unrelated one.
    std::vector<std::string> Notes() const;
    // The reason of the last failed write; empty when none failed.
    const std::string& GetWriteFailure() const { return m_failure; }
    // A converter's own reason for failing that is no VAMAS write (a table
    // it could not write, for example); the last one given.
    void SetReason(const std::string& reason) { m_reason = reason; }
    // Gives the conversion running on this thread its reason for failing
    // ("the header checksum does not match (bytes 0-383)"); the dispatcher
    // shows it after the file's name. False when no conversion runs: the
    // reader then tells the person itself.
    static bool TellReason(const std::string& reason);
    const std::string& GetReason() const { return m_reason; }
    // Gives the conversion running on this thread a note for a result it
    // wrote all the same ("the file ends inside the values of entry 2"); it
    // is listed by Notes() after the input's name. False when no conversion
    // runs.
    static bool TellNote(const std::string& note);

private:
    struct Written {
        std::string intended;
        std::string actual;
    };
    std::string m_input;
    std::string m_source;
    std::vector<Written> m_written;
    std::string m_failure;
    std::string m_reason;
    std::vector<std::string> m_notes;
    CConversionOutputs* m_outer = nullptr;
};
