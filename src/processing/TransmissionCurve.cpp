#include "processing/TransmissionCurve.h"

#include "platform/StringUtil.h"
#include "processing/TransmissionFit.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCurvePoints = 250;

struct Series {
    std::string name;
    std::vector<double> ratio;     // position / PE
    std::vector<double> per_pass;  // area / PE
    std::vector<double> area;
};

void SetUpBlock(CVamasBlock& block, const std::string& label, const std::string& name, const std::string& sample,
                const std::string& species, const std::vector<double>& x, const std::vector<double>& y)
{
    block.SetNumberOfCorrespondingVariables(2);
    block.SetCorrespondingVariable(0, "Retardation Ratio", kUnitsDimensionless);
    block.SetCorrespondingVariable(1, label, kUnitsDimensionless);
    block.SetAbscissaFromVariable(1);
    block.SetAbscissaVariableIndex(0);
    block.SetActiveVariableIndex(1);
    block.SetAbscissaLabel("Retardation Ratio");
    block.SetAbscissaUnits(kUnitsDimensionless);
    block.SetNumberOfScans(1);
    block.SetSignalCollectionTime(1.0);
    block.SetTechnique(kTechniqueAESDir);
    block.SetTransitionLabel(" ");
    block.SetBlockIdentifier(name);
    block.SetSampleIdentifier(sample);
    block.SetSpeciesLabel(species);
    block.AllocateOrdinates(static_cast<int>(x.size()));
    const std::vector<double>* columns[] = {&x, &y};
    for (int v = 0; v < 2; ++v) {
        int count = 0;
        double* values = nullptr;
        block.GetOrdinateArray(v, count, values);
        std::copy(columns[v]->begin(), columns[v]->begin() + std::min<std::size_t>(count, columns[v]->size()), values);
    }
}

std::string Cleaned(std::string text)
{
    CVamasFile::MakeValidFileName(text);
    return text;
}

}  // namespace

bool CTransmissionCurve::FromRegions(const CVamasFile& source, const std::vector<int>& blocks, int degree,
                                     Result& result)
{
    result = Result();
    if (blocks.empty())
        return result.Fail("No blocks selected");
    // Series by region name, in order of first appearance.
    std::vector<Series> series;
    std::vector<double> pass_energies;
    for (int index : blocks) {
        const CVamasBlock* block = source.GetBlock(index);
        if (!block)
            return result.Fail("A selected block is missing");
        if (result.lens_mode.empty())
            block->GetLensModeName(result.lens_mode);
        double pe = 0.0;
        block->GetAnalyserPassEnergy(pe);
        if (!(pe >= 1e-200))
            return result.Fail("A pass energy is zero or negative");
        pass_energies.push_back(pe);
        for (int r = 0; r < block->GetNumberOfRegions(); ++r) {
            const CQuantRegion* region = block->GetRegion(r);
            auto it = std::find_if(series.begin(), series.end(),
                                   [&](const Series& s) { return s.name == region->GetName(); });
            if (it == series.end()) {
                series.push_back(Series{region->GetName(), {}, {}, {}});
                it = series.end() - 1;
            }
            const double area = region->GetRateArea();
            it->ratio.push_back(region->GetPosition() / pe);
            it->per_pass.push_back(area / pe);
            it->area.push_back(area);
        }
    }
    if (series.empty())
        return result.Fail("The selected blocks have no regions");

    // The reference ratio: a fifth into the range that every series covers.
    double g_min = 0.0, g_max = 0.0, a = 0.0, b = 0.0;
    for (std::size_t k = 0; k < series.size(); ++k) {
        const auto [lo, hi] = std::minmax_element(series[k].ratio.begin(), series[k].ratio.end());
        if (k == 0) {
            g_min = a = *lo;
            g_max = b = *hi;
        } else {
            g_min = std::min(g_min, *lo);
            g_max = std::max(g_max, *hi);
            a = std::max(a, *lo);
            b = std::min(b, *hi);
        }
    }
    const double reference = a + (b - a) / 5.0;
    result.reference_ratio = reference;

    // Each series scaled to pass through 1 at the reference ratio.
    std::vector<double> at_reference(series.size(), 0.0);
    std::vector<double> c;
    for (std::size_t k = 0; k < series.size(); ++k) {
        if (!CTransmissionFit::Fit(degree, series[k].ratio, series[k].per_pass, c, true))
            return result.Fail("A region series could not be fitted");
        at_reference[k] = CTransmissionFit::Evaluate(c, reference, true);
    }
    std::vector<std::vector<double>> scaled;
    const bool scale = *std::max_element(at_reference.begin(), at_reference.end()) > 1e-200;
    for (std::size_t k = 0; k < series.size(); ++k) {
        scaled.push_back(series[k].per_pass);
        if (scale && at_reference[k] > 1e-200)
            for (double& v : scaled.back())
                v /= at_reference[k];
    }
    std::vector<double> x, y;
    for (std::size_t k = 0; k < series.size(); ++k) {
        x.insert(x.end(), series[k].ratio.begin(), series[k].ratio.end());
        y.insert(y.end(), scaled[k].begin(), scaled[k].end());
    }
    std::vector<double> overall;
    if (!CTransmissionFit::Fit(degree, x, y, overall, true))
        return result.Fail("The transmission curve could not be fitted");

    // The result file.
    auto file = std::make_unique<CVamasFile>();
    CVamasExp& header = file->GetExperiment();
    const CVamasExp& from = source.GetExperiment();
    std::string text;
    from.GetInstrumentModelIdentifier(text);
    header.SetInstrumentModelIdentifier(text);
    from.GetInstitutionIdentifier(text);
    header.SetInstitutionIdentifier(text);
    from.GetExperimentIdentifier(text);
    header.SetExperimentIdentifier(text);
    from.GetOperatorIdentifier(text);
    header.SetOperatorIdentifier(text);
    header.SetScanMode(kScanIrregular);
    header.SetExperimentMode(kModeNORM);
    const int u = static_cast<int>(series.size());
    file->SetNumberOfBlocks(3 * u + 1);
    std::string names;
    for (int k = 0; k < u; ++k) {
        const Series& s = series[static_cast<std::size_t>(k)];
        names += (k ? " " : "") + s.name;
        SetUpBlock(*file->GetBlock(k), "Normalised Area / PE", s.name, s.name, "Area / PE : KE / PE", s.ratio,
                   scaled[static_cast<std::size_t>(k)]);
        SetUpBlock(*file->GetBlock(u + k), "Raw Area / PE", s.name, s.name, "Raw Area / PE : KE / PE", s.ratio,
                   s.per_pass);
        SetUpBlock(*file->GetBlock(2 * u + k), "Raw Area", s.name, s.name, "Raw Area : RR", s.ratio, s.area);
    }
    std::vector<double> grid_x, grid_y;
    for (int j = 0; j < kCurvePoints; ++j) {
        grid_x.push_back(g_min + j * 2.0 * (g_max - g_min) / (kCurvePoints - 1));
        grid_y.push_back(CTransmissionFit::Evaluate(overall, grid_x.back(), true));
    }
    SetUpBlock(*file->GetBlock(3 * u), "Normalised Area/PE", "Trans. Curve", names, "Poly TC", grid_x, grid_y);

    // The coefficient table and the descriptive lines.
    header.AddCommentLine("TC Coefficients (" + qx::Format("Retardation Ratio Reference = %lg", reference) + ")");
    header.AddCommentLine("3");
    header.AddCommentLine(qx::Format("%d", static_cast<int>(overall.size())));
    std::string coefficient_line = qx::Format("TFCParameters: 1 , 1000 , 3 , %d", static_cast<int>(overall.size()));
    for (double value : overall) {
        const std::string v = qx::Format("%.16e", value);
        header.AddCommentLine(v);
        coefficient_line += " , " + v;
    }
    header.AddCommentLine("End of TC Coefficients");
    double sum = 0.0;
    int counted = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double fit = CTransmissionFit::Evaluate(overall, x[i], true);
        if (std::fabs(fit) > 1e-200) {
            sum += std::fabs(fit - y[i]) / fit;
            ++counted;
        }
    }
    if (counted > 0)
        header.AddCommentLine(qx::Format("Transmission Curve Mean Relative Error = %.3lg", 100.0 * sum / counted) + " %");
    std::string passes = "Transmission Curve Pass Energies:";
    for (double pe : pass_energies)
        passes += qx::Format(" %lg", pe);
    header.AddCommentLine(passes);
    if (x.size() >= 2) {
        std::string points = qx::Format("TFCParameters: 1 , 1 , %d ", static_cast<int>(x.size()));
        for (double v : x)
            points += qx::Format(", %lg ", v);
        for (double v : y)
            points += qx::Format(", %lg ", v);
        header.AddCommentLine(points);
    }
    header.AddCommentLine(coefficient_line);
    file->BuildSpectralRegionList();
    file->RenumberBlocks();
    result.file = std::move(file);
    result.coefficients = std::move(overall);
    return true;
}

std::string CTransmissionCurve::ResultName(const std::string& title, const std::string& suffix,
                                           const std::string& model, const std::string& lens, const std::string& stamp)
{
    std::string name = title;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    const bool curve = suffix == "_TransCurve";
    if (curve) {
        if (!qx::Contains(name, suffix))
            name += suffix;
    } else {
        const std::size_t at = name.find(suffix);
        if (at != std::string::npos && at > 0)
            name.erase(at);
        name += suffix;
    }
    if (!model.empty() && !qx::Contains(model, "Not Specified"))
        name += (curve ? "_TF_" : "_") + Cleaned(model);
    if (!lens.empty() && !qx::Contains(lens, "Not Specified"))
        name += "_" + Cleaned(lens);
    std::string cleaned_stamp = stamp;
    cleaned_stamp.erase(std::remove(cleaned_stamp.begin(), cleaned_stamp.end(), ':'), cleaned_stamp.end());
    return name + cleaned_stamp;
}

std::string CTransmissionCurve::TimeStamp(std::time_t when)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    if (!localtime_r(&when, &local))
        return {};
    return qx::Format("-%s%02d%02d%02d%02d%02d", kMonths[std::clamp(local.tm_mon, 0, 11)], local.tm_mday,
                      local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
}
