// The status-bar prompt and tool tip of every command.
#pragma once

#include <vector>

namespace cmd {

struct CommandText {
    int id;
    const char* text;  // "prompt\ntip"
};

// Every command's text, in the order of the ids.
const std::vector<CommandText>& CommandTexts();

}  // namespace cmd
