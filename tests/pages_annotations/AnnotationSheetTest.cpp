/*
 * Drives the pages of the annotation sheet against a fake tile and checks the command strings they
 * put into its block. A page builds a command from its own members and from static settings that
 * outlive it, shows it as a preview, adds it to the block handed out by the context and marks the
 * document through the same context. The history page works on annotations already in the block:
 * it loads them, then edits, reorders, copies, deletes or drags them. Static settings carry over
 * between tests, so they have to be reset.
 */
#include "annotations/Annotate.h"
#include "app/QuorXPSApp.h"
#include "elements/ElementLib.h"
#include "geometry/BlockTransform.h"
#include "pages/annotations/AnnotationContext.h"
#include "pages/annotations/AnnotationPrSh.h"
#include "platform/ListCtrl.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One block on a tile whose client rectangle is (0, 0)-(1000, 1000) and
// whose data run from (0, 0) to (10, 100).
struct FakeContext : IAnnotationContext {
    // Held by pointer so that a test can reset it, after which GetActiveBlock returns null and the
    // pages have to cope without a block.
    std::unique_ptr<CVamasBlock> block = std::make_unique<CVamasBlock>();
    bool view = true;
    int modified = 0, invalidated = 0, relaid = 0;

    CVamasBlock* GetActiveBlock() override { return block.get(); }
    bool HasView() override { return view; }
    // Client and data rectangles run the same way, so data (5, 50) is client (500, 500), and one
    // data unit is 100 client units in x but 10 in y. The drag tests depend on these numbers.
    bool GetActiveTransform(CBlockTransform& t) override
    {
        t.SetClientRect(qx::CPoint(0, 0), qx::CPoint(1000, 1000));
        t.SetDataRect(CDataPoint(0.0, 0.0), CDataPoint(10.0, 100.0));
        return true;
    }
    void InvalidateView() override { ++invalidated; }
    void SetModified() override { ++modified; }
    void RefreshAllTiles() override { ++relaid; }
    int CollectComponentLabels(std::vector<std::string>& commands, std::vector<std::string>& texts) override
    {
        commands = component_commands;
        texts = component_texts;
        return 1;
    }
    std::vector<std::string> component_commands, component_texts;
};

// `head`, the pages' default style tokens, then `tail`.
std::string S(const char* head, const char* tail = "")
{
    // `tail` follows the font directly, so it has to bring its own leading space, as in "
    // Angle(0)".
    return qx::Format("%s RGB(0,0,0) Font(35,18,0,0,Times New Roman)%s", head, tail);
}

// Members are built in this order and destroyed in reverse. The sheet works through &context, so
// the context has to come before it.
struct Fixture : ::testing::Test {
    CQuorXPSApp app;
    FakeContext context;
    CAnnotationPrSh sheet{&context};

    // Puts back the static state of the text and regions pages and the global font factor, which
    // would otherwise carry over from the test before. The components and quantification settings
    // are not among them; their tests reset those themselves.
    void SetUp() override
    {
        CAnnotTextPage::Kept() = CAnnotTextPage::Settings();
        CAnnotRegionsPage::Ratio() = 0;
        for (int i = 0; i < CAnnotRegionsPage::kSwitches; ++i)
            CAnnotRegionsPage::Flags()[i] = 0;
        CAnnotate::SetFontFactor(1.0);
    }
    std::string Command(int i) { return context.block->GetAnnotation(i)->GetCommand(); }
};

using AnnotationSheet = Fixture;

TEST_F(AnnotationSheet, PagesComposeTheirCommands)
{
    sheet.GetRegionsPage().Apply();
    ASSERT_EQ(context.block->GetNumberOfAnnotations(), 1);
    EXPECT_EQ(Command(0), S("annot regions v2315 Display 0.05 0.05"));
    EXPECT_EQ(context.modified, 1);

    // Ratio replaces the word "regions" by "ratio" in the command. The switches follow in index
    // order, so flag 11 (USE_TAG_LABEL) comes before flag 16 (InBgNoise).
    CAnnotRegionsPage::Ratio() = 1;
    CAnnotRegionsPage::Flags()[11] = 1;  // Name From TAG
    CAnnotRegionsPage::Flags()[16] = 1;  // Include Bg Noise
    sheet.GetRegionsPage().m_position_type = 1;
    sheet.GetRegionsPage().Apply();
    // Position type 1 gives the place in data units. Display y counts from the bottom of the tile,
    // opposite to client y: 0.05 of the width is 0.05 * 10 = 0.5, and 0.05 above the bottom is (1
    // - 0.05) * 100 = 95.
    EXPECT_EQ(Command(1), S("annot ratio v2315 USE_TAG_LABEL InBgNoise Data 0.5 95"));

    sheet.GetTextPage().Apply();
    EXPECT_EQ(Command(2), S("annot text Display 0.5 0.5", " Angle(0)"));
    EXPECT_EQ(context.block->GetAnnotation(2)->GetText(), "Your annotation line.");

    CAnnotTextPage::Kept().wrap = 1;
    CAnnotTextPage::Kept().draw_line = 1;
    CAnnotTextPage::Kept().position_type = 1;
    // The angle belongs to the page object, while wrap, line and position type live in the kept
    // settings. It is written in whole tenths: 12.34 gives Angle(123).
    sheet.GetTextPage().m_angle = 12.34;
    sheet.GetTextPage().Apply();
    EXPECT_EQ(Command(3), S("annot text wrap Data 5 50", " Angle(123) LineBra 7.5 52 LineKet BoxBra 5 25 BoxKet"));

    CAnnotTextPage::Kept().position_type = 4;
    sheet.GetTextPage().Apply();
    EXPECT_EQ(sheet.GetTextPage().m_preview, "Error in Position Type Option.");
    EXPECT_EQ(context.block->GetNumberOfAnnotations(), 4);

    // No block: nothing added, nothing marked.
    context.block.reset();
    const int modified = context.modified;
    sheet.GetTextPage().Apply();
    EXPECT_EQ(context.modified, modified);
}

TEST_F(AnnotationSheet, ComponentsPageWritesEachTableKind)
{
    CAnnotCompsPage::Kept() = CAnnotCompsPage::Settings();
    CAnnotCompsPage& page = sheet.GetComponentsPage();
    page.Add("annot comps");
    EXPECT_EQ(Command(0), S("annot comps v2315 Display 0.05 0.2"));
    CAnnotCompsPage::Kept().flags[0] = 1;  // Include Constraints
    CAnnotCompsPage::Kept().flags[9] = 1;  // Include Ratio
    page.Add("annot rsfcomps");
    EXPECT_EQ(Command(1), S("annot rsfcomps v2315 Constr InRatio Display 0.05 0.2"));
    CAnnotCompsPage::Kept().flags[1] = 1;  // Exclude Line Shape
    CAnnotCompsPage::Kept().position_type = 1;
    page.Add("annot indexcomps");
    // The index table words the same flags differently: Constr is gone although flag 0 is still
    // set, and InFWHM and InPosition appear although no Include flag was set for them. The Data
    // height is 95, not the (1 - 0.2) * 100 = 80 that the Display default would give.
    EXPECT_EQ(Command(2), S("annot indexcomps v2315 InFWHM InPosition InRatio Data 0.5 95"));
    CAnnotCompsPage::Kept() = CAnnotCompsPage::Settings();
}

TEST_F(AnnotationSheet, QuantificationPageKindsTagsAndSwitches)
{
    CAnnotQuantPage::Kept() = CAnnotQuantPage::Settings();
    CAnnotQuantPage& page = sheet.GetQuantificationPage();
    // Table types in radio order; an unknown type acts as "Comps".
    const char* kinds[] = {"annot quant basic",      "annot quant",         "annot quant all",
                           "annot quant all active", "annot profile regions", "annot profile comps",
                           "annot profile all",      "annot profile all active", "annot quant"};
    // The block starts empty and Add appends one annotation per call, so the table of type n is
    // found at index n. Type 8 lies past the last radio button and gives the same command as type
    // 1.
    for (int type = 0; type < 9; ++type) {
        CAnnotQuantPage::Kept().table_type = type;
        page.Add();
        EXPECT_EQ(Command(type), S((std::string(kinds[type]) + " v2315 Display 0.05 0.05").c_str())) << type;
    }
    const int before = context.block->GetNumberOfAnnotations();

    // Tags with "Comps" drop "Exclude Conc."; with "Regions" they keep it.
    CAnnotQuantPage::Kept().use_tags = 1;
    CAnnotQuantPage::Kept().flags[20] = 1;  // Exclude Conc.
    CAnnotQuantPage::Kept().table_type = 1;
    page.Add();
    EXPECT_EQ(Command(before), S("annot quant tagc v2315 Display 0.05 0.05"));
    CAnnotQuantPage::Kept().table_type = 0;
    page.Add();
    EXPECT_EQ(Command(before + 1), S("annot quant tagr v2315 ExConcentration Display 0.05 0.05"));

    // Tags with "Both" or a profile: the message, the tag flag cleared, the table added without tags.
    struct Case {
        int type;
        const char* message;
        const char* kind;
    };
    // Index of the next annotation to be added: 9 + 2 = 11 here. Each case moves it on by two, so
    // it ends at 17.
    int added = before + 2;
    for (const Case& c : {Case{2, CAnnotQuantPage::kTagsBoth, "annot quant all"},
                          Case{5, CAnnotQuantPage::kTagsProfile, "annot profile comps"},
                          Case{7, CAnnotQuantPage::kTagsBoth, "annot profile all active"}}) {
        // A new desktop for each case, so that its message list starts empty and a count of 1
        // means this Add raised the message.
        qx::CHeadlessDesktopScope desktop;
        CAnnotQuantPage::Kept().use_tags = 1;
        CAnnotQuantPage::Kept().table_type = c.type;
        page.Add();
        ASSERT_EQ(desktop->Messages().size(), 1u) << c.type;
        EXPECT_EQ(desktop->Messages()[0], c.message);
        EXPECT_EQ(CAnnotQuantPage::Kept().use_tags, 0);
        EXPECT_EQ(Command(added++), S((std::string(c.kind) + " v2315 ExConcentration Display 0.05 0.05").c_str()));
        page.Add();  // no second message
        EXPECT_EQ(desktop->Messages().size(), 1u);
        ++added;
    }

    // Every switch in command order, the per-page deviations included; a Data position.
    CAnnotQuantPage::Kept() = CAnnotQuantPage::Settings();
    for (int i = 0; i < CAnnotQuantPage::kSwitches; ++i)
        CAnnotQuantPage::Kept().flags[i] = 1;
    // The two deviations belong to the page object and not to the kept switches, so the loop above
    // does not reach them.
    page.m_position_stdev = 1;
    page.m_fwhm_stdev = 1;
    CAnnotQuantPage::Kept().position_type = 1;
    page.Add();
    EXPECT_EQ(Command(added),
              S("annot quant basic v2315 ExVariable ExArea InProfileArea ExPosition ExLineShape InBGType InFWHM "
                "InRSF InMassConc InPkHeight InPkToPk InConcPkToPk InAvMass USE_TAG_LABEL InAreaStDev "
                "InPositionStDev InFWHMStDev InProfilePosition InLibRSF InTransTAG ExConcentration Data 0.5 95"));
    // A new page starts with the deviations clear; the kept switches stay.
    CAnnotQuantPage fresh;
    EXPECT_EQ(fresh.m_position_stdev, 0);
    EXPECT_EQ(CAnnotQuantPage::Kept().flags[0], 1);
    CAnnotQuantPage::Kept().position_type = 3;
    page.Add();
    EXPECT_EQ(page.m_preview, "Error in Position Type Option.");
    CAnnotQuantPage::Kept() = CAnnotQuantPage::Settings();
    EXPECT_EQ(sheet.IsActivePage(CAnnotationPrSh::kQuantification), 0);
}

TEST_F(AnnotationSheet, PeakLabelsPage)
{
    CElementLib& lib = *app.GetElementLibrary();
    CElLibEntry carbon;
    carbon.m_element = "C";
    carbon.m_transition = "1s";
    carbon.m_name = "C 1s";
    carbon.m_energy = 2.5;
    carbon.m_rsf = 1.0;
    carbon.m_source = "Al";
    lib.m_entries = {carbon};
    // The entries were replaced as a whole, so the index is built after them, for the same source.
    lib.BuildIndex("Al", nullptr);
    context.block->AddElementMarker("C");
    CAnnotPeakLabelsPage& page = sheet.GetPeakLabelsPage();
    page.LoadFromBlock(context.block.get());
    ASSERT_EQ(page.GetRowCount(), 1);
    EXPECT_EQ(page.RowText(0).rfind("C 1s [", 0), 0u) << page.RowText(0);
    EXPECT_EQ(page.RowText(1), " ");
    EXPECT_EQ(page.m_position_type, 1);
    EXPECT_EQ(CAnnotPeakLabelsPage::Kept().vertical, 1);

    // Nothing selected, or Data without a file to read: nothing added.
    page.Apply();
    EXPECT_EQ(context.block->GetNumberOfAnnotations(), 0);

    // Components: one label per pair the tile collects, with the page's style.
    context.component_commands = {"annot text peak Data 1 2", "annot text peak Data 3 4"};
    context.component_texts = {"A", "B"};
    page.LabelComponents();
    ASSERT_EQ(context.block->GetNumberOfAnnotations(), 2);
    EXPECT_EQ(Command(1).rfind("annot text peak Data 3 4 RGB(0,0,0) Font(", 0), 0u) << Command(1);
    EXPECT_EQ(Command(1).substr(Command(1).size() - 9), " Angle(0)");
    EXPECT_EQ(context.block->GetAnnotation(1)->GetText(), "B");
    context.component_texts = {"A"};
    page.LabelComponents();
    EXPECT_EQ(context.block->GetNumberOfAnnotations(), 2) << "mismatched lists add nothing";
    EXPECT_EQ(sheet.IsActivePage(CAnnotationPrSh::kPeakLabels), 0);
}

TEST_F(AnnotationSheet, FormulaTextFromRegions)
{
    // The tag Si*1 sets silicon to one atom, and the equal concentrations leave the areas to
    // decide: 40 / 20 * 1 = 2 for O, hence Si*1O*2.
    CQuantRegion si, o;
    si.SetTag("Si*1");
    si.m_area = 20.0;
    o.SetTag("O");
    o.m_area = 40.0;
    for (CQuantRegion* r : {&si, &o}) {
        r->SetConcentration(60.0);
        context.block->AddRegion(*r);
    }
    sheet.GetTextPage().SetFormulaFromRegions();
    EXPECT_EQ(CAnnotTextPage::Kept().text, "Si*1O*2");
    EXPECT_EQ(CAnnotTextPage::Kept().formula, 1);
    sheet.GetTextPage().Apply();
    EXPECT_EQ(Command(0).rfind("annot text chemformula useregions Display 0.05 0.2", 0), 0u) << Command(0);
}

TEST_F(AnnotationSheet, HistoryApplyDuplicateDelete)
{
    CVamasBlock& block = *context.block;
    block.InsertAnnotation(-1, S("annot regions v2315 Display 0.05 0.05"), "");
    block.InsertAnnotation(-1, S("annot text Data 5 50", " Angle(0)"), "old");
    block.InsertAnnotation(-1, S("annot text peak Data 2 20", " Angle(0)"), "peak");
    CAnnotationHistPage& page = sheet.GetHistoryPage();
    page.LoadFromBlock(&block);
    EXPECT_EQ(page.List(CAnnotationHistPage::kList).GetItemCount(), 3);

    page.SelectAnnotation(1);
    EXPECT_EQ(page.m_text, "old");
    EXPECT_EQ(page.m_position_type, 1);
    page.m_text = "new";
    page.m_angle = 12.34;
    page.m_position_type = 0;
    page.Apply();
    // Apply moves the edited annotation to index 0. The order is now text, table, peak label, so
    // row 1 below is the table.
    EXPECT_EQ(block.GetAnnotation(0)->GetText(), "new") << "moved to the front";
    EXPECT_NE(Command(0).find("Angle(123)"), std::string::npos) << Command(0);
    EXPECT_NE(Command(0).find(" Display 0.5 0.5 "), std::string::npos) << Command(0);

    page.SelectAnnotation(1);  // the table: its text stays
    page.m_text = "ignored";
    page.Apply();
    EXPECT_EQ(block.GetAnnotation(0)->GetText(), "");
    EXPECT_EQ(block.GetAnnotation(0)->GetCommand().rfind("annot regions", 0), 0u);

    qx::CListCtrl& list = page.List(CAnnotationHistPage::kList);
    // The copies go to the end in row order: row 0 is copied to 3 and row 2 to 4.
    list.SetSelected(0, true);
    list.SetSelected(2, true);
    page.Duplicate();
    ASSERT_EQ(block.GetNumberOfAnnotations(), 5);
    EXPECT_EQ(block.GetAnnotation(3)->GetCommand(), block.GetAnnotation(0)->GetCommand());
    EXPECT_EQ(block.GetAnnotation(4)->GetCommand(), block.GetAnnotation(2)->GetCommand());
    list.ClearSelection();
    list.SetSelected(1, true);
    list.SetSelected(3, true);
    const std::string kept = Command(2);
    page.Delete();
    ASSERT_EQ(block.GetNumberOfAnnotations(), 3);
    EXPECT_EQ(Command(1), kept);
    const int modified = context.modified;
    page.Delete();
    EXPECT_EQ(context.modified, modified + 1) << "an empty selection still marks the document";

    EXPECT_EQ(CAnnotationHistPage::CellText(std::string(1024, 'a')), " ");
}

TEST_F(AnnotationSheet, ApplyFollowsThePickedAnnotation)
{
    CVamasBlock& block = *context.block;
    // Anchors at client (100, 100), (500, 500) and (900, 900).
    block.InsertAnnotation(-1, S("annot text Data 1 10", " Angle(0)"), "a");
    block.InsertAnnotation(-1, S("annot text Data 5 50", " Angle(0)"), "b");
    block.InsertAnnotation(-1, S("annot text Data 9 90", " Angle(0)"), "c");
    CAnnotationHistPage& page = sheet.GetHistoryPage();
    page.LoadFromBlock(&block);
    qx::CListCtrl& list = page.List(CAnnotationHistPage::kList);
    auto texts = [&block] {
        std::vector<std::string> out;
        for (int i = 0; i < block.GetNumberOfAnnotations(); ++i)
            out.push_back(block.GetAnnotation(i)->GetText());
        return out;
    };
    // "c" picked, then "a" deleted: no annotation stands at the picked row.
    page.SelectAnnotation(2);
    // The picked annotation and the list selection are separate things: Delete removes row 0 and
    // spares the picked row 2.
    list.SetSelected(0, true);
    page.Delete();
    page.m_text = "C";
    // Deleting "a" moved "c" from row 2 to row 1, and Apply still finds it there.
    page.Apply();
    EXPECT_EQ(texts(), (std::vector<std::string>{"C", "b"}));
    // "b" picked, then a drag brings "d" to the front: "C" now stands at
    // the picked row, and "b" is edited all the same.
    block.InsertAnnotation(-1, S("annot text Data 2 20", " Angle(0)"), "d");
    page.LoadFromBlock(&block);
    page.SelectAnnotation(1);
    // The press at client (200, 200) is exactly on the anchor of "d", Data 2 20. The drag moves
    // "d" to row 0 and leaves "b" as the picked annotation.
    EXPECT_EQ(page.DragAnnotation(3.0, 30.0, 200, 200, 0), 0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"d", "C", "b"}));
    page.m_text = "B";
    page.Apply();
    EXPECT_EQ(texts(), (std::vector<std::string>{"B", "d", "C"}));
    // The picked annotation deleted: Apply changes nothing.
    list.ClearSelection();
    list.SetSelected(0, true);
    page.Delete();
    page.m_text = "X";
    page.Apply();
    EXPECT_EQ(texts(), (std::vector<std::string>{"d", "C"}));
}

TEST_F(AnnotationSheet, GrowsByTheDialogFontSize)
{
    for (const auto& [setting, grow] : {std::pair{20, 20}, std::pair{0, 0}, std::pair{200, 200}}) {
        app.m_dialog_font_size = setting;
        CAnnotationPrSh grown{&context};
        ASSERT_TRUE(grown.Create());
        EXPECT_EQ(grown.m_grow_pixels, grow) << setting;
        EXPECT_FALSE(grown.m_minimize_box) << "caption and system menu only";
        grown.DestroyWindow();
    }
    app.m_dialog_font_size = 0;
}

TEST_F(AnnotationSheet, DraggingMovesThePointUnderThePress)
{
    CVamasBlock& block = *context.block;
    // Anchor at client (500, 500), leader end at (200, 200).
    block.InsertAnnotation(-1, S("annot text Data 5 50", " LineBra 2 20 LineKet"), "t");
    CAnnotationHistPage& page = sheet.GetHistoryPage();
    // 10 units from the leader end, Ctrl: the leader end to the release
    // point, the anchor to its x.
    EXPECT_EQ(sheet.DragAnnotation(3.0, 30.0, 210, 190, 1), 0);
    EXPECT_EQ(Command(0), S("annot text Data 3 50", " LineBra 3 30 LineKet"));
    // 13 units away: nothing.
    EXPECT_EQ(page.DragAnnotation(4.0, 40.0, 313, 300, 0), 1);
    EXPECT_EQ(Command(0), S("annot text Data 3 50", " LineBra 3 30 LineKet"));
    // 30 units from the anchor: nothing moves, but the drag was the page's.
    const int modified = context.modified;
    EXPECT_EQ(page.DragAnnotation(4.0, 40.0, 330, 500, 0), 0);
    EXPECT_EQ(context.modified, modified + 1);
    // On the anchor with Ctrl and Shift: the leader follows.
    EXPECT_EQ(page.DragAnnotation(4.0, 60.0, 300, 500, 3), 0);
    EXPECT_EQ(Command(0), S("annot text Data 4 60", " LineBra 4 40 LineKet"));
    context.block.reset();
    EXPECT_EQ(page.DragAnnotation(4.0, 60.0, 300, 500, 3), 1);
}

TEST_F(AnnotationSheet, FontSizeAndRuler)
{
    CAnnotationHistPage& page = sheet.GetHistoryPage();
    // Each call with 2 multiplies the global factor by 1.1, so two give 1.21 within rounding. A
    // call with 1 sets it back to exactly 1.
    page.ChangeFontSize(2);
    page.ChangeFontSize(2);
    EXPECT_NEAR(CAnnotate::GetFontFactor(), 1.21, 1e-12);
    page.LoadFromBlock(context.block.get());
    EXPECT_EQ(page.m_size_increment, 2);
    page.ChangeFontSize(1);
    EXPECT_EQ(CAnnotate::GetFontFactor(), 1.0);

    EXPECT_EQ(page.m_ruler, "0 cm, BM x 1");
    struct Case {
        const char* typed;
        double width;
        int scale;
    } cases[] = {
        {"5.5 cm, BM x 3\n", 5.5, 3},
        {"150\n", 5.5, 3},
        {"2 cm, BM x 9\n", 2.0, 3},
        {"BM x 5\n", 2.0, 3},
        {"7 cm", 2.0, 3},  // no Return yet
    };
    for (const Case& c : cases) {
        page.m_ruler = c.typed;
        page.RulerChanged();
        EXPECT_EQ(app.m_emf_width, c.width) << c.typed;
        EXPECT_EQ(app.m_bitmap_scale_factor, c.scale) << c.typed;
    }
    // Without a Return the typed text is left alone. With one, as below, it is rewritten in full:
    // 1 is the new width and 3 the scale still held.
    EXPECT_EQ(page.m_ruler, "7 cm");
    page.m_ruler = "1\n";
    page.RulerChanged();
    EXPECT_EQ(page.m_ruler, "1 cm, BM x 3");
}

}  // namespace

// The regions page driven as a user does: the Position radio buttons choose
// where Apply places the table.
TEST_F(AnnotationSheet, RegionsPagePositionFollowsTheRadioButtons)
{
    // The clicks act on controls, so the sheet is created and the page brought to the front first.
    ASSERT_TRUE(sheet.Create());
    CAnnotRegionsPage& page = sheet.GetRegionsPage();
    ASSERT_TRUE(sheet.SetActivePage(&page));
    page.UserClick(CAnnotRegionsPage::kData);
    page.UserClick(CAnnotRegionsPage::kApply);
    page.UserClick(CAnnotRegionsPage::kDisplay);
    page.UserClick(CAnnotRegionsPage::kApply);
    ASSERT_EQ(context.block->GetNumberOfAnnotations(), 2);
    EXPECT_EQ(Command(0), S("annot regions v2315 Data 0.5 95"));
    EXPECT_EQ(Command(1), S("annot regions v2315 Display 0.05 0.05"));
    EXPECT_EQ(page.GetDlgItemText(CAnnotRegionsPage::kPreview), Command(1));
    sheet.DestroyWindow();
}
