// A line of the parameter file read as one of the command server's keys:
// "server port number = N", "server address = A", "server token = T",
// "server allowed folder = F" and "server allow quit" (alone, or "= yes",
// "= no", "= true", "= false", "= 1", "= 0"). Every server key matches by
// the same rule: in any case, with any blanks between its words and around
// "=", at the start of the line; a text value is taken as typed. A line
// that names a key anywhere but is not of its form names the key and is not
// valid, and a line that begins with "server" but names no key is Unknown,
// so that a misspelt line is noticed rather than ignored.
#pragma once

#include <string>

class CServerKeyLine {
public:
    enum class Key { None, Unknown, Port, Address, Token, AllowedFolder, AllowQuit };

    static CServerKeyLine Read(const std::string& line);
    // The form of a key's line, for messages.
    static const char* Form(Key key);

    Key key = Key::None;  // the key the line names; None: not a server line
    bool valid = false;   // the line is of the key's form with a value
    std::string value;    // the text after the first "=", stripped, as typed
    int port = -1;        // Port: the whole number given (its range is checked where the server starts)
    bool allow_quit = false;
};
