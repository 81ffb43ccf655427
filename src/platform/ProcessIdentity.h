// A process named so that a later process given the same id is not taken
// for it: its id and its start time ("<pid>-<start>", the start in clock
// ticks since boot as /proc gives it). Temporary files and folders carry
// the identity of the process that made them, so that one whose maker has
// ended can be told from one still in use.
#pragma once

#include <string>
#include <string_view>

namespace qx {

class CProcessIdentity {
public:
    // This process's identity.
    static const std::string& Self();
    // The identity at the start of `text` ("<digits>-<digits>") and how many
    // characters it takes; 0 when the text does not begin with one.
    static std::size_t Read(std::string_view text, std::string* identity = nullptr);
    // True while the process the identity names runs (or cannot be known
    // not to); false once it has ended, or its id belongs to a later process.
    static bool Runs(const std::string& identity);

private:
    // The start time of process `pid`, or an empty text when /proc does not say.
    static std::string StartTime(long pid);
};

}  // namespace qx
