// Quantification and profile tables over the example file's narrow scans,
// selected in a browser that a fake source stands for.
#include "annotations/Annotate.h"
#include "annotations/FakeQuantSource.h"
#include "fit/Component.h"
#include "geometry/BlockTransform.h"
#include "platform/StringUtil.h"
#include "platform/headless/RecordingDrawContext.h"
#include "processing/ReadVamasFile.h"
#include "quant_report/QuantSelection.h"
#include "settings/Settings.h"
#include "support/TestPaths.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using annotation_test::CFakeQuantSource;

struct Example {
    Example()
    {
        settings.m_order_by_position = false;
        ReadVamasFile(file, std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms");
        source.selection.file = &file;
        QuantSelectionLine line;
        for (int b : {1, 2, 3})
            line.cells.push_back({b, 0, "0"});
        source.selection.lines.push_back(line);
        source.active = file.GetBlock(1);
        CAnnotate::SetQuantTableSource(&source);
    }
    ~Example() { CAnnotate::SetQuantTableSource(nullptr); }

    // The texts drawn by `command` on block `b`, in drawing order.
    std::vector<std::string> Draw(const std::string& command, int b = 1, const qx::COLORREF* palette = nullptr,
                                  int by_index = 0)
    {
        CAnnotate a;
        a.Set(command + " Data 0.1 0.9 RGB(1,2,3) Font(9,0,400,0,Arial)", "");
        dc.ClearCalls();
        a.Draw(file.GetBlock(b), transform, &dc, palette, 1, by_index, 1);
        std::vector<std::string> texts;
        for (const qx::DrawCall& c : dc.Calls())
            if ((c.op == "DrawText" || c.op == "TextOut") && !c.text.empty())
                texts.push_back(c.text);
        return texts;
    }
    qx::COLORREF ColourOf(const std::string& text) const
    {
        for (const qx::DrawCall& c : dc.Calls())
            if (c.text == text)
                return c.text_colour;
        return qx::RGB(255, 255, 255);
    }

    CScopedSettings settings;
    CVamasFile file;
    CFakeQuantSource source;
    CBlockTransform transform{qx::CPoint(0, 0), qx::CPoint(10000, 10000), CDataPoint(0.0, 0.0),
                              CDataPoint(1.0, 1.0)};
    qx::CRecordingDrawContext dc;
};

// Markup text is drawn a character at a time: the drawn texts joined.
std::string AnnotateQuantTableJoined(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const std::string& text : texts)
        joined += text;
    return joined;
}

std::size_t Count(const std::string& text, const std::string& word)
{
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(word, at)) != std::string::npos; at += word.size())
        ++n;
    return n;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

TEST(AnnotateQuantTable, KindsRowsAndColumns)
{
    Example example;
    // Regions: variable, names, position, area, concentration and its deviation column.
    std::vector<std::string> basic = example.Draw("annot quant basic");
    ASSERT_GE(basic.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(basic.begin(), basic.begin() + 3),
              (std::vector<std::string>{"Etch Time", "0", "Name"}));
    for (const char* text : {"C 1s", "O 1s", "Si 2p", "Pos.", "Area", "At%", "26.07", "39.72"})
        EXPECT_TRUE(Contains(basic, text)) << text;
    // Deviations not computed: neither the "Std Dev" header nor cells.
    EXPECT_FALSE(Contains(basic, "Std Dev"));
    basic = example.Draw("annot quant basic ExVariable ExPosition ExArea ExConcentration InRSF");
    EXPECT_EQ(basic.front(), "Name");
    EXPECT_FALSE(Contains(basic, "At%"));
    EXPECT_TRUE(Contains(basic, "RSF"));

    // Components with line shapes; all: regions free of components, then components.
    const std::vector<std::string> comps = example.Draw("annot quant");
    for (const char* text : {"C-C", "O 1s SiO2", "Si 2p3/2", "L.Sh.", "At%"})
        EXPECT_TRUE(Contains(comps, text)) << text;
    EXPECT_FALSE(Contains(comps, "C 1s"));
    const std::vector<std::string> all = example.Draw("annot quant all InPkToPk InAvMass InMassConc");
    for (const char* text : {"C-C", "PkToPK", "Av Mass", "Wt%"})
        EXPECT_TRUE(Contains(all, text)) << text;
    EXPECT_FALSE(Contains(all, "L.Sh."));

    // Tags: no tagged item, nothing; "annot quant tag" alone draws nothing either.
    EXPECT_TRUE(example.Draw("annot quant tagr").empty());
    EXPECT_TRUE(example.Draw("annot quant tagc").empty());
    EXPECT_TRUE(example.Draw("annot quant tag").empty());
}

TEST(AnnotateQuantTable, DrawnOnlyOnTheActiveBlock)
{
    Example example;
    EXPECT_FALSE(example.Draw("annot quant basic", 1).empty());
    EXPECT_TRUE(example.Draw("annot quant basic", 2).empty());
    // While the pictures of all windows are written, every block draws it.
    example.settings.m_emf_all_in_progress = true;
    EXPECT_FALSE(example.Draw("annot quant basic", 2).empty());
    example.settings.m_emf_all_in_progress = false;
    // "active" draws the annotated block's own rows wherever it is, headed by its identifier.
    example.file.GetBlock(2)->SetBlockIdentifier("  An identifier of 25 chars ");
    const std::vector<std::string> own = example.Draw("annot quant all active", 2);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.front(), "An identifier of 25 ...");
    EXPECT_TRUE(Contains(own, "O 1s SiO2"));
    EXPECT_FALSE(Contains(own, "C-C"));
    // No spectrum view, no browser, no source: nothing.
    example.source.spectrum_view = false;
    EXPECT_TRUE(example.Draw("annot quant basic", 1).empty());
    EXPECT_FALSE(example.Draw("annot quant all active", 2).empty());
    example.source.browser = false;
    EXPECT_TRUE(example.Draw("annot quant all active", 2).empty());
    example.source.browser = true;
    example.source.spectrum_view = true;
    CAnnotate::SetQuantTableSource(nullptr);
    EXPECT_TRUE(example.Draw("annot quant basic", 1).empty());
    // No selected blocks: not even the headers.
    CAnnotate::SetQuantTableSource(&example.source);
    example.source.selection.lines.clear();
    EXPECT_TRUE(example.Draw("annot quant basic", 1).empty());
}

TEST(AnnotateQuantTable, ComponentNameColours)
{
    Example example;
    qx::COLORREF palette[16];
    for (int i = 0; i < 16; ++i)
        palette[i] = qx::RGB(10 * i, 5, 5);
    // Without colour by index the names keep the annotation's colour; with it, their component's entry.
    example.Draw("annot quant", 1, palette, 0);
    EXPECT_EQ(example.ColourOf("C-C"), qx::RGB(1, 2, 3));
    example.Draw("annot quant", 1, palette, 1);
    const CVamasBlock& block = *example.file.GetBlock(1);
    int index = -1;
    for (int i = 0; i < block.GetNumberOfComponents(); ++i)
        if (block.GetComponent(i)->GetName() == "C-C")
            index = block.GetComponent(i)->GetCompIndex();
    EXPECT_EQ(example.ColourOf("C-C"), palette[index < 0 ? 15 : index % 16]);
    EXPECT_EQ(example.ColourOf("At%"), qx::RGB(1, 2, 3));
    // The active form without the flag colours its components in drawing order.
    const std::vector<std::string> own = example.Draw("annot quant all active", 1, palette, 0);
    EXPECT_EQ(example.ColourOf("C-C"), palette[0]);
}

TEST(AnnotateProfileTable, LinesTitlesAndQuantities)
{
    Example example;
    // One browser row per block: three groups of one region each, names changing every time.
    example.source.selection.lines.clear();
    for (int b : {1, 2, 3}) {
        QuantSelectionLine line;
        line.cells.push_back({b, b - 1, qx::Format("%d", b)});
        example.source.selection.lines.push_back(line);
    }
    struct Case {
        std::string switches;
        std::string title;
    };
    for (const Case& c : {Case{"", "Regions: % Atomic Concentration"},
                          Case{" ExConcentration", "Regions: Position"},
                          Case{" ExConcentration ExPosition", "Regions: Corrected Area"},
                          Case{" ExConcentration ExPosition ExArea", "Regions: % Atomic Concentration"},
                          Case{" InFWHM InFWHMStDev", "Regions: FWHM St Dev"},
                          Case{" InRSF InLibRSF", "Regions: Relative Sensitivity Factor"},
                          Case{" InTransTAG", "Regions: TAG String"}}) {
        const std::string text = AnnotateQuantTableJoined(example.Draw("annot profile regions" + c.switches));
        EXPECT_EQ(text.rfind(c.title + "Etch Time", 0), 0u) << c.switches << ": " << text;
    }
    // Title; then per group a header line (the variable title, the name) and a data line.
    EXPECT_EQ(AnnotateQuantTableJoined(example.Draw("annot profile regions")),
              "Regions: % Atomic ConcentrationEtch TimeC 1s0100Etch TimeO 1s0100Etch TimeSi 2p0100");
    EXPECT_EQ(AnnotateQuantTableJoined(example.Draw("annot profile comps")).rfind("Components: % Atomic Concentration", 0), 0u);
    EXPECT_EQ(AnnotateQuantTableJoined(example.Draw("annot profile all")).rfind("% Atomic ConcentrationEtch Time", 0), 0u);
    // Not the active block: nothing; "active": its own group.
    EXPECT_TRUE(example.Draw("annot profile regions", 2).empty());
    EXPECT_EQ(Count(AnnotateQuantTableJoined(example.Draw("annot profile regions active", 2)), "Etch Time"), 1u);
}

TEST(AnnotateProfileTable, StopsAtTheFoot)
{
    Example example;
    example.source.selection.lines.clear();
    for (int r = 0; r < 3; ++r) {
        QuantSelectionLine line;
        line.cells.push_back({1, r, qx::Format("%d", r)});
        example.source.selection.lines.push_back(line);
    }
    // Same names every row: one header line, then three data lines.
    const std::string text = AnnotateQuantTableJoined(example.Draw("annot profile regions"));
    EXPECT_EQ(Count(text, "C 1s"), 1u) << text;
    EXPECT_EQ(Count(text, "0100"), 3u) << text;
    // Anchored just above the plot's foot: the title and the first lines only.
    CAnnotate a;
    a.Set("annot profile regions Data 0.1 0.002 RGB(1,2,3) Font(9,0,400,0,Arial)", "");
    example.dc.ClearCalls();
    a.Draw(example.file.GetBlock(1), example.transform, &example.dc, nullptr, 1, 0, 1);
    std::string drawn;
    for (const qx::DrawCall& c : example.dc.Calls())
        drawn += c.text;
    EXPECT_EQ(drawn.rfind("Regions: % Atomic Concentration", 0), 0u);
    EXPECT_LT(Count(drawn, "0100"), 3u) << drawn;
}
