// The VAMAS text reader over a stream read in pieces into one buffer: a
// number, a line or a line end split where one piece ends and the next
// begins reads as it would whole; files smaller than a piece, files of
// many pieces and files that end without a line end.
#include "platform/MemoryAdvice.h"
#include "processing/ReadVamasFile.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTextStream.h"

#include "VamasTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kPiece = CVamasTextReader::kBufferSize;

// Lines of the number 7 ("7" and `end`) filling `bytes`; the first line
// carries the blanks that make the length exact.
std::string Filler(std::size_t bytes, const std::string& end, int& lines)
{
    const std::size_t line = 1 + end.size();
    lines = static_cast<int>(bytes / line);
    std::string text(bytes % line, ' ');
    for (int i = 0; i < lines; ++i)
        text += "7" + end;
    return text;
}

// Reads numbers until the text ends, one at a time or (`runs`) in runs of
// plain numbers with any other line read alone, as the block reader does;
// the message the reader stopped with, and its line count then.
std::vector<double> ReadAllNumbers(const std::string& text, char delimiter, bool runs, std::string& stop, int& line)
{
    std::istringstream in(text);
    CVamasTextReader reader(in, delimiter);
    std::vector<double> values;
    try {
        for (;;) {
            if (runs) {
                double run[100];
                const std::size_t got = reader.ReadPlainNumbers(run, 100);
                values.insert(values.end(), run, run + got);
                if (got == 100)
                    continue;
            }
            values.push_back(reader.ReadDouble());
        }
    } catch (const CVamasStreamError& e) {
        stop = e.what();
    }
    line = reader.GetLineNumber();
    return values;
}

}  // namespace

// `tail` starts `before` bytes ahead of the end of the first piece, so the
// piece ends inside it; the numbers after the filler and where reading stops.
TEST(VamasTextReader, NumbersAndLineEndsSplitBetweenPieces)
{
    struct Case {
        const char* what;
        std::string tail;
        std::size_t before;
        std::string end;  // the filler's line end
        char delimiter;
        std::vector<double> values;
        int trailing_line;  // after the filler; 0 for none
    } cases[] = {
        {"number split", "12345.6\r\n-0.25\r\n", 3, "\r\n", '\n', {12345.6, -0.25}, 0},
        {"CR LF split", "12345.6\r\n8\r\n", 8, "\r\n", '\n', {12345.6, 8}, 0},
        {"line end last in the piece", "12345.6\r\n8\r\n", 9, "\r\n", '\n', {12345.6, 8}, 0},
        {"sign alone in the piece", "-42.5\r\n", 1, "\r\n", '\n', {-42.5}, 0},
        {"LF file, number split", "1e3\n2.5\n", 2, "\n", '\n', {1000, 2.5}, 0},
        {"CR file, number split", "98.5\r3\r", 2, "\r", '\r', {98.5, 3}, 0},
        {"text after the number split", "42 counts\r\n5\r\n", 5, "\r\n", '\n', {42, 5}, 1},
        {"blank lines across the split", "\r\n   \r\n\r\n17\r\n", 5, "\r\n", '\n', {17}, 0},
        {"digits up to the piece's end", std::string(100, '1') + "\r\n5\r\n", 80, "\r\n", '\n',
         {std::stod(std::string(100, '1')), 5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int lines = 0;
        const std::string text = Filler(kPiece - c.before, c.end, lines) + c.tail;
        std::istringstream in(text);
        CVamasTextReader reader(in, c.delimiter);
        for (int i = 0; i < lines; ++i)
            ASSERT_EQ(reader.ReadDouble(), 7.0) << i;
        for (double v : c.values)
            EXPECT_EQ(reader.ReadDouble(), v);
        std::string rest;
        EXPECT_FALSE(reader.ReadNonBlankLine(rest)) << rest;
        EXPECT_EQ(reader.GetTrailingTextLine(), c.trailing_line == 0 ? 0 : lines + c.trailing_line);
        // In runs: the same numbers, line count and end.
        std::vector<double> expected(static_cast<std::size_t>(lines), 7.0);
        expected.insert(expected.end(), c.values.begin(), c.values.end());
        std::string stop;
        int line = 0;
        EXPECT_EQ(ReadAllNumbers(text, c.delimiter, true, stop, line), expected);
        EXPECT_EQ(line, reader.GetLineNumber());
    }
}

TEST(VamasTextReader, NumbersWhateverSurroundsThem)
{
    // Enough text that the first values sit well inside the buffer.
    const std::string padding = std::string(100, ' ');
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        const std::string e = eol;
        const std::string text = "1.5" + e + "-2 " + e + e + "  \t" + e + "3e2" + e + "4.25 trailing words" + e + ".5" + e +
                                 "7" + padding + e + "12345678901234567890" + e + "x" + e;
        const char delimiter = e == "\r" ? '\r' : '\n';
        const std::vector<double> expected = {1.5, -2.0, 300.0, 4.25, 0.5, 7.0, 12345678901234567890.0};
        std::istringstream in(text);
        CVamasTextReader reader(in, delimiter);
        for (double value : expected)
            EXPECT_EQ(reader.ReadDouble(), value);
        EXPECT_EQ(reader.GetLineNumber(), 9);
        EXPECT_THROW(reader.ReadDouble(), CVamasStreamError);
        // In runs, as a block's values are read: the same numbers, and the
        // same stop at the line that holds none.
        std::string stop_one, stop_runs;
        int line_one = 0, line_runs = 0;
        EXPECT_EQ(ReadAllNumbers(text, delimiter, false, stop_one, line_one), expected);
        EXPECT_EQ(ReadAllNumbers(text, delimiter, true, stop_runs, line_runs), expected);
        EXPECT_EQ(stop_runs, stop_one);
        EXPECT_EQ(line_runs, line_one);
    }
}

TEST(VamasTextReader, LinesSplitBetweenPieces)
{
    for (std::size_t before : {std::size_t{1}, std::size_t{1000}, CVamasTextReader::kMaxLine}) {
        SCOPED_TRACE(before);
        int lines = 0;
        const std::string long_line(CVamasTextReader::kMaxLine, 'x');
        const std::string text = Filler(kPiece - before, "\r\n", lines) + long_line + "\r\n  a comment \r\n";
        std::istringstream in(text);
        CVamasTextReader reader(in);
        for (int i = 0; i < lines; ++i)
            ASSERT_EQ(reader.ReadTrimmedLine(), "7");
        EXPECT_EQ(reader.ReadLine(), long_line);
        EXPECT_EQ(reader.ReadTrimmedLine(), "a comment");
        EXPECT_EQ(reader.GetLineNumber(), lines + 2);
        EXPECT_THROW(reader.ReadLine(), CVamasStreamError);
    }
    // One character more than a line may hold fails wherever it lies.
    int lines = 0;
    const std::string text = Filler(kPiece - 10, "\r\n", lines) + std::string(CVamasTextReader::kMaxLine + 1, 'x') + "\r\n";
    std::istringstream in(text);
    CVamasTextReader reader(in);
    for (int i = 0; i < lines; ++i)
        reader.ReadLine();
    try {
        reader.ReadLine();
        FAIL();
    } catch (const CVamasStreamError& e) {
        EXPECT_EQ(std::string(e.what()), "line too long at line " + std::to_string(lines + 1));
    }
}

// Smaller than a piece, many pieces, and text that ends without a line end
// (after a whole number, inside a number, right after a split).
TEST(VamasTextReader, WholeStreamsOfEverySize)
{
    struct Case {
        const char* what;
        std::size_t filler;
        std::string tail;
        std::vector<double> tail_values;
        std::string stop;  // "" for: the count of values read + 1
    } cases[] = {
        {"smaller than a piece", 40, "1.5\r\n2\r\n", {1.5, 2}, ""},
        {"empty", 0, "", {}, ""},
        {"three pieces and more", 3 * kPiece + 17, "4\r\n", {4}, ""},
        {"last line without line end", 100, "1.5\r\n2.25", {1.5, 2.25}, ""},
        {"ends inside the last number", kPiece - 3, "123", {123}, ""},
        {"ends after a CR", kPiece - 1, "6\r", {6}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int lines = 0;
        const std::string text = Filler(c.filler, "\r\n", lines) + c.tail;
        std::vector<double> expected(static_cast<std::size_t>(lines), 7.0);
        expected.insert(expected.end(), c.tail_values.begin(), c.tail_values.end());
        for (bool runs : {false, true}) {
            std::string stop;
            int line = 0;
            EXPECT_EQ(ReadAllNumbers(text, '\n', runs, stop, line), expected) << runs;
            EXPECT_EQ(stop, "unexpected end of file at line " + std::to_string(expected.size() + 1)) << runs;
        }
    }
}

// A whole file whose values cross many pieces (and, taking more bytes in
// memory than in text, more than one piece of the ordinate arena) reads back
// as written and writes out byte for byte as it reads; one cut inside its last
// block keeps what was read and sets the rest to 0, in the order the values
// are stored.
TEST(VamasTextReader, FileOfManyPiecesRoundTripsAndEndsEarlyWithZeros)
{
    vamas_test::CScratchDir dir;
    const std::string path = dir / "many.vms";
    const std::string again = dir / "again.vms";
    constexpr int kPoints = 150000;
    CVamasFile file;
    file.SetNumberOfBlocks(3);
    for (int b = 0; b < 3; ++b) {
        CVamasBlock& block = *file.GetBlock(b);
        block.SetBlockIdentifier("b" + std::to_string(b));
        block.SetAbscissaStart(100.0);
        block.SetAbscissaIncrement(b == 1 ? -0.1 : 0.1);  // block 1's values are kept in reverse
        block.SetNumberOfCorrespondingVariables(2);
        block.InitialiseOrdinates(kPoints);
        for (int k = 0; k < 2; ++k) {
            int n = 0;
            double* y = nullptr;
            block.GetOrdinateArray(k, n, y);
            for (int i = 0; i < n; ++i)
                y[i] = (b * 7 + k * 3 + i) % 1000 + (i % 50 == 0 ? 0.125 : 0.0);
        }
    }
    ASSERT_TRUE(file.Write(path).Ok());
    const std::string text = vamas_test::ReadText(path);
    ASSERT_GT(text.size(), qx::kLargeBufferBytes + kPiece);  // the values go to the arena
    CVamasFile read;
    ASSERT_EQ(ReadVamasFile(read, path), 1);
    EXPECT_EQ(read.GetReadWarning(), "");
    for (int b = 0; b < 3; ++b)
        for (int k = 0; k < 2; ++k) {
            int n = 0, m = 0;
            double* y = nullptr;
            double* w = nullptr;
            file.GetBlock(b)->GetOrdinateArray(k, n, w);
            read.GetBlock(b)->GetOrdinateArray(k, m, y);
            ASSERT_EQ(m, n);
            EXPECT_TRUE(b == 1 ? std::equal(y, y + n, std::reverse_iterator<double*>(w + n)) : std::equal(y, y + n, w))
                << b << " " << k;
        }
    // The text written from what was read reads and writes back byte for byte.
    ASSERT_TRUE(read.Write(again).Ok());
    CVamasFile reread;
    ASSERT_EQ(ReadVamasFile(reread, again), 1);
    ASSERT_TRUE(reread.Write(path).Ok());
    EXPECT_TRUE(vamas_test::ReadText(again) == vamas_test::ReadText(path)) << "the file changed on a round trip";

    // Cut the last 1000 values of the last block (values alternate between
    // the two variables): its last 500 points are not read.
    std::size_t cut = text.size();
    for (int lines = 0; lines < 1000 + 2;)  // the end line, 1000 value lines, and the line end before them
        if (text[--cut] == '\n')
            ++lines;
    vamas_test::WriteText(path, text.substr(0, cut + 1));
    CVamasFile cut_file;
    ASSERT_EQ(ReadVamasFile(cut_file, path), 1);
    EXPECT_NE(cut_file.GetReadWarning().find("end early"), std::string::npos) << cut_file.GetReadWarning();
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        int n = 0, m = 0;
        double* y = nullptr;
        double* w = nullptr;
        cut_file.GetBlock(2)->GetOrdinateArray(k, n, y);
        read.GetBlock(2)->GetOrdinateArray(k, m, w);
        ASSERT_EQ(n, kPoints);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(y[i], i < kPoints - 500 ? w[i] : 0.0) << i;
    }
}

// An integer line reads the same whether the buffer holds a window of text
// after it (read in place) or the stream ends soon after (the general way).
TEST(VamasTextReader, IntegersReadAlikeInPlaceAndAtTheEnd)
{
    struct Case {
        const char* line;
        int value;       // when read
        bool trailing;   // text after the number noted
        bool fails;
    } cases[] = {
        {"42", 42, false, false},           {"-7", -7, false, false},
        {"0005", 5, false, false},          {"-0", 0, false, false},
        {"123456789", 123456789, false, false}, {"1234567890", 1234567890, false, false},
        {"2147483647", 2147483647, false, false}, {"-2147483648", -2147483647 - 1, false, false},
        {"2147483648", 0, false, true},     {"12 \t", 12, false, false},
        {"12 counts", 12, true, false},     {"12.5", 12, true, false},
        {"  3", 3, false, false},           {"+5", 5, false, false},
        {"-", 0, false, true},              {"x", 0, false, true},
    };
    for (const Case& c : cases) {
        for (const char* eol : {"\r\n", "\n"}) {
            for (const bool window : {true, false}) {
                SCOPED_TRACE(std::string(c.line) + (window ? " in place" : " at the end"));
                std::string text = std::string(c.line) + eol;
                if (window)
                    text += std::string(100, ' ') + eol + "9" + eol;
                std::istringstream in(text);
                CVamasTextReader reader(in, '\n');
                if (c.fails) {
                    EXPECT_THROW(reader.ReadInt(), CVamasStreamError);
                    continue;
                }
                EXPECT_EQ(reader.ReadInt(), c.value);
                EXPECT_EQ(reader.GetLineNumber(), 1);
                EXPECT_EQ(reader.GetTrailingTextLine(), c.trailing ? 1 : 0);
                if (window) {
                    EXPECT_EQ(reader.ReadInt(), 9) << "the blank line skipped";
                }
            }
        }
    }
}
