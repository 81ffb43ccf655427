// 3 x 3 neighbourhood noise reduction; references from the maf() part of
// tests/tools/image_ops_reference.py (numpy.linalg.svd).
#include "images/ImageNoiseReduction.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

// Checks noise reduction of image blocks against reference tables, and what a run leaves behind
// when it stops part way. The 3 x 3 form rewrites blocks in place; the 2 x 2 form rewrites its
// source and also puts four maps into a new document, while the parity split gives a document and
// leaves its source as it was. A return of 1 means that the whole run succeeded, 0 that it
// stopped. Blocks are handled in order and earlier ones are not rolled back, so values, history
// lines and document counts are checked apart from the return.
TEST(ImageNoiseReduction, AgreesWithNumpyAndKeepsTheBorder)
{
    // Seven values to a row. The outermost rows and columns are source pixels, since no full 3 x 3
    // neighbourhood fits around them: the second row starts with 1.75 and ends with 2.75, and the
    // five values between are computed.
    const std::vector<double> expected_7x6 = {
        0.0, 7.5, 4.0, 11.5, 8.0, 4.5, 12.0, 1.75, 4.709628416118189, 6.225556318950899, 7.5812465841328756,
        7.656282542369857, 7.565970690217599, 2.75, 3.0, 4.754870276222182, 4.829906234459164, 6.132621847157754,
        6.6339875593930016, 6.487579676253916, 4.0, 3.75, 2.7783860446708935, 3.2797517569061396,
        4.795679659738852, 6.151369924920827, 6.226405883157808, 4.75, 4.0, 1.7261392393663568,
        2.2692746278578007, 2.3443105860947813, 3.6470261987933723, 4.148391911028618, 5.0, 3.75, 0.25, -3.25,
        4.25, 0.75, -2.75, 4.75};
    const std::vector<double> expected_6x8 = {
        0.0, 7.5, 4.0, 11.5, 8.0, 4.5, 1.75, 3.733142088261819, 4.561635691341259, 6.035400590748639,
        5.675250192822375, 6.25, 3.0, 3.844912569770316, 3.4847621718440522, 4.7748965025312735,
        5.185438512652018, 7.5, 3.75, 2.1796546542897803, 2.5901966644105263, 3.41869026748997,
        4.892455166897346, 8.25, 4.0, 1.1715381504729294, 1.8924594913926838, 1.532309093466421,
        2.8224434241536422, 8.5, 3.75, -1.0148799209661092, -0.5823060786141891, -0.17176406849344344,
        0.6567295345859999, -2.75, -8.0, -2.4439131212270575, -2.399930236957379, -1.6790088960376242,
        -2.039159293963888, -3.5, -9.25, -1.75, -5.25, -8.75, -1.25, -4.75};
    // Images of different sizes, each with its own decomposition.
    auto file = MakeImageFile({Img(7, 6), Img(6, 8)});
    // Two images still give 1, so the result is a success flag and not a count. The differing
    // sizes would expose a decomposition carried over from the first image to the second.
    ASSERT_EQ(images::MAFNoiseReduceImages(file.get(), {0, 1}), 1);
    ExpectNear(Values(*file->GetBlock(0)), expected_7x6, 1e-9);
    ExpectNear(Values(*file->GetBlock(1)), expected_6x8, 1e-9);
    EXPECT_EQ(History(*file->GetBlock(0)), std::vector<std::string>{"calc MAF Noise Reduced Image x9"});

    // A second pass keeps the values from before the first for restoring.
    ASSERT_EQ(images::MAFNoiseReduceImages(file.get(), {0}), 1);
    // Each pass adds its own history line, though the restore below goes back past both passes in
    // one step.
    EXPECT_EQ(History(*file->GetBlock(0)).size(), 2u);
    file->GetBlock(0)->RestoreOriginalData();
    // Tolerance 0 asks for the exact source values: they have to be kept as a copy, because
    // undoing the arithmetic would leave rounding errors.
    ExpectNear(Values(*file->GetBlock(0)), TestImage(7, 6), 0.0);
}

TEST(ImageNoiseReduction, ConstantAndZeroImages)
{
    // In a constant image the nine values around a pixel are equal, so there is a single component
    // and 3.5 must come back up to rounding. An all-zero image has no component at all; a division
    // by a zero norm would turn its pixels into NaN, hence the demand for exact zeros.
    auto file = MakeImageFile({{6, 6, std::vector<double>(36, 3.5)}, {7, 6, std::vector<double>(42, 0.0)}});
    ASSERT_EQ(images::MAFNoiseReduceImages(file.get(), {0, 1}), 1);
    ExpectNear(Values(*file->GetBlock(0)), std::vector<double>(36, 3.5), 1e-9);
    ExpectNear(Values(*file->GetBlock(1)), std::vector<double>(42, 0.0), 0.0);
}

TEST(ImageNoiseReduction, StopsAtTheFirstFailingImage)
{
    // Images 6 x 6, 5 x 40 and 7 x 7: the images before a failure stay
    // reduced, the failing one keeps its values with its history line, the
    // ones after it are not touched.
    struct Case {
        const char* what;
        std::vector<int> blocks;
        int mode;
        // Expected state of each block in the file, not of each entry in blocks, so both vectors
        // need three entries even when the list is empty.
        std::vector<bool> reduced;
        std::vector<bool> marked;
    };
    // Block 1 is 5 wide but 40 high, so its width alone stops the first run. In the second run
    // index 7 has no block to mark, and block 2 stays untouched although it is suitable.
    const Case cases[] = {
        {"too narrow an image after a good one", {0, 1, 2}, 2, {true, false, false}, {true, true, false}},
        {"a missing block between good ones", {0, 7, 2}, 2, {true, false, false}, {true, false, false}},
        {"no image set", {0, 2}, 0, {false, false, false}, {false, false, false}},
        {"no blocks", {}, 2, {false, false, false}, {false, false, false}},
    };
    for (const Case& c : cases) {
        // Each case needs a new file, since a run changes blocks in place and its results would
        // spoil the comparisons of the next case.
        auto file = MakeImageFile({Img(6, 6), Img(5, 40), Img(7, 7)});
        file->GetExperiment().SetExperimentMode(c.mode);
        EXPECT_EQ(images::MAFNoiseReduceImages(file.get(), c.blocks), 0) << c.what;
        for (int b = 0; b < 3; ++b) {
            const std::vector<std::string> history = History(*file->GetBlock(b));
            EXPECT_EQ(history, c.marked[b] ? std::vector<std::string>{"calc MAF Noise Reduced Image x9"}
                                           : std::vector<std::string>{})
                << c.what << " " << b;
            int w = 0;
            int h = 0;
            file->GetBlock(b)->GetImageDimensions(w, h);
            // A block counts as reduced once a single value differs from the test pattern of its
            // size.
            EXPECT_EQ(Values(*file->GetBlock(b)) != TestImage(w, h), c.reduced[b]) << c.what << " " << b;
        }
    }
    EXPECT_EQ(images::MAFNoiseReduceImages(nullptr, {0}), 0);
}

TEST(ImageNoiseReduction, TwoByTwoWindowsAndParitySplits)
{
    // References from maf_2x2_and_split() of tests/tools/image_ops_reference.py.
    const std::vector<double> window0 = {
        4.589534963311575, 5.498249976179859, 5.563366114833544, 7.275655526901402, 3.377450211614739,
        5.089739623682594, 3.7544330866398115, 6.382510183201592, 1.1264181697422468, 3.754495266304028,
        4.663210279172316, 4.728326417826001};
    // The four tables are multiples of one another: window1 / window0 is 1.408 for the first
    // values (6.4625 / 4.5895) and also further on (1.5861 / 1.1264). That is what remains when
    // one component of the four windows is kept.
    const std::vector<double> window1 = {
        6.462529274405235, 7.742091892338849, 7.833781999430229, 10.244858620526106, 4.755791390606871,
        7.166868011702744, 5.286621395231369, 8.987219671024786, 1.5861106746921285, 5.286708950485547,
        6.566271568419167, 6.657961675510548};
    const std::vector<double> window2 = {
        3.598346070024687, 4.31080847012974, 4.361861660375099, 5.704352768060985, 2.6480318360836255,
        3.9905229437695096, 2.943598785166041, 5.004097499683181, 0.8831488215467916, 2.943647536063933,
        3.6561099361689893, 3.7071631264143483};
    const std::vector<double> window3 = {
        5.241838665224884, 6.279707976211964, 6.354078973721207, 8.309733504731945, 3.8574821306818774,
        5.813136661692612, 4.288045014771603, 7.28964675657628, 1.2865142901333009, 4.28811603193798,
        5.325985342925064, 5.400356340434309};
    // The rewritten source is window0 widened from 4 x 3 to 5 x 4. The last column and row repeat
    // their neighbours, so 7.2756 ends the first row twice and 1.1264 starts both of the last two
    // rows. The corner value 0.75 comes from none of the windows.
    const std::vector<double> reduced = {
        4.589534963311575, 5.498249976179859, 5.563366114833544, 7.275655526901402, 7.275655526901402,
        3.377450211614739, 5.089739623682594, 3.7544330866398115, 6.382510183201592, 6.382510183201592,
        1.1264181697422468, 3.754495266304028, 4.663210279172316, 4.728326417826001, 4.728326417826001,
        1.1264181697422468, 3.754495266304028, 4.663210279172316, 4.728326417826001, 0.75};
    // A 6 x 5 image split by odd and even columns and rows gives 3 x 2 values a table, as the
    // fifth row has no partner. These four tables are multiples of one another too.
    const std::vector<double> parity0 = {
        4.941416657168678, 6.35832058254498, 7.398934761255298, 1.6268314775686563, 5.855909458419719,
        7.553847610894584};
    const std::vector<double> parity1 = {
        5.085402965126244, 6.543593586019215, 7.614529877596381, 1.6742351826952906, 6.026542870080812,
        7.7739566815978005};
    const std::vector<double> parity2 = {
        4.037011798512885, 5.1945862879672555, 6.044741619649083, 1.3290799632548835, 4.784129170805243,
        6.171301479932831};
    const std::vector<double> parity3 = {
        4.485244044658955, 5.771344840050964, 6.715893513370579, 1.4766486420129998, 5.3153143818251625,
        6.856505403541337};

    auto file = MakeImageFile({Img(5, 4), Img(6, 5)});
    Documents docs;
    ASSERT_EQ(images::MAFNoiseReduceImages2x2(Source(*file, docs), {0}), 1);
    EXPECT_EQ(docs.titles, std::vector<std::string>{"sample_MAF"});
    ASSERT_EQ(docs.Last().GetNumberOfBlocks(), 4);
    // The order of the pointers is the block order expected in the document, so two swapped maps
    // would fail.
    const std::vector<double>* windows[] = {&window0, &window1, &window2, &window3};
    for (int k = 0; k < 4; ++k) {
        ExpectSize(*docs.Last().GetBlock(k), 4, 3);
        ExpectNear(Values(*docs.Last().GetBlock(k)), *windows[k], 1e-9);
    }
    ExpectNear(Values(*file->GetBlock(0)), reduced, 1e-9);
    EXPECT_EQ(History(*file->GetBlock(0)), std::vector<std::string>{"calc MAF Noise Reduced Image"});

    // The split leaves its sources alone.
    ASSERT_EQ(images::MAFSplitImages(Source(*file, docs), {1}), 1);
    const std::vector<double>* parities[] = {&parity0, &parity1, &parity2, &parity3};
    for (int k = 0; k < 4; ++k) {
        ExpectSize(*docs.Last().GetBlock(k), 3, 2);
        ExpectNear(Values(*docs.Last().GetBlock(k)), *parities[k], 1e-9);
    }
    ExpectNear(Values(*file->GetBlock(1)), TestImage(6, 5), 0.0);

    // Image by image: an image below 4 x 4 ends the run with 0 after its
    // history line, and the image before it keeps its new values; so does an
    // image whose document does not open.
    auto small = MakeImageFile({Img(5, 4), Img(3, 8)});
    EXPECT_EQ(images::MAFNoiseReduceImages2x2(Source(*small, docs), {0, 1}), 0);
    ExpectNear(Values(*small->GetBlock(0)), reduced, 1e-9);
    ExpectNear(Values(*small->GetBlock(1)), TestImage(3, 8), 0.0);
    EXPECT_EQ(History(*small->GetBlock(1)), std::vector<std::string>{"calc MAF Noise Reduced Image"});
    EXPECT_EQ(images::MAFSplitImages(Source(*small, docs), {1}), 0);
    docs.refuse = true;
    auto refused = MakeImageFile({Img(5, 4)});
    // The source is rewritten even though the document is refused, so a caller cannot take 0 to
    // mean an unchanged image.
    EXPECT_EQ(images::MAFNoiseReduceImages2x2(Source(*refused, docs), {0}), 0);
    ExpectNear(Values(*refused->GetBlock(0)), reduced, 1e-9);
    // The two documents are those of the successful reduction and split of the first file; the
    // three failing calls leave none behind.
    EXPECT_EQ(docs.files.size(), 2u);
}

}  // namespace
