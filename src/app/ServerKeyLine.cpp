/*
 * Turns one line of text into a key, a value and a verdict on its form. Read compares a normalised
 * copy of the line with a table of key words, then takes the value from the line as typed. The key
 * is set before the form is checked, so a caller can tell a faulty line from an unrelated one and
 * show the text from Form.
 */
#include "app/ServerKeyLine.h"

#include "platform/StringUtil.h"

#include <cctype>
#include <string_view>

namespace {

struct Name {
    CServerKeyLine::Key key;
    const char* words;
    const char* form;
};

// The words must be in lower case with single blanks, since they are compared with normalised
// text. The first entry found in the line wins, so the order decides when a line names two keys.
constexpr Name kNames[] = {
    {CServerKeyLine::Key::Port, "server port number", "server port number = <1 to 65535>"},
    {CServerKeyLine::Key::Address, "server address", "server address = <address>"},
    {CServerKeyLine::Key::Token, "server token", "server token = <token>"},
    {CServerKeyLine::Key::AllowedFolder, "server allowed folder", "server allowed folder = <folder>"},
    {CServerKeyLine::Key::AllowQuit, "server allow quit", "server allow quit, or server allow quit = yes or no"},
};

// Lower case, each run of white space one blank, none at the ends.
std::string Normalised(std::string_view line)
{
    std::string out;
    bool blank = false;
    for (const char c : line) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // A blank is only noted here and written before the next character, which drops those
            // at both ends: "  Server   Port " becomes "server port".
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

// None and Unknown have no entry and get the list of all the keys.
const char* CServerKeyLine::Form(Key key)
{
    for (const Name& name : kNames)
        if (name.key == key)
            return name.form;
    return "server port number, server address, server token, server allowed folder or server allow quit";
}

CServerKeyLine CServerKeyLine::Read(const std::string& line)
{
    CServerKeyLine read;
    const std::string text = Normalised(line);
    // A key is named where its words begin a word of the line.
    const auto names = [&text](const char* words) {
        // Only the start of the match is checked: "# server token" names the key, "myserver token"
        // does not.
        for (std::size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + 1))
            if (at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1])))
                return true;
        return false;
    };
    const Name* named = nullptr;
    for (const Name& name : kNames)
        if (names(name.words)) {
            named = &name;
            break;
        }
    if (named == nullptr) {
        // No other key of the file begins so.
        if (text.rfind("server", 0) == 0)
            read.key = Key::Unknown;
        return read;
    }
    read.key = named->key;
    // From here on an early return leaves the key named and `valid` false.
    if (text.rfind(named->words, 0) != 0)
        return read;
    std::string_view rest = std::string_view(text).substr(std::string_view(named->words).size());
    if (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (rest.empty()) {
        // Only the switch stands alone.
        read.valid = read.key == Key::AllowQuit;
        read.allow_quit = read.valid;
        return read;
    }
    // Catches words that run on: "server port numbers = 80" leaves "s = 80", which does not start
    // with "=".
    if (rest.front() != '=')
        return read;
    // Taken from the untouched line so that case and inner blanks survive. Only the key's words
    // precede the first "=", so it is the same one that was found in the normalised text.
    read.value = qx::Trim(line.substr(line.find('=') + 1));
    if (read.value.empty())
        return read;
    switch (read.key) {
    case Key::Port:
        read.valid = qx::ParseInt(read.value, read.port);
        break;
    case Key::AllowQuit: {
        const std::string answer = qx::ToLower(read.value);
        read.allow_quit = answer == "yes" || answer == "true" || answer == "1";
        // An answer in neither list leaves both flags false.
        read.valid = read.allow_quit || answer == "no" || answer == "false" || answer == "0";
        break;
    }
    default:
        read.valid = true;
        break;
    }
    return read;
}
