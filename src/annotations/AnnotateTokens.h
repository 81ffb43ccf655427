// Helpers that the CAnnotate sources share for finding, reading and
// rewriting the tokens of an annotation command.
#pragma once

#include "platform/LogFont.h"

#include <cstddef>
#include <functional>
#include <string>

class CTransform;
namespace qx {
class CDrawContext;
}

namespace annotate_tokens {

// Position of `word` in `text` when it stands after the first character.
std::size_t FindPastStart(const std::string& text, const char* word);
// Cuts `text` to what follows the first `word` found after position 0.
bool CutAfterWordPastStart(std::string& text, const char* word);
// Two numbers "%lg %lg" from the start of `text`; 1 when both are read.
int ReadTwoNumbers(std::string& text, double& x, double& y);
// A double held within the range of the transform's own client mappings.
int ClampToClient(double v);
// A point read from a command, in data units or in fractions of the plot
// rectangle, in client coordinates.
void MapToClient(const CTransform& t, double x, double y, int is_data, int& px, int& py);
// The inverse of MapToClient for Display points; false while the data
// abscissa range or the client height is empty.
bool ToDisplayFractions(const CTransform& t, double x, double y, double& fx, double& fy);
// Replaces the token whose word starts at `at` by `token`, keeping the text
// before it and the command from the word `following` on. Where `following`
// is missing, what stood after the old token's numbers is kept, so that no
// later token is lost.
void SpliceToken(std::string& command, std::size_t at, std::size_t word_length, const std::string& token,
                 const char* following);


// The escapement of text rotated by `tenths_of_degree`: its negative, or
// the angle itself while printing or copying a metafile with the text
// compensation on.
int TextEscapement(const qx::CDrawContext* dc, int tenths_of_degree);

// The bytes of the character that starts at `i`: a whole UTF-8 sequence
// (at most to the end of `text`), else one byte.
std::size_t CharacterLength(const std::string& text, std::size_t i);

// A handler of characters of its own in the markup loop: given the text and
// the index of the character, true when it consumed the character (it may
// advance the index past characters that belong to it).
using MarkupSwitch = std::function<bool(const std::string& text, std::size_t& index)>;
// CAnnotate::DrawMarkupText with the handler asked before each character
// that the markup does not take.
int DrawMarkup(qx::CDrawContext* dc, int x, int y, qx::LogFont font, const std::string& text, int& width,
               int measure_only, int vertical, const MarkupSwitch* special);

}  // namespace annotate_tokens
