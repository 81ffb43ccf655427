// Image series rebuilt from the two leading factors of each image and its
// neighbours; references from series_reconstruction() of
// tests/tools/image_ops_reference.py (numpy.linalg.eigh of the sums of
// products).
#include "images/ImageSeriesReconstruction.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

TEST(ImageSeriesReconstruction, TwoFactorsOfEachTripleOfNeighbours)
{
    // Four 4 x 4 inputs, row by row. They share no common shape, so two factors cannot reproduce a
    // triple exactly and the rebuilt values differ visibly from the inputs.
    const std::vector<double> image0 = {
        2.0, 9.5, 6.0, 13.5, 3.75, 11.25, 7.75, 4.25, 5.0, 1.5, 9.0, 5.5, 5.75, 2.25, 9.75, 6.25};
    const std::vector<double> image1 = {
        0.0, 4.75, 4.0, 8.75, 4.875, 9.625, 8.875, 8.125, 9.5, 8.75, 13.5, 12.75, 13.875, 13.125, 17.875, 17.125};
    const std::vector<double> image2 = {
        7.0, 14.25, 10.292893218813452, 17.200961894323342, 6.75, 13.454915028125264, 9.075765385825234,
        4.619935205636967, 4.343145750507619, -0.25, 6.094305849579051, 1.3792818265226519, 0.35769515458673595,
        -4.468041645257966, 1.6541991462912051, -3.273687548277813};
    const std::vector<double> image3 = {
        8.0, 8.120906917604419, 4.5515594903585725, 4.330022510198663, 3.389069137409164, 7.7009865563896795,
        9.030510859951098, 7.711706763029914, 5.16349989857416, 2.166609214345969, 3.8827854127706427,
        5.713277093964153, 8.281561876197475, 7.772340344350588, 6.960211654623501, 3.570936261423536};
    // References for a single pass with two factors. The end images have a neighbour on one side
    // only, yet they are rebuilt too: the first pixel of image0 goes from 2.0 to about 3.08, that
    // of image3 from 8.0 to about 3.44.
    const std::vector<double> rebuilt0 = {
        3.0799386071164996, 9.248348532120545, 6.587767139410048, 12.63474973205745, 4.912886420950785,
        10.88772468608674, 8.077266592721232, 5.2395775541554706, 5.759474168327312, 2.8730213511876665,
        8.719799367267807, 5.790064895456999, 5.825053946448347, 2.856002933038881, 8.623920763827716,
        5.6185940765372955};
    const std::vector<double> rebuilt1 = {
        -0.44178770097064834, 4.8529470774613745, 3.7595527268726965, 9.103961719786298, 4.3992795145794705,
        9.773201737577935, 8.74111983806297, 7.720177735380899, 9.189309795426437, 8.188316268973455,
        13.614626139420835, 12.631338529383264, 13.844296485715313, 12.87709272008198, 18.33566318361158,
        17.38329928615169};
    const std::vector<double> rebuilt2 = {
        8.43762116308929, 14.661090756240032, 10.2050348414317, 16.028348573420246, 6.561130024612729,
        13.322666520813515, 9.693810801125311, 5.336817322160095, 4.307688457958846, -0.5924583092563469,
        5.192311956241666, 1.3782651681941047, 0.9586066699477493, -3.5383280311798764, 1.414107072603195,
        -3.891966657327348};
    const std::vector<double> rebuilt3 = {
        3.4446587586616313, 6.818297632270119, 4.829953339976169, 8.045642423148454, 3.9875349990853817,
        8.120037899629564, 7.072131391408406, 5.440146803827432, 5.27585221446978, 3.251745201244046,
        6.740902757764092, 5.716498544601707, 6.377474013135652, 4.826388463854659, 7.72098323553096,
        5.530056227394977};
    // References for the repeated form with one factor. Passes with a single factor drive the
    // images towards multiples of one shape: the second pixel over the first is about 3.050 in all
    // four settled images, for example 7.6246 / 2.4997 and 10.6616 / 3.4954, while their overall
    // heights stay different.
    const std::vector<double> settled0 = {
        2.499701754617694, 7.624603518844827, 5.473506231529314, 10.499626168199686, 4.4535462624919875,
        9.690028551736807, 7.7192645868972685, 5.580287444604614, 6.066651573882179, 3.8005021682726228,
        8.805884022994066, 6.785648465746865, 7.186813511362183, 5.007998023898907, 9.818253324908643,
        7.452153737698997};
    const std::vector<double> settled1 = {
        3.4953763774138356, 10.661615521805567, 7.653698825458898, 14.681809624770326, 6.227471086451659,
        13.549735216866534, 10.793981737303092, 7.803012850240258, 8.483104259208465, 5.314308187666924,
        12.313420566817527, 9.48849010038541, 10.049446150961284, 7.0027706139481465, 13.729034144155014,
        10.420475997782825};
    const std::vector<double> settled2 = {
        1.978609689370026, 6.034597226234352, 4.3320734059889405, 8.309867994347442, 3.524847889140038,
        7.669270891190084, 6.1096190912475645, 4.416753927809263, 4.801603332582103, 3.0080359031603567,
        6.969473662990913, 5.370681222210344, 5.688263208167662, 3.9638908756865483, 7.770817639743325,
        5.898131081119308};
    const std::vector<double> settled3 = {
        2.0974538722254934, 6.39706223389437, 4.59227718785184, 8.808995981403578, 3.7365660816290496,
        8.129921739640597, 6.476590249004638, 4.68204400206908, 5.090009190252041, 3.1887120470363235,
        7.388091547488677, 5.693268453365577, 6.029925839495796, 4.201979961462329, 8.237567841905829,
        6.2523993193048994};

    // Block k holds image k, and the selection below lists the blocks in the same order. That
    // order decides which images are neighbours.
    auto file = MakeImageFile({{4, 4, image0}, {4, 4, image1}, {4, 4, image2}, {4, 4, image3}});
    Documents docs;
    ASSERT_EQ(images::ReconstructImageSeries(Source(*file, docs), {0, 1, 2, 3}), 1);
    // Comparing the whole list of titles also checks that the call opened exactly one document for
    // the four images.
    EXPECT_EQ(docs.titles, std::vector<std::string>{"sample_x4"});
    // Pointers to the references let the loop pair block k with its expected image without copying
    // the arrays.
    const std::vector<double>* rebuilt[] = {&rebuilt0, &rebuilt1, &rebuilt2, &rebuilt3};
    for (int k = 0; k < 4; ++k)
        ExpectNear(Values(*docs.Last().GetBlock(k)), *rebuilt[k], 1e-8);
    // Block 1 is both rebuilt and used as a neighbour, so writing into the source would show here
    // and would also feed changed values into the second call below.
    EXPECT_EQ(Values(*file->GetBlock(1)), image1) << "the source is only read";

    // Repeated with the first factor alone until the series settles: the
    // same values within the settling tolerance (a mean change of 1e-4 of
    // the largest value per pass).
    ASSERT_EQ(images::ReconstructImageSeriesIterative(1, Source(*file, docs), {0, 1, 2, 3}), 1);
    // The iterative call opened a further document, so Last() now means its result. The largest
    // input is 17.875, so the settling limit is below 1.8e-3 and the tolerance of 2e-3 leaves room
    // for stopping one pass earlier or later.
    const std::vector<double>* settled[] = {&settled0, &settled1, &settled2, &settled3};
    for (int k = 0; k < 4; ++k)
        ExpectNear(Values(*docs.Last().GetBlock(k)), *settled[k], 2e-3);
}

TEST(ImageSeriesReconstruction, FactorsOfARankOneTripleAndRefusals)
{
    // b = 2 a and c = 3 a: a double zero root, no two distinct factors.
    std::vector<double> a = TestImage(4, 4), b, c;
    // The sums of products are then a.a times the rows (1, 2, 3), (2, 4, 6), (3, 6, 9). Their
    // eigenvalues are 14 a.a, 0 and 0, so a leading factor exists but the second one has no
    // direction of its own.
    for (double v : a) {
        b.push_back(2.0 * v);
        c.push_back(3.0 * v);
    }
    // The factors hold three numbers each, one per image of the triple; 16 below is the number of
    // pixels in a 4 x 4 image.
    std::array<double, 3> first{}, second{};
    EXPECT_FALSE(images::LeadingTripleFactors(a.data(), b.data(), c.data(), 16, first, second));
    // Then the result blocks keep their copies.
    auto file = MakeImageFile({{4, 4, a}, {4, 4, b}, {4, 4, c}});
    Documents docs;
    // Failing factors do not fail the series: the call still returns 1 and opens its document, and
    // the middle block equals b to the last bit because nothing was computed for it.
    ASSERT_EQ(images::ReconstructImageSeries(Source(*file, docs), {0, 1, 2}), 1);
    EXPECT_EQ(Values(*docs.Last().GetBlock(1)), b);

    // Fewer than three images: a document of empty blocks; the iterative
    // form needs four.
    ASSERT_EQ(images::ReconstructImageSeries(Source(*file, docs), {0, 1}), 1);
    EXPECT_EQ(docs.Last().GetNumberOfBlocks(), 2);
    EXPECT_TRUE(Values(*docs.Last().GetBlock(0)).empty());
    EXPECT_EQ(images::ReconstructImageSeriesIterative(1, Source(*file, docs), {0, 1, 2}), 0);
    // A middle image below 4 x 4 fails.
    auto small = MakeImageFile({Img(4, 4), Img(3, 3), Img(4, 4)});
    // The images around the small one are large enough by themselves, so one unsuitable block is
    // enough to refuse the whole series.
    EXPECT_EQ(images::ReconstructImageSeries(Source(*small, docs), {0, 1, 2}), 0);
}

}  // namespace
