// The message boxes the quantification pages ask and show.
#pragma once

#include <string>

namespace quant_pages {

// A Yes/No question; true for Yes.
bool AskYesNo(const std::string& question);
// An OK box with an error text ("Input Error" unless given).
void ShowInputError(const std::string& text = "Input Error");

}  // namespace quant_pages
