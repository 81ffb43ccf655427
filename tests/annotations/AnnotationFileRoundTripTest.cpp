// Every annotation kind, and lines that do not parse, survive saving and
// reopening a VAMAS file unchanged, and draw again after reopening.
#include "../vamas/VamasTestSupport.h"

#include "annotations/Annotate.h"
#include "geometry/Transform.h"
#include "platform/headless/RecordingDrawContext.h"
#include "processing/ReadVamasFile.h"
#include "quant/QuantRegion.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

namespace {

using vamas_test::CScratchDir;

// The order matters to the test below: entries 0 to 6 are expected to draw, 7 to 9 are not, and
// entry 4 is the live formula whose text changes on drawing. Inserting or moving a line means
// adjusting the 7 and the 4 there.
const std::pair<const char*, const char*> kAnnotations[] = {
    {"annot text Display 0.5 0.5 RGB(0,0,128) Font(14,18,400,0,Times New Roman) Angle(300) LineBra 0.2 0.3 LineKet",
     "Plain text, C*6"},
    {"annot text wrap Display 0.05 0.2 RGB(0,0,0) Font(14,18,400,0,Arial) Angle(0) LineBra 0.5 0.2 LineKet "
     "BoxBra 0.25 0.75 BoxKet",
     "A wrapped paragraph of a few words"},
    {"annot text peak Data 1250 900 RGB(255,0,0) Font(12,18,700,1,Arial) Vertical Angle(0)", "Si 2p"},
    {"annot text formula Data 1240 500 RGB(0,128,0) Font(14,18,400,0,Arial)", "Fe*2O*3"},
    {"annot text chemformula useregions Display 0.05 0.2 RGB(0,0,0) Font(14,18,400,0,Arial) Angle(0)", "Si*1O*2"},
    {"annot regions v2315 InRatio ExFWHM Display 0.05 0.05 RGB(0,0,0) Font(14,18,400,0,Arial)", ""},
    {"annot ratio v2315 USE_TAG_LABEL Display 0.05 0.05 RGB(0,0,0) Font(14,18,400,0,Arial)", ""},
    // Lines that do not parse are kept as they are.
    {"annot text Data 5 RGB(1,2", "broken {braces <and codes"},
    {"annot nothing known", "?"},
    {"not even an annotation", ""},
};

// Fills one block with a peak on a flat background: 201 points from 1200 in steps of 0.5 reach
// 1300, and the maximum, 200 + 1000 = 1200 counts, sits at index 100, which is 1250. The two
// regions from 1240 to 1260 enclose it and give the tables and the live formula something to show.
void MakeFile(CVamasFile& file)
{
    file.m_blocks.emplace_back();
    CVamasBlock& block = file.m_blocks.back();
    std::vector<double> counts(201);
    for (int i = 0; i < 201; ++i)
        counts[i] = 200.0 + 1000.0 * std::exp(-0.5 * std::pow((i - 100) / 8.0, 2));
    vamas_test::FillCounts(block, 1200.0, 0.5, counts);
    block.SetTechnique(kTechniqueXPS);
    block.SetSourceEnergy(1486.6);
    block.SetBlockIdentifier("Si 2p");
    block.SetSampleIdentifier("Sample");
    for (const char* tag : {"Si*1", "O"}) {
        CQuantRegion r;
        r.SetTag(tag);
        r.m_start = 1240.0;
        r.m_end = 1260.0;
        block.AddRegion(r);
    }
    // Index -1 appends, so annotation i of the block matches entry i of the table, which the
    // comparisons by index depend on.
    for (const auto& [command, text] : kAnnotations)
        block.InsertAnnotation(-1, command, text);
}

TEST(AnnotationFile, EveryKindRoundTripsAndDrawsAgain)
{
    CScopedSettings settings;
    CScratchDir dir;
    CVamasFile file;
    MakeFile(file);
    ASSERT_TRUE(file.Write(dir / "a.vms").Ok()) << file.GetLastError();
    CVamasFile reopened;
    ASSERT_EQ(ReadVamasFile(reopened, dir / "a.vms"), 1) << reopened.GetLastError();
    ASSERT_EQ(reopened.GetNumberOfBlocks(), 1);
    CVamasBlock& block = reopened.m_blocks[0];
    // The counts must agree before the loop, which uses the same index for the block and for
    // kAnnotations.
    ASSERT_EQ(block.GetNumberOfAnnotations(), static_cast<int>(std::size(kAnnotations)));
    // Compared before anything is drawn, because drawing replaces the text of the live formula.
    for (int i = 0; i < block.GetNumberOfAnnotations(); ++i) {
        EXPECT_EQ(block.GetAnnotation(i)->GetCommand(), kAnnotations[i].first);
        EXPECT_EQ(block.GetAnnotation(i)->GetText(), kAnnotations[i].second);
    }

    // Each drawable kind draws; the broken ones draw nothing and stay.
    const CTransform t(qx::CPoint(0, 0), qx::CPoint(1000, 1000), CDataPoint(1200.0, 0.0),
                       CDataPoint(1300.0, 1500.0));
    for (int i = 0; i < block.GetNumberOfAnnotations(); ++i) {
        // A new context per annotation keeps the calls of one from counting for the next.
        qx::CRecordingDrawContext dc;
        block.GetAnnotation(i)->Draw(&block, t, &dc, nullptr, 1, 0, 1);
        // Text may reach the context through either call, so one of the two is enough to count as
        // drawn.
        const bool drawn = !dc.CallsOf("TextOut").empty() || !dc.CallsOf("DrawText").empty();
        EXPECT_EQ(drawn, i < 7) << block.GetAnnotation(i)->GetCommand();
    }
    // Saved again: the live formula keeps the text it drew last.
    std::string formula;
    CAnnotate::BuildRegionFormula(&block, formula);
    EXPECT_EQ(block.GetAnnotation(4)->GetText(), formula);
    ASSERT_TRUE(reopened.Write(dir / "b.vms").Ok());
    CVamasFile again;
    ASSERT_EQ(ReadVamasFile(again, dir / "b.vms"), 1);
    const CVamasBlock& last = again.m_blocks[0];
    ASSERT_EQ(last.GetNumberOfAnnotations(), block.GetNumberOfAnnotations());
    // Commands come back exactly as first written even after drawing; only the text of entry 4
    // differs, now holding the formula built from the regions.
    for (int i = 0; i < last.GetNumberOfAnnotations(); ++i) {
        EXPECT_EQ(last.GetAnnotation(i)->GetCommand(), kAnnotations[i].first);
        EXPECT_EQ(last.GetAnnotation(i)->GetText(), i == 4 ? formula : std::string(kAnnotations[i].second));
    }
}

}  // namespace
