/*
 * Makes images of quantities taken from a peak model evaluated at each pixel, such as component
 * areas, region values or Fermi edge parameters. Begin or BeginFalseColour must come first: they
 * fix the image count and size and zero a shared table, m_values, that holds one image after
 * another. ProcessRow then walks the pixels of one line block through its active variable,
 * computes or copies in the model there and writes one table entry per image. BuildFile finally
 * copies the table into a new file with one block per image. The line blocks are worked on in
 * place, so their regions, components and fit results can change during a run.
 */
#include "images/PeakModelImages.h"

#include "fit/Component.h"
#include "fit/blocks/BlockFit.h"
#include "platform/StringUtil.h"
#include "processing/BlockPropagation.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>

namespace images {

namespace {

// Sensitivity factors and corrections at or below this are not divided by, which avoids division
// by zero.
constexpr double kPeakModelSmall = 1e-100;
constexpr int kPeakModelFermiIterations = 200;

enum : int {
    kPeakBgStepUp = 36,
    kPeakBgStepDown = 37,
    kPeakBgFermi = 43,
    kPeakBgBValue = 51,
    kPeakBgBAValue = 52,
    kPeakBgCValue = 53,
    kPeakBgDValue = 54,
    kPeakBgU2Tougaard = 57,
    kPeakBgU3Tougaard = 68,
    kPeakBgU3ATougaard = 69,
    kPeakBgEdgeDown = 72,
    kPeakBgEdgeUp = 73,
    kPeakBgL3Tougaard = 77,
};

bool PeakModelIsValueType(int type)
{
    return type == kPeakBgBValue || type == kPeakBgBAValue || type == kPeakBgCValue || type == kPeakBgDValue;
}

bool PeakModelIsTougaardType(int type)
{
    return type == kPeakBgU2Tougaard || type == kPeakBgU3Tougaard || type == kPeakBgU3ATougaard ||
           type == kPeakBgL3Tougaard;
}

// A position as binding energy for XPS and UPS, as it stands otherwise.
double PeakModelBindingPosition(double position, const CVamasBlock& reference)
{
    // The source energy comes from the reference and not from the pixel's own block, so all pixels
    // share one scale. With 1486.6 as source energy, position 1201.6 becomes 285.0.
    const int technique = reference.GetTechnique();
    if (technique != kTechniqueXPS && technique != kTechniqueUPS)
        return position;
    double energy = 0.0;
    reference.GetSourceEnergy(energy);
    return energy - position;
}

// Depth from a height: tag "depth d0 a b"; 0 when the tag does not read.
double PeakModelDepth(const CQuantRegion& region)
{
    double d0 = 0.0, a = 0.0, b = 0.0;
    if (qx::Scan(region.GetTag().c_str(), "depth %lg %lg %lg ", &d0, &a, &b) != 3 || d0 <= 1e-200)
        return 0.0;
    // The height is capped at d0 * (1 - exp(-3)), about 0.95 d0, because the logarithm below grows
    // without bound as the height nears d0. The greatest depth is therefore 3a + b when a is
    // positive.
    const double limit = d0 * (1.0 - std::exp(-3.0));
    const double h = std::min(region.GetMaxHeight(), limit);
    const double u = h / d0;
    if (u >= 1.0)
        return 0.0;
    // With d0 = 1000, a = 3, b = 0 and a height of 500, u is 0.5 and the depth is 3 * ln 2, about
    // 2.08. Negative results become 0.
    const double depth = a * std::log(1.0 / (1.0 - u)) + b;
    return depth < 0.0 ? 0.0 : depth;
}

// Overlayer value of a "texp E L x theta" or "rexp E x theta" tag; false
// when the formula does not apply.
bool PeakModelOverlayer(const CQuantRegion& region, double& value)
{
    double e = 0.0, l = 0.0, x = 0.0, theta = 0.0;
    const char* tag = region.GetTag().c_str();
    // The longer "texp" form is tried first. The "rexp" form has no l, so l is 1 and, further
    // down, the rate area is replaced by 1, which leaves a pure ratio.
    bool texp = true;
    if (qx::Scan(tag, "texp %lg %lg %lg %lg", &e, &l, &x, &theta) != 4) {
        texp = false;
        l = 1.0;
        if (qx::Scan(tag, "rexp %lg %lg %lg", &e, &x, &theta) != 3)
            return false;
    }
    if (l <= 1e-200)
        return false;
    double b = 0.0, c_unused = 0.0, d = 0.0, t0 = 0.0;
    region.GetCrossSection(b, c_unused, d, t0);
    const double c = std::cos(theta * std::numbers::pi / 180.0);
    // Both values end up as divisors, the cosine through w, so a cross section b that reaches e or
    // an angle near 90 degrees makes the formula inapplicable.
    if (e - b <= 1e-200 || std::fabs(c) <= 1e-200)
        return false;
    const double s = texp ? region.GetRateArea() : 1.0;
    // For "rexp 2 10 0" with b = 1: w = 10, a1 = 1 - exp(-3) = 0.950, a2 = 1 - exp(-4) = 0.982,
    // and the value is 20 * 0.950 / 0.982, about 19.36.
    const double w = b * x * c / (e - b);
    const double a1 = 1.0 - std::exp(-3.0 * x / w);
    const double a2 = 1.0 - std::exp(-(3.0 * x * c + w) / (w * c));
    const double numerator = (w + x * c) * s * a1;
    const double denominator = a2 * l;
    // Written as a negated comparison so that a NaN, for example from x = 0 where w is 0 too, is
    // rejected along with small denominators.
    if (!(denominator > 1e-200))
        return false;
    value = numerator / denominator;
    return std::isfinite(value);
}

double PeakModelLeftLimit(const CQuantRegion& region)
{
    double left = 0.0, right = 0.0;
    region.GetMarkers(left, right);
    return left;
}

double PeakModelRightLimit(const CQuantRegion& region)
{
    double left = 0.0, right = 0.0;
    region.GetMarkers(left, right);
    return right;
}

}  // namespace

// The last variable is not a pixel when it is the abscissa variable or, in a block without one,
// the transmission variable. With 65 variables and the abscissa at index 64 the row has 64 pixels.
// Such a variable at any other index is still counted.
int PixelsPerRow(const CVamasBlock& block)
{
    const int variables = block.GetNumberOfCorrespondingVariables();
    const bool last_is_abscissa = block.HasAbscissaVariable() ? block.GetAbscissaVariableIndex() == variables - 1
                                                              : block.GetTransmissionVariableIndex() == variables - 1;
    return last_is_abscissa ? variables - 1 : variables;
}

// Picks the number a region contributes to its image from the background type first and the tag
// second, so the same tag can mean different things for different types. An unknown tag falls back
// to the area divided by the sensitivity factor. Raw areas are returned without that division.
double RegionImageValue(const CQuantRegion& region, const CVamasBlock& reference)
{
    const double s = region.GetRSF() > kPeakModelSmall ? region.GetRSF() : 1.0;
    const std::string& tag = region.GetTag();
    const int type = region.GetBackgroundType();
    const double area = region.GetArea() / s;
    // Value types return from this branch in every case, so tags such as "position" or "fwhm" have
    // no effect on them and give the area.
    if (PeakModelIsValueType(type)) {
        if (tag == "height")
            return region.GetMaxHeight() / s;
        if (tag == "raw area")
            return region.GetRawArea();
        if (tag == "raw area cpsev")
            return region.GetRateArea();
        if (qx::Contains(tag, "depth"))
            return PeakModelDepth(region);
        return area;
    }
    // These tags are specific to the Tougaard types. Any other tag goes on to the common tests
    // below, and an overlayer formula that does not apply gives the area.
    if (PeakModelIsTougaardType(type)) {
        if (qx::Contains(tag, "texp") || qx::Contains(tag, "rexp")) {
            double value = 0.0;
            return PeakModelOverlayer(region, value) ? value : area;
        }
        if (tag == "b1" || tag == "cross_section_b") {
            double b = 0.0, c = 0.0, d = 0.0, t0 = 0.0;
            region.GetCrossSection(b, c, d, t0);
            return b;
        }
    }
    if (tag == "height")
        return region.GetMaxHeight() / s;
    if (tag == "area")
        return region.GetRateArea() / s;
    if (tag == "raw area")
        return region.GetRawArea();
    if (tag == "raw area cpsev")
        return region.GetRateArea();
    if (tag == "position" || tag == "binding")
        return PeakModelBindingPosition(region.GetPosition(), reference);
    if (tag == "fwhm")
        return region.GetFwhm();
    // The Tougaard types stop here: the tags tested further down, such as "centroid" or "kappa",
    // give them the plain area. Moving a test across this line changes which types honour it.
    if (PeakModelIsTougaardType(type))
        return area;
    if (tag == "peak to peak")
        return region.GetPeakToPeakHeight() / s;
    if (tag == "centroid")
        return region.GetCentroid();
    if (tag == "left edge")
        return region.GetPosition() - PeakModelLeftLimit(region);
    if (tag == "right edge")
        return region.GetPosition() + PeakModelRightLimit(region);
    // The value is the fifth background parameter; with fewer than five, or none to be had, the
    // pixel is 0.
    if (tag == "kappa") {
        std::vector<double> parameters;
        return region.GetBackgroundParameters(parameters) && parameters.size() > 4 ? parameters[4] : 0.0;
    }
    return area;
}

// Position and width are returned as they are, positions converted with the reference's source
// energy. Every other tag gives the corrected area, and a missing component gives 0.
double ComponentImageValue(const CVamasBlock& block, int index, const CVamasBlock& reference)
{
    const CComponent* component = block.GetComponent(index);
    if (component == nullptr)
        return 0.0;
    const std::string& tag = component->GetTag();
    if (tag == "position" || tag == "binding")
        return PeakModelBindingPosition(component->GetPosition(), reference);
    if (tag == "fwhm")
        return component->GetFwhm();
    // The two divisions are independent: an area of 1200 with correction 2 and sensitivity factor
    // 3 gives 200, and a factor that is not positive is left out.
    double value = component->GetArea();
    if (component->GetCorrection() > kPeakModelSmall)
        value /= component->GetCorrection();
    if (component->GetRsf() > kPeakModelSmall)
        value /= component->GetRsf();
    return value;
}

// Statistic type 1 is shown as its square root, so 6.25 becomes 2.5. Other types are returned as
// stored, negative values included.
double FitFigureOfMerit(const CVamasBlock& block)
{
    const double statistic = block.GetFitChiSquare();
    if (block.GetFitStatisticType() != 1)
        return statistic;
    // A block never fitted holds a negative statistic: no root of it.
    return statistic > 0.0 ? std::sqrt(statistic) : 0.0;
}

// Takes m_pixels and m_images as already set and zeroes the whole table, so a pixel that is never
// processed reads 0. The limit on m_images is tested by division because the product itself could
// overflow.
bool CPeakModelImages::AllocateValues()
{
    // Each image is a block, whose values are counted in an int; the table's
    // size comes from the file's counts, so a table that cannot be had makes
    // nothing rather than ending the program.
    if (m_pixels <= 0 || m_images <= 0 || m_pixels > std::numeric_limits<int>::max() ||
        m_images > static_cast<long long>(m_values.max_size()) / m_pixels)
        return false;
    try {
        m_values.assign(static_cast<std::size_t>(m_pixels * m_images), 0.0);
    } catch (const std::bad_alloc&) {
        m_values.clear();
        return false;
    }
    return true;
}

// Keeps pointers to the reference and the file, which must therefore outlive the run, but copies
// the line list. The width is taken from the reference alone. False means there is nothing to
// compute or no room for it.
bool CPeakModelImages::Begin(CVamasBlock& reference, CVamasFile& file, const std::vector<int>& lines, int mode)
{
    m_reference = &reference;
    m_file = &file;
    m_spectra = nullptr;
    m_lines = lines;
    m_mode = mode;
    m_per_row = PixelsPerRow(reference);
    m_pixels = static_cast<long long>(m_lines.size()) * std::max(m_per_row, 0);
    switch (mode) {
    // Components need one more image for the figure of merit, and a Fermi edge needs three per
    // region. Any other mode leaves zero images, which AllocateValues refuses.
    case kPeakModelComponents: m_images = reference.GetNumberOfComponents() + 1; break;
    case kPeakModelRegions: m_images = reference.GetNumberOfRegions(); break;
    case kPeakModelFermiEdge: m_images = 3 * reference.GetNumberOfRegions(); break;
    default: m_images = 0; break;
    }
    return AllocateValues();
}

// Prepares a run where the models are already fitted, one per class, in the blocks of spectra.
// Every check comes before the labels are copied and the table is allocated. Some failures return
// false with an empty message, so the caller must test the result and not the text.
bool CPeakModelImages::BeginFalseColour(CVamasBlock& reference, CVamasFile& file, const std::vector<int>& lines,
                                        CVamasFile& spectra, const CFalseColourClasses& classes, std::string& message)
{
    message.clear();
    m_reference = &reference;
    m_file = &file;
    m_spectra = &spectra;
    m_class_width = classes.width;
    m_class_labels.clear();
    m_lines = lines;
    m_mode = kPeakModelFalseColour;
    if (m_lines.empty())
        return false;
    const CVamasBlock* first = file.GetBlock(m_lines.front());
    if (first == nullptr)
        return false;
    // The width comes from the first line here, not from the reference, and the other lines must
    // agree with it.
    m_per_row = PixelsPerRow(*first);
    for (std::size_t m = 1; m < m_lines.size(); ++m) {
        const CVamasBlock* line = file.GetBlock(m_lines[m]);
        if (line == nullptr)
            return false;
        if (PixelsPerRow(*line) != m_per_row) {
            message = "Inconsistent image sizes found in Active Tile.";
            return false;
        }
    }
    if (classes.height != Rows() || classes.width != m_per_row) {
        message = "False colour template image is inconsistent with image sizes found in Active Tile.";
        return false;
    }
    const long long cells = static_cast<long long>(classes.width) * classes.height;
    // k is the largest label plus one, so labels -1, 0 and 2 give 3 and exactly three spectra are
    // required. Unlabelled pixels add nothing, and a null or too short label vector leaves k at 0
    // and is refused below, before the labels are dereferenced for the copy.
    int k = 0;
    if (classes.labels != nullptr && static_cast<long long>(classes.labels->size()) >= cells)
        for (long long i = 0; i < cells; ++i)
            k = std::max(k, (*classes.labels)[static_cast<std::size_t>(i)] + 1);
    if (k <= 0 || k != spectra.GetNumberOfBlocks()) {
        message = "Invalid False Colour template image";
        return false;
    }
    const CVamasBlock* model = spectra.GetBlock(0);
    if (model == nullptr)
        return false;
    // The table has one fixed set of images for all pixels, so every model must supply the same
    // components, whichever class a pixel belongs to.
    for (int b = 1; b < spectra.GetNumberOfBlocks(); ++b) {
        const CVamasBlock* other = spectra.GetBlock(b);
        if (other == nullptr)
            return false;
        if (other->GetNumberOfComponents() != model->GetNumberOfComponents() ||
            other->GetNumberOfRegions() != model->GetNumberOfRegions()) {
            message = "The same number of regions and components must exist for each peak-model.";
            return false;
        }
    }
    // The run keeps its own copy: the classes may change while it runs.
    m_class_labels.assign(classes.labels->begin(), classes.labels->begin() + static_cast<std::ptrdiff_t>(cells));
    m_images = model->GetNumberOfComponents() + 1;
    m_pixels = static_cast<long long>(Rows()) * m_per_row;
    return AllocateValues();
}

// Writes pixel n of the component images and of the figure of merit from what the block holds now.
// Image c starts at c * m_pixels: with 100 pixels, component 2 of pixel 7 goes to entry 207.
// energy_source supplies the source energy for positions.
void CPeakModelImages::RecordComponents(const CVamasBlock& block, const CVamasBlock& energy_source, long long n)
{
    const int count = std::min(block.GetNumberOfComponents(), m_images);
    for (int c = 0; c < count; ++c)
        m_values[static_cast<std::size_t>(c * m_pixels + n)] = ComponentImageValue(block, c, energy_source);
    // The figure of merit follows the block's last component. The test keeps a block with more
    // components than planned from writing past the table.
    const int merit = block.GetNumberOfComponents();
    if (merit < m_images)
        m_values[static_cast<std::size_t>(merit * m_pixels + n)] = FitFigureOfMerit(block);
}

// Computes the model for the active variable of the block, which ProcessRow must have set to the
// pixel, and stores the results under pixel number n.
void CPeakModelImages::ProcessPixel(CVamasBlock& block, long long n)
{
    switch (m_mode) {
    case kPeakModelRegions: {
        // The region values read below are results of these two calls, which must run for this
        // pixel first and in this order, since the areas depend on the background.
        CalculateBackground(block, 0);
        CalculateRegionAreas(block);
        const int count = std::min(block.GetNumberOfRegions(), m_images);
        for (int m = 0; m < count; ++m)
            m_values[static_cast<std::size_t>(m * m_pixels + n)] = RegionImageValue(*block.GetRegion(m), *m_reference);
        break;
    }
    case kPeakModelFermiEdge: {
        OptimiseRegionBackgrounds(block, kPeakModelFermiIterations, 1);
        // The factor is about 1.665, the full width at half maximum of exp(-(x/d)^2) in units of
        // d, so d = 0.3 is stored as 0.50.
        const double width_factor = 2.0 * std::sqrt(std::log(2.0));
        for (int i = 0; i < block.GetNumberOfRegions() && 3 * i + 2 < m_images; ++i) {
            double b = 0.0, c = 0.0, d = 0.0, t0 = 0.0;
            block.GetRegion(i)->GetCrossSection(b, c, d, t0);
            // The order position, width, amplitude must stay in step with the three name suffixes
            // in BuildFile.
            m_values[static_cast<std::size_t>((3 * i) * m_pixels + n)] = c;
            m_values[static_cast<std::size_t>((3 * i + 1) * m_pixels + n)] = width_factor * d;
            m_values[static_cast<std::size_t>((3 * i + 2) * m_pixels + n)] = b;
        }
        break;
    }
    default:
        // Background and region areas are brought up to date before the fit, and the
        // concentrations after it. RecordComponents then reads the finished state, so it has to
        // come last.
        CalculateBackground(block, 0);
        CalculateRegionAreas(block);
        FitComponents(block, 1, nullptr, 0, 1);
        CalculateComponentConcentrations(block);
        RecordComponents(block, *m_reference, n);
        break;
    }
}

// Handles all pixels of one line block; rows are independent entries of the table. False means a
// bad row, a missing block, an unusable class or a stop request, and the values stored so far stay
// in the table.
bool CPeakModelImages::ProcessRow(int row, const std::function<bool()>& stopped)
{
    if (m_file == nullptr || row < 0 || row >= Rows())
        return false;
    CVamasBlock* block = m_file->GetBlock(m_lines[static_cast<std::size_t>(row)]);
    if (block == nullptr)
        return false;
    block->SetActiveVariableIndex(0);
    if (m_mode != kPeakModelFalseColour && block != m_reference) {
        // The reference's components are copied in once per row, before the first pixel and not
        // again between pixels. The reference block itself already holds them and is skipped.
        SetComponentValues(*block, m_reference->GetComponents());
        int failing = -1;
        block->FlattenComponentLinks(failing);
    }
    const CVamasBlock* model0 = m_spectra ? m_spectra->GetBlock(0) : nullptr;
    bool ok = true;
    for (int k = 0; k < m_per_row; ++k) {
        const long long n = static_cast<long long>(row) * m_per_row + k;
        if (m_mode == kPeakModelFalseColour) {
            // The class map is indexed with its own width. BeginFalseColour has made that equal to
            // the row width, and the test below still guards the label lookup.
            const long long o = static_cast<long long>(row) * m_class_width + k;
            if (o < 0 || o >= m_pixels || o >= static_cast<long long>(m_class_labels.size())) {
                ok = false;
                break;
            }
            CVamasBlock* model = m_spectra->GetBlock(m_class_labels[static_cast<std::size_t>(o)]);
            // A label for which there is no spectrum falls back to the first one, so the pixel
            // still gets values.
            if (model == nullptr)
                model = m_spectra->GetBlock(0);
            if (model == nullptr || model0 == nullptr) {
                ok = false;
                break;
            }
            PropagateFrom(*block, model, {.regions = true, .components = true, .fit = true, .prefit = true});
            // Positions are converted with the first spectrum's source energy for every class, so
            // they stay comparable across the image.
            RecordComponents(*block, *model0, n);
        } else {
            ProcessPixel(*block, n);
        }
        // The active variable is the pixel cursor and must move once per turn, in step with k. The
        // stop request is asked after the pixel is stored, so even a stop at the last pixel makes
        // the row return false.
        block->StepActiveVariable(1);
        if (stopped && stopped()) {
            ok = false;
            break;
        }
    }
    // Reached after a stop or a bad class as well, so the block is not left pointing at a pixel in
    // mid row.
    block->SetActiveVariableIndex(0);
    return ok;
}

// Copies the table into a new file and leaves the table as it is. It does not check that all rows
// were processed; the caller has to see to that. Returns null before a successful Begin or when a
// block cannot be set up.
std::unique_ptr<CVamasFile> CPeakModelImages::BuildFile() const
{
    if (m_reference == nullptr || m_file == nullptr || m_images <= 0 || m_pixels <= 0)
        return nullptr;
    // Header fields come from the reference, or from the first false-colour spectrum.
    const CVamasBlock* header = m_reference;
    if (m_mode == kPeakModelFalseColour)
        header = m_spectra ? m_spectra->GetBlock(0) : nullptr;
    if (header == nullptr)
        return nullptr;
    auto result = std::make_unique<CVamasFile>();
    CVamasExp& exp = result->GetExperiment();
    exp.ResetForProfile(m_file->GetExperiment());
    exp.SetExperimentalVariable("Energy", kUnitsEV);
    exp.SetExperimentMode(kModeMAPSV);
    exp.SetScanMode(kScanMapping);
    if (!result->SetNumberOfBlocks(m_images))
        return nullptr;
    double energy = 0.0;
    header->GetSourceEnergy(energy);
    std::string source_label;
    header->GetAnalysisSourceLabel(source_label);
    std::vector<std::string> comments;
    header->GetCommentLines(comments);
    double fov_x = 0.0, fov_y = 0.0;
    header->GetFieldOfView(fov_x, fov_y);
    const bool has_fov = fov_x != CVamasBlock::kUnset && fov_y != CVamasBlock::kUnset;
    const std::string blank = " ";
    for (int q = 0; q < m_images; ++q) {
        CVamasBlock* block = result->GetBlock(q);
        if (block == nullptr)
            return nullptr;
        block->SetNumberOfCorrespondingVariables(1);
        block->SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
        block->AllocateOrdinates(static_cast<int>(m_pixels));
        block->SetImageDimensions(m_per_row, Rows());
        block->SetSignalCollectionTime(1.0);
        block->SetNumberOfScans(1);
        block->SetSourceEnergy(energy);
        block->SetAnalysisSourceLabel(source_label);
        block->SetSampleIdentifier(header->GetSampleIdentifier());
        for (const std::string& line : comments)
            block->AddCommentLine(line);
        if (has_fov)
            block->SetFieldOfView(fov_x, fov_y);
        int count = 0;
        double* values = nullptr;
        // AllocateValues has limited m_pixels to the range of int, so the cast above loses
        // nothing; the copy below still needs the block to hold exactly that many values.
        if (!block->GetOrdinateArray(0, count, values) || values == nullptr || count != m_pixels)
            return nullptr;
        std::string name = "Figure of Merit";
        std::string species = "Fig of Merit";
        double label = 0.0;
        if (m_mode == kPeakModelRegions || m_mode == kPeakModelFermiEdge) {
            // Fermi edge images come in threes: q = 4 belongs to region 1 and takes the suffix
            // ":FWHM".
            const int r = m_mode == kPeakModelRegions ? q : q / 3;
            const CQuantRegion* region = m_reference->GetRegion(r);
            species = region ? region->GetName() : std::string();
            name = species;
            if (m_mode == kPeakModelRegions && region != nullptr) {
                if (region->GetTag() == "height")
                    name += ":Height";
                else if (region->GetTag() == "area")
                    name += ":Raw Area / RSF";
            } else if (m_mode == kPeakModelFermiEdge) {
                static const char* const kFermiSuffixes[3] = {":Fermi Edge", ":FWHM", ":Amplitude"};
                name += kFermiSuffixes[q % 3];
            }
            label = region ? region->GetPosition() : 0.0;
        } else if (const CComponent* component = m_reference->GetComponent(q);
                   component != nullptr && q < m_images - 1) {
            name = species = component->GetName();
            label = component->GetPosition();
        }
        block->SetBlockIdentifier(name);
        block->SetSpeciesLabel(species);
        block->SetTransitionLabel(blank);
        block->SetExperimentalVariableValue(label);
        // Image q occupies the m_pixels entries from q * m_pixels on, the layout used by
        // ProcessPixel and RecordComponents.
        std::copy_n(m_values.begin() + static_cast<std::ptrdiff_t>(q * m_pixels), m_pixels, values);
    }
    result->BuildSpectralRegionList();
    result->RenumberBlocks();
    return result;
}

// Runs the whole sequence in one call without a stop function. One failing row discards
// everything, so no partly filled file is returned. Modes other than components, regions and Fermi
// edge give null, since Begin plans no images for them.
std::unique_ptr<CVamasFile> CreateImagesFromPeakModels(CVamasBlock& reference, CVamasFile& file,
                                                       const std::vector<int>& lines, int mode)
{
    CPeakModelImages images;
    if (!images.Begin(reference, file, lines, mode))
        return nullptr;
    for (int row = 0; row < images.Rows(); ++row)
        if (!images.ProcessRow(row))
            return nullptr;
    return images.BuildFile();
}

}  // namespace images
