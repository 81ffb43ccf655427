// Text helpers over std::string: locale-free number formatting and parsing,
// case-insensitive search and comparison, trimming and splitting.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// printf-style formatting that always gives what C printf gives in the "C"
// locale, whatever locale the process runs in ("%lg", "%d", "%.16lg", ...).
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* fmt, va_list args);
void AppendFormat(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Fast forms for writers of large files; same text as "%.*g" / "%d".
void AppendG(std::string& out, double value, int precision = 6);
// "%.*g" written at `out` (room for kFormatGBuffer characters); returns the end.
constexpr int kFormatGBuffer = 64;
char* FormatG(char* out, double value, int precision = 6);
void AppendInt(std::string& out, long long value);
// "%.*g" when that text reads back as `value`, else the fewest further
// digits that do (at most 17): a saved number that keeps its double.
void AppendExactG(std::string& out, double value, int precision);
// "%.*e" (C locale): 1486.6 at precision 6 is 1.486600e+03.
char* FormatE(char* out, double value, int precision = 6);
void AppendE(std::string& out, double value, int precision = 6);

// sscanf in the "C" locale: returns the number of items assigned, or EOF.
int Scan(const char* text, const char* fmt, ...) __attribute__((format(scanf, 2, 3)));

// Strict parsing: the whole text, less surrounding blanks, must be one
// number. Empty text, trailing garbage, overflow, "nan" and "inf" fail and
// leave `value` unchanged.
bool ParseDouble(std::string_view text, double& value);
bool ParseInt(std::string_view text, int& value);
bool ParseInt64(std::string_view text, long long& value);

// Prefix parsing, as strtod/strtol read: skips leading blanks, reads the
// longest number and reports how many characters it used. Fails (and sets
// *used to 0) where no finite, in-range number starts the text.
bool ParseDoublePrefix(std::string_view text, double& value, std::size_t* used = nullptr);
bool ParseIntPrefix(std::string_view text, int& value, std::size_t* used = nullptr);


// ASCII case handling.
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);
void MakeLower(std::string& text);
void MakeUpper(std::string& text);
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);
// True when `part` occurs in `text` (case-sensitive).
inline bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
inline bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
// Position of `needle` in `hay` at or after `from`, or std::string::npos.
std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from = 0);

// Blanks are space, tab, CR, LF, FF and VT.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string_view TrimView(std::string_view text);
// The text with every CR dropped and every LF written as CR LF, as a
// text-mode stream of the original platform writes it.
std::string WithCrLfLineEnds(std::string_view text);

// Splits at any of `delimiters`. With keep_empty false, runs of delimiters
// count as one and no empty field is returned.
std::vector<std::string> Split(std::string_view text, std::string_view delimiters, bool keep_empty = true);

// Replaces every occurrence of `from` (non-empty) by `to`; returns the count.
std::size_t ReplaceAll(std::string& text, std::string_view from, std::string_view to);

}  // namespace qx
