// The R export, checked by R itself: the file must source, with the lists,
// names and lengths the export promises, and texts from files stay texts.
#include "settings/Settings.h"
#include "exports/RExport.h"
#include "processing/ReadVamasFile.h"
#include "vamas/VamasFile.h"
#include "VamasTestSupport.h"

using namespace vamas_test;

namespace {

// Fixture for the tests that run R. It gives each test its own scratch folder and skips the test
// where Rscript is missing.
class VamasFileR : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so no test goes on to call a program
        // that is not there.
        if (!HaveProgram("Rscript"))
            GTEST_SKIP() << "Rscript (Debian package r-base-core) is not installed: R cannot check the export";
    }

    // Sources `path` in R (working directory: the scratch folder) and runs `code`.
    std::string RunR(const std::string& path, const std::string& code)
    {
        const std::string script = m_dir / "check.R";
        // The export is sourced first, so the code can use its lists by name. The path stands
        // between single quotes here and in the shell command, and so must not contain one itself.
        WriteText(script, "source('" + path + "')\n" + code + "\n");
        int status = 0;
        // Changing to the scratch folder makes relative names in the R code refer to it. --vanilla
        // keeps the user's own R profile out of the result, and 2>&1 brings R's error messages
        // into the returned text.
        const std::string out = vamas_test::Run("cd '" + m_dir.Path().string() + "' && Rscript --vanilla '" + script + "' 2>&1", status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }

    CScopedSettings m_settings;
    CScratchDir m_dir;
};

}  // namespace

TEST_F(VamasFileR, SpectraBecomeNamedListsThatRSources)
{
    CVamasFile file;
    ASSERT_EQ(ReadVamasFile(file, Fixture("vamas/minimal.vms")), 1);
    CVamasBlock& b = *file.GetBlock(1);
    // The text would end its string and run as R code if its quotes were written as they are. The
    // script then looks for the two traces this would leave, the file "injected" and the variable
    // y.
    b.SetSampleIdentifier(" x\"); system(\"touch injected\"); y <- (\" ");
    b.AddCommentLine("a/b\\c \"quoted\" \xc2\xb5m");
    // A Latin-1 byte from an instrument file: R refuses a file holding it raw.
    b.SetSpeciesLabel("\xb5m");
    // The copy must be taken before the value is changed, since it is what the export writes: 40
    // has to appear in the output and 99 must not.
    b.SaveOriginalData();
    b.m_ordinates[0]->at(0) = 99;  // processed: the export writes the unprocessed values

    const std::string path = m_dir / "out_r.txt";
    // The file has two blocks, so 5 names none of them; the export passes over it and still
    // succeeds.
    ASSERT_TRUE(r_export::WriteFile(file, path, {1, 5, 0}));
    const std::string out = RunR(path, R"(
cat(paste(names(region_0001), collapse='|'), '\n')
cat(region_0001$sample_identifier, '\n')
cat(unlist(region_0001$comment_line), '\n')
cat(region_0001$Spectrum, length(region_0000$Spectrum), region_0001$number_of_ordinate_values, '\n')
cat(region_0000$technique, region_0000$corresponding_variable_units, region_0000$abscissa_start, '\n')
cat(file.exists('injected'), exists('y'), '\n')
)");
    // The names are compared as one joined text, so a name added, lost or moved between the first
    // and the last breaks the match.
    EXPECT_NE(out.find("block_identifier|sample_identifier|year_in_full|month|day_of_month|hours|minutes|seconds|"
                       "number_of_hours_in_advance_of_Greenwich_Mean_Time|comment_line|technique|"
                       "value_of_experimental_variable|analysis_source_label|analysis_source_characteristic_energy|"
                       "analysis_source_strength|analysis_source_beam_width_x|analysis_source_beam_width_y|"
                       "analysis_source_polar_angle_of_incidence|analysis_source_azimuth|analyser_mode|"
                       "analyser_pass_energy_or_retard_ratio_or_mass_resoltuion|magnification_of_analyser_transfer_lens|"
                       "analyser_work_function_or_acceptance_energy_of_atom_or_ion|target_bias|analyser_width_x|"
                       "analyser_width_y|analyser_axis_take_off_polar_angle|analyser_axis_take_off_azimuth|species_label|"
                       "transition_or_charge_state_label|charge_of_detected_particle|abscissa_label|abscissa_units|"
                       "abscissa_start|abscissa_increment|corresponding_variable_label|corresponding_variable_units|"
                       "signal_mode|signal_collection_time|number_of_scans_to_compile_this_block|signal_time_correction|"
                       "sample_normal_polar_angle_of_tilt|sample_normal_tilt_azimuth|sample_rotation_angle|"
                       "number_of_additional_numerical_parameters|number_of_ordinate_values|Spectrum \n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("x\"); system(\"touch injected\"); y <- (\" \n"), std::string::npos) << out;
    // cat puts a blank between the two comment lines. The slash and the backslash of the added
    // line have become underscores, while its quotes and the UTF-8 character come through.
    EXPECT_NE(out.find("second comment a_b_c \"quoted\" \xc2\xb5m \n"), std::string::npos) << out;
    // The three values of block 1, then the number of values in block 0, then the count that block
    // 1 states.
    EXPECT_NE(out.find("40 50 60 3 3 \n"), std::string::npos) << out;
    EXPECT_NE(out.find("XPS d 1200 \n"), std::string::npos) << out;
    EXPECT_NE(out.find("FALSE FALSE \n"), std::string::npos) << out;
}

TEST_F(VamasFileR, ImagesBecomeStructuresWithTheirDimensions)
{
    CVamasFile file;
    file.GetExperiment().SetExperimentMode(kModeMAPSV);
    file.SetNumberOfBlocks(1);
    CVamasBlock& b = *file.GetBlock(0);
    b.SetNumberOfCorrespondingVariables(1);
    // 2048 values fill an image of 64 columns and 32 rows. The linescan limits below run from 0
    // and include their ends, so 63 and 31 stand for 64 and 32.
    b.InitialiseOrdinates(2048);
    b.m_first_linescan_start_x = 0;
    b.m_first_linescan_finish_x = 63;
    b.m_first_linescan_start_y = 0;
    b.m_last_linescan_finish_y = 31;
    // The last value shows the order of the array: R counts from 1 and varies the first index
    // fastest, so element 2047 must be found at [64, 32].
    b.m_ordinates[0]->at(2047) = 7;
    // The list is named after the block index, not the position in the file: position 0 is
    // exported as region_0007.
    b.SetBlockIndex(7);
    const std::string path = m_dir / "image_r.txt";
    ASSERT_TRUE(r_export::WriteFile(file, path, {0}));
    const std::string out = RunR(path, "cat(dim(region_0007$Image), region_0007$Image[64, 32], "
                                       "region_0007$first_linescan_finish_x_coordinate, '\\n')");
    EXPECT_NE(out.find("64 32 7 63 \n"), std::string::npos) << out;
}

// A refused code stops the export: a new file keeps the lists written so far,
// an existing file is left as it was.
TEST(VamasFileRStop, AStoppedExportKeepsWhatWasWrittenButNeverReplacesAFile)
{
    CScopedSettings settings;
    CScratchDir dir;
    CVamasFile file;
    ASSERT_EQ(ReadVamasFile(file, Fixture("vamas/minimal.vms")), 1);
    // With no blocks to export the call fails without leaving an empty file behind.
    EXPECT_FALSE(r_export::WriteFile(file, dir / "empty.txt", {}));
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.txt"));

    // The export refuses this technique code. Block 0 goes before it and is complete; block 1
    // stops where its technique would be written.
    file.GetBlock(1)->SetTechnique(14);
    EXPECT_FALSE(r_export::WriteFile(file, dir / "bad.txt", {0, 1}));
    const std::string text = ReadText(dir / "bad.txt");
    EXPECT_NE(text.find("region_0000=list(\r\n"), std::string::npos);
    EXPECT_NE(text.find("Spectrum=c(\r\n"), std::string::npos) << "block 0 is written whole";
    const std::size_t second = text.find("region_0001=list(\r\n");
    ASSERT_NE(second, std::string::npos);
    const std::string tail = text.substr(second);
    EXPECT_NE(tail.find("number_of_hours_in_advance_of_Greenwich_Mean_Time="), std::string::npos);
    // The comment list is the last item ahead of the technique, so its closing bracket ends the
    // file.
    EXPECT_EQ(tail.substr(tail.size() - 4), "),\r\n") << "ends with the comment list: " << tail;
    EXPECT_EQ(tail.find("technique"), std::string::npos) << tail;

    WriteText(dir / "kept.txt", "earlier export\n");
    EXPECT_FALSE(r_export::WriteFile(file, dir / "kept.txt", {0, 1}));
    EXPECT_EQ(ReadText(dir / "kept.txt"), "earlier export\n");
}
