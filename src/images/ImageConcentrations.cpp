/*
 * Builds new result files from sets of images of one grid: values as percentages of each pixel's
 * total, or peak images with their background removed. The peak and background routes pair the
 * images into elements by region name, copy each peak image and turn it into rates per dwell time;
 * the percentage routes sum the source images and rescale copies of them. Calculated values are
 * written to the copies, not to the source images. Each route ends in DeliverResult, and a failure
 * before it returns false with nothing delivered.
 */
#include "images/ImageConcentrations.h"

#include "platform/StringUtil.h"
#include "processing/BlockPropagation.h"
#include "processing/Processing.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace images {

namespace {

// The message pointer is optional, so callers report through here without testing it. An empty
// text clears what an earlier call left.
void Tell(std::string* message, const std::string& text)
{
    if (message != nullptr)
        *message = text;
}

// Variable 0 of a block holding exactly `n` values, or null.
double* Values(CVamasBlock& block, long long n)
{
    int count = 0;
    double* values = nullptr;
    // The length test lets callers loop to n without checking again; an array of another length
    // counts as a failure.
    if (!block.GetOrdinateArray(0, count, values) || values == nullptr || count != n)
        return nullptr;
    return values;
}

// Reuses the checks of the writable overload; the cast stays inside, since the result is const
// again.
const double* Values(const CVamasBlock& block, long long n)
{
    return Values(const_cast<CVamasBlock&>(block), n);
}

// Attenuation length for an energy, in nanometres as the overlayer label has it; an energy of 1000
// gives about 3.07. It is 0 at energy 0, and callers divide by it, so they must pass positive
// energies.
double Lambda(double energy)
{
    return 0.016 * std::pow(energy, 0.7608);
}

// Falls back to 1 when the time is unavailable, zero or negative, so that a division by it leaves
// the counts unchanged.
double Dwell(const CVamasBlock& block)
{
    double t = 1.0;
    if (!block.GetTotalDwellTime(t) || t < kTiny)
        t = 1.0;
    return t;
}

// The numbers are block indices in the source file, not positions in the caller's list; -1 means
// that no such image was found.
struct Element {
    std::string key;
    int peak = -1;
    int background = -1;
    int second = -1;
};

// Pairs the images into elements by their single region; false, with the
// message where one is due, when the pairing fails.
bool BuildElements(const CVamasFile& file, const std::vector<int>& blocks, long long n, int backgrounds,
                   std::vector<Element>& elements, std::string* message)
{
    for (int index : blocks) {
        const CVamasBlock& block = *file.GetBlock(index);
        if (Values(block, n) == nullptr)
            return false;
        // Used without a test because PairImages has already made sure that each image has exactly
        // one region.
        const CQuantRegion& region = *block.GetRegion(0);
        std::string key;
        // Case and spaces do not count in a match: "O 1s" and "o1s" both give the key "o1s".
        for (char c : qx::ToLower(qx::Trim(region.GetName())))
            if (c != ' ')
                key += c;
        const bool background = qx::Trim(qx::ToLower(region.GetTag())) == "bg";
        auto it = std::find_if(elements.begin(), elements.end(), [&](const Element& e) { return e.key == key; });
        if (it == elements.end()) {
            // A background may come before its peak in the list, so either kind can open an
            // element. One that never receives a peak still passes here and is refused by the
            // callers.
            Element e;
            e.key = key;
            (background ? e.background : e.peak) = index;
            elements.push_back(e);
            continue;
        }
        if (!background) {
            if (it->peak >= 0) {
                Tell(message, "Error: Too many peak regions per element.");
                return false;
            }
            it->peak = index;
        } else if (it->background < 0) {
            // The first background in list order takes this place, and it is the one used alone
            // when there is no interpolation.
            it->background = index;
        } else if (backgrounds > 1 && it->second < 0) {
            // A second background is accepted only when the caller allows two; otherwise it ends
            // in the error below, as a third does.
            it->second = index;
        } else {
            Tell(message, "Error: Too many background regions per element.");
            return false;
        }
    }
    return true;
}

// The checked image set paired into elements; `n` receives the pixel count.
// With `limit`, a larger grid fails silently before the pairing.
bool PairImages(const CImageSource& source, const std::vector<int>& blocks, int backgrounds, long long& n,
                std::vector<Element>& elements, std::string* message, long long limit = 0)
{
    Tell(message, {});
    if (source.file == nullptr || source.documents == nullptr || blocks.size() < 2)
        return false;
    const CVamasFile& file = *source.file;
    const int mode = file.GetExperiment().GetExperimentMode();
    // Image by image: present, of an image file, of the first's grid and
    // with one region; then the grid's size.
    int w = 0;
    int h = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const CVamasBlock* block = file.GetBlock(blocks[i]);
        int bw = 0;
        int bh = 0;
        if (block == nullptr || (mode != kModeMAP && mode != kModeMAPSV) || !block->GetImageDimensions(bw, bh) ||
            (i > 0 && (bw != w || bh != h)))
            return false;
        // Taken from the first image and then merely repeated, since a later image with another
        // size has already failed.
        w = bw;
        h = bh;
        if (block->GetNumberOfRegions() != 1) {
            Tell(message, "Error: Please define one region on image in " + block->GetBlockIdentifier());
            return false;
        }
    }
    if (w <= 1 || h <= 1)
        return false;
    // Widened before the multiplication, so that a large grid does not overflow an int.
    n = static_cast<long long>(w) * h;
    // A limit of 0 means none. Testing it here comes before any pixel array is fetched.
    if (limit > 0 && n > limit)
        return false;
    return BuildElements(file, blocks, n, backgrounds, elements, message);
}

// The copy of the element's peak image as result block i, with its regions.
CVamasBlock* CopyPeak(const CVamasFile& source, CVamasFile& result, int i, int peak)
{
    CVamasBlock* from = const_cast<CVamasFile&>(source).GetBlock(peak);
    CVamasBlock* block = result.GetBlock(i);
    if (from == nullptr || block == nullptr)
        return nullptr;
    block->CopyFrom(*from, source.GetExperiment(), i, 0, 0, 0);
    // The callers read the sensitivity factor from region 0 of the copy, so the regions have to
    // come along.
    PropagateFrom(*block, from, {.regions = true});
    return block;
}

// Background-subtracted rates of one element into `out` (N values); false
// when an array is short. `rsf` 1 when not dividing.
bool ElementRates(const CVamasFile& file, const Element& e, const CVamasBlock& peak_copy, long long n, bool linear,
                  double rsf, std::vector<double>& out)
{
    const double* p = Values(peak_copy, n);
    if (p == nullptr)
        return false;
    // Read from the copy, so the callers must leave its scans and collection time alone until this
    // method has returned.
    const double tp = Dwell(peak_copy);
    const double* b = nullptr;
    const double* b2 = nullptr;
    double tb = 1.0;
    double tb2 = 1.0;
    // An element without a background passes -1 here and relies on GetBlock giving null for it. A
    // background whose array cannot be had counts as absent; only one of the wrong length is an
    // error.
    if (const CVamasBlock* bg = file.GetBlock(e.background)) {
        int count = 0;
        if (bg->GetOrdinateArray(0, count, b) && b != nullptr && count != n)
            return false;
        tb = Dwell(*bg);
    }
    // The second background is looked up only for the linear variant, so b2 stays null otherwise
    // and interpolation is off.
    if (const CVamasBlock* bg = linear ? file.GetBlock(e.second) : nullptr) {
        int count = 0;
        if (bg->GetOrdinateArray(0, count, b2) && b2 != nullptr && count != n)
            return false;
        tb2 = Dwell(*bg);
    }
    // These energies matter only when both backgrounds have arrays, so what the calls do for an
    // index of -1 has no effect on the result.
    double ep = 0.0;
    double e1 = 0.0;
    double e2 = 0.0;
    file.GetBlockLabelVariableValue(e.peak, &ep);
    file.GetBlockLabelVariableValue(e.background, &e1);
    file.GetBlockLabelVariableValue(e.second, &e2);
    // Equal energies would make the divisor below zero; the first background is then subtracted as
    // it stands.
    const bool interpolate = b != nullptr && b2 != nullptr && std::fabs(e1 - e2) > kTiny;
    out.assign(static_cast<std::size_t>(n), 0.0);
    for (long long k = 0; k < n; ++k) {
        double v = 0.0;
        if (b == nullptr) {
            v = p[k] > 0.0 ? p[k] / tp / rsf : 0.0;
        } else {
            // A straight line through both background rates, taken at the peak's energy. With ep =
            // 95, e1 = 110 at rate 20 and e2 = 90 at rate 10 it gives (5 * 20 + 15 * 10) / 20 =
            // 12.5.
            const double bp = interpolate ? ((ep - e2) * b[k] / tb + (e1 - ep) * b2[k] / tb2) / (e1 - e2) : b[k] / tb;
            const double x = p[k] / tp - bp;
            // A pixel where the background reaches or exceeds the peak becomes 0 and not a
            // negative rate.
            v = x > 0.0 ? x / rsf : 0.0;
        }
        out[static_cast<std::size_t>(k)] = v;
    }
    return true;
}

// Shared by both public variants. The result holds one block per element in order of first
// appearance, and after them a block with the sum of their rates.
bool PeakMinusBackground(const CImageSource& source, const std::vector<int>& blocks, bool divide_by_rsf, bool linear,
                         std::string* message)
{
    long long n = 0;
    std::vector<Element> elements;
    if (!PairImages(source, blocks, linear ? 2 : 1, n, elements, message))
        return false;
    const int k = static_cast<int>(elements.size());
    auto result = NewResultFile(*source.file, k + 1);
    // The total starts as a copy of the first element's peak, so that one must exist before the
    // loop checks the others.
    if (!result || elements[0].peak < 0)
        return false;
    CVamasBlock& total = *result->GetBlock(k);
    total.CopyFrom(*source.file->GetBlock(elements[0].peak), source.file->GetExperiment(), k, 0, 0, 0);
    double* sum = Values(total, n);
    if (sum == nullptr)
        return false;
    // The copy brought the peak's counts with it, and they must not enter the sum.
    std::fill(sum, sum + n, 0.0);
    total.SetBlockIdentifier("Total Image");
    total.SetNumberOfScans(1);
    total.SetSignalCollectionTime(1.0);
    std::vector<double> rates;
    for (int i = 0; i < k; ++i) {
        const Element& e = elements[static_cast<std::size_t>(i)];
        CVamasBlock* block = e.peak >= 0 ? CopyPeak(*source.file, *result, i, e.peak) : nullptr;
        if (block == nullptr)
            return false;
        // A factor of 1 when not dividing also passes the test below, so each element is then
        // subtracted and summed.
        const double rsf = divide_by_rsf ? block->GetRegion(0)->GetRSF() : 1.0;
        // Without a sensitivity factor the raw peak counts stay and add
        // nothing to the total.
        if (std::fabs(rsf) > kTiny) {
            if (!ElementRates(*source.file, e, *block, n, linear, rsf, rates))
                return false;
            double* out = Values(*block, n);
            sum = Values(total, n);
            if (out == nullptr || sum == nullptr)
                return false;
            for (long long p = 0; p < n; ++p) {
                out[p] = rates[static_cast<std::size_t>(p)];
                sum[p] += out[p];
            }
        }
        // Set only after ElementRates has used the copy's own dwell time.
        block->SetNumberOfScans(1);
        block->SetSignalCollectionTime(1.0);
    }
    return DeliverResult(source, std::move(result), linear ? "_Peak_Minus_Weight_Bg" : "_Peak_Minus_Bg");
}

}  // namespace

namespace {

// Copies of the images (variable 0) with each value as its percentage of the
// pixel's sum of positive values, 0 where not positive; null on failure.
std::unique_ptr<CVamasFile> PercentageCopies(const CImageSource& source, const std::vector<int>& blocks,
                                             long long& n, std::vector<double*>& images)
{
    int w = 0;
    int h = 0;
    if (source.file == nullptr || !SameGridImages(*source.file, blocks, w, h))
        return nullptr;
    n = static_cast<long long>(w) * h;
    if (n > kMaxPixels)
        return nullptr;
    // Summed from the source images before any copy is rescaled, so each percentage refers to the
    // same unchanged total.
    std::vector<double> sum(static_cast<std::size_t>(n), 0.0);
    for (int index : blocks) {
        const double* v = Values(*source.file->GetBlock(index), n);
        if (v == nullptr)
            return nullptr;
        for (long long k = 0; k < n; ++k)
            if (v[k] > 0.0)
                sum[static_cast<std::size_t>(k)] += v[k];
    }
    auto result = CopyImagesToResult(source, blocks);
    if (!result)
        return nullptr;
    images.clear();
    for (int i = 0; i < result->GetNumberOfBlocks(); ++i) {
        double* v = Values(*result->GetBlock(i), n);
        if (v == nullptr)
            return nullptr;
        for (long long k = 0; k < n; ++k) {
            const double s = sum[static_cast<std::size_t>(k)];
            // Values of 30, 10 and -10 at one pixel have the sum 40 and become 75, 25 and 0.
            v[k] = (s > kTiny && v[k] > 0.0) ? 100.0 * v[k] / s : 0.0;
        }
        // The pointers lead into the blocks of the result, so they are good only while it lives.
        // Their order is that of the result's blocks.
        images.push_back(v);
    }
    return result;
}

}  // namespace

bool PercentageImages(const CImageSource& source, const std::vector<int>& blocks)
{
    long long n = 0;
    std::vector<double*> images;
    auto result = PercentageCopies(source, blocks, n, images);
    if (!result)
        return false;
    for (int i = 0; i < result->GetNumberOfBlocks(); ++i) {
        CVamasBlock& block = *result->GetBlock(i);
        block.SetBlockIdentifier(block.GetBlockIdentifier() + " %At Conc");
    }
    return DeliverResult(source, std::move(result), "_AtomicConc");
}

bool OverlayerCorrectedPercentageImages(const CImageSource& source, const std::vector<int>& blocks,
                                        std::string* message)
{
    Tell(message, {});
    if (source.file == nullptr)
        return false;
    int overlayer = -1;
    double theta = 0.0;
    std::vector<double> energies;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const CVamasBlock* block = source.file->GetBlock(blocks[i]);
        if (block == nullptr)
            return false;
        const std::string& id = block->GetBlockIdentifier();
        // The first identifier containing "overlayer", in lower case, marks the layer; later
        // matches are treated as ordinary images.
        if (overlayer < 0 && id.find("overlayer") != std::string::npos) {
            overlayer = static_cast<int>(i);
            // An identifier with "theta = 45" sets 45 degrees. Without the text the angle stays 0
            // and its cosine is 1.
            const std::size_t at = id.find("theta =");
            if (at != std::string::npos)
                CProcessing::ScanText(std::string_view(id).substr(at), "theta = %lg", {&theta});
        }
        double e = 0.0;
        source.file->GetBlockLabelVariableValue(blocks[i], &e);
        energies.push_back(e);
    }
    long long n = 0;
    std::vector<double*> images;
    auto result = PercentageCopies(source, blocks, n, images);
    if (!result || overlayer < 0)
        return false;
    // Written as a negation so that a NaN is refused too. The test comes after the copies, so an
    // unusable image set or a missing overlayer fails first and without a message.
    for (double e : energies)
        if (!(e > 0.0)) {
            Tell(message, "Overlayer correction needs a positive energy (label value) for every image.");
            return false;
        }
    for (int i = 0; i < result->GetNumberOfBlocks(); ++i) {
        CVamasBlock& block = *result->GetBlock(i);
        // Only the overlayer image changes its meaning, from a percentage to a depth, and its new
        // name says so.
        block.SetBlockIdentifier(i == overlayer ? std::string("Overlayer depth (nm)")
                                                : block.GetBlockIdentifier() + " %At Conc (Corrected)");
    }
    const double c = std::cos(theta * 4.0 * std::atan(1.0) / 180.0);
    const double lo = Lambda(energies[static_cast<std::size_t>(overlayer)]);
    double* depth = images[static_cast<std::size_t>(overlayer)];
    // Replaces the overlayer's percentages by depths in place; from here on this array must not be
    // summed or rescaled with the others.
    for (long long k = 0; k < n; ++k) {
        const double share = 1.0 - depth[k] / 100.0;
        // Depth is limited to three attenuation lengths, which also avoids the logarithm of 0
        // where the overlayer has 100 percent. At 50 percent and angle 0 the share is 0.5 and the
        // depth 0.693 * lo.
        depth[k] = std::exp(-3.0 / c) > share ? 3.0 * lo : -lo * c * std::log(share);
    }
    std::vector<double> sum2(static_cast<std::size_t>(n), 0.0);
    for (std::size_t j = 0; j < images.size(); ++j) {
        if (static_cast<int>(j) == overlayer)
            continue;
        const double lj = Lambda(energies[j]);
        for (long long k = 0; k < n; ++k) {
            // Undoes the loss of signal on the way through the layer. A depth of 0.693 * lo with
            // lj = lo and c = 1 doubles the value; a shorter lj raises it more.
            images[j][k] *= std::exp(depth[k] / (lj * c));
            sum2[static_cast<std::size_t>(k)] += images[j][k];
        }
    }
    // A second pass, because sum2 is complete only after the last image. The overlayer is left
    // out, so the others add up to 100 among themselves: 30 and 20 beside an overlayer of 50, both
    // doubled, end as 60 and 40.
    for (std::size_t j = 0; j < images.size(); ++j) {
        if (static_cast<int>(j) == overlayer)
            continue;
        for (long long k = 0; k < n; ++k) {
            const double s = sum2[static_cast<std::size_t>(k)];
            images[j][k] = (s > kTiny && images[j][k] > 0.0) ? 100.0 * images[j][k] / s : 0.0;
        }
    }
    return DeliverResult(source, std::move(result), "_AtomicConc");
}

// Allows one background per element and subtracts its rate as it stands.
bool PeakMinusBackgroundImages(const CImageSource& source, const std::vector<int>& blocks, bool divide_by_rsf,
                               std::string* message)
{
    return PeakMinusBackground(source, blocks, divide_by_rsf, false, message);
}

// Allows two backgrounds per element and interpolates between them at the peak's energy; with one,
// the result is the same as for the plain variant.
bool PeakMinusLinearBackgroundImages(const CImageSource& source, const std::vector<int>& blocks, bool divide_by_rsf,
                                     std::string* message)
{
    return PeakMinusBackground(source, blocks, divide_by_rsf, true, message);
}

// The parameter depends on the mode: in mode 1 it is the smallest pixel total that is still
// quantified, otherwise the fraction of an image's bright level below which its pixels are
// dropped. The first loop stores rates and adds up the totals, the second turns them into
// percentages.
bool QuantifyImagesAtomicConc(const CImageSource& source, const std::vector<int>& blocks, int mode, double parameter,
                              std::string* message)
{
    long long n = 0;
    std::vector<Element> elements;
    if (!PairImages(source, blocks, 1, n, elements, message, kMaxPixels))
        return false;
    const int k = static_cast<int>(elements.size());
    auto result = NewResultFile(*source.file, k);
    if (!result)
        return false;
    std::vector<double> sum(static_cast<std::size_t>(n), 0.0);
    std::vector<double> rates;
    for (int i = 0; i < k; ++i) {
        const Element& e = elements[static_cast<std::size_t>(i)];
        CVamasBlock* block = e.peak >= 0 ? CopyPeak(*source.file, *result, i, e.peak) : nullptr;
        if (block == nullptr)
            return false;
        const std::string id = block->GetBlockIdentifier();
        block->SetBlockIdentifier(id + " %At Conc");
        // Without a sensitivity factor the raw peak counts stay, are not
        // thresholded and add nothing to the totals.
        const double rsf = block->GetRegion(0)->GetRSF();
        if (!(std::fabs(rsf) > kTiny))
            continue;
        if (!ElementRates(*source.file, e, *block, n, false, rsf, rates))
            return false;
        // The 25 largest rates, kept in ascending order with the smallest at index 0. It starts
        // with zeros, so rates of 0 or less never enter.
        std::array<double, 25> brightest{};
        for (double v : rates) {
            if (!(v > brightest[0]))
                continue;
            // The new value replaces the smallest and moves up to its place. Shown with three
            // slots, 3 entering 0, 2, 5 gives 3, 2, 5 and then 2, 3, 5.
            brightest[0] = v;
            for (std::size_t j = 0; j + 1 < brightest.size() && brightest[j] > brightest[j + 1]; ++j)
                std::swap(brightest[j], brightest[j + 1]);
        }
        double mean = 0.0;
        int positive = 0;
        // Only filled slots count, so an image with fewer than 25 positive pixels does not get too
        // low a mean.
        for (double v : brightest)
            if (v > 0.0)
                mean += v, ++positive;
        mean = positive > 0 ? mean / positive : 0.0;
        // A parameter of 0.1 and a mean of 200 drop the rates below 20.
        const double threshold = parameter * mean;
        double* out = Values(*block, n);
        if (out == nullptr)
            return false;
        for (long long p = 0; p < n; ++p) {
            const double v = rates[static_cast<std::size_t>(p)];
            out[p] = v;
            if (mode == 1) {
                if (v > 0.0)
                    sum[static_cast<std::size_t>(p)] += v;
            } else if (v >= threshold) {
                sum[static_cast<std::size_t>(p)] += v;
            } else {
                // Marks a dropped pixel for the second loop, which turns negative values into 0. A
                // plain 0 would not differ from a rate of 0.
                out[p] = -1.0;
            }
        }
    }
    // Runs separately because a pixel's total is known only when the last element has been added.
    for (int i = 0; i < k; ++i) {
        CVamasBlock& block = *result->GetBlock(i);
        block.SetNumberOfScans(1);
        block.SetSignalCollectionTime(1.0);
        double* out = Values(block, n);
        if (out == nullptr)
            return false;
        for (long long p = 0; p < n; ++p) {
            const double s = sum[static_cast<std::size_t>(p)];
            const double v = out[p];
            // A rate of 20 in a total of 50 becomes 40 percent. The test against kTiny still
            // guards the division when the parameter is 0 or negative.
            if (mode == 1)
                out[p] = (s >= parameter && s > kTiny) ? 100.0 * v / s : 0.0;
            else
                out[p] = (s > kTiny && v >= 0.0) ? 100.0 * v / s : 0.0;
        }
    }
    return DeliverResult(source, std::move(result), "_AtomicConc");
}

}  // namespace images
