// The message boxes the quantification pages ask and show, and a text
// helper of their typed commands.
#pragma once

#include <string>

namespace quant_pages {

// A Yes/No question; true for Yes.
bool AskYesNo(const std::string& question);
// An OK box with an error text ("Input Error" unless given).
void ShowInputError(const std::string& text = "Input Error");
// `text` without the character `c` (blanks by default).
std::string Without(std::string text, char c = ' ');

}  // namespace quant_pages
