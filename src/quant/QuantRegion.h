// A quantification region: one abscissa interval of a block with its
// definition (name, RSF, limits, background type and its parameters, tag,
// mass), the background algorithms that write the block's background array
// over the region, and the results the block's recomputation stores in it.
// The definitions are split by topic: QuantRegion.cpp (record, shifts,
// parameters, defaults), QuantRegionChannels.cpp (channel ranges, hit test,
// drag handles), QuantRegionTexts.cpp (row texts, type names, labels),
// QuantRegionShapes.cpp (analytic shapes), QuantRegionDispatch.cpp (the
// passes), QuantRegionQuantities.cpp (areas, positions, widths,
// concentrations) and one file per background family; BackgroundTypes.cpp
// holds the type table that the passes dispatch through.
#pragma once

#include "fit/LineShape.h"
#include "numerics/CubicSpline.h"

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

constexpr int kNumberOfBackgroundTypes = 85;
// The background-type names by code 0..84, from the type table.
extern const std::array<const char*, kNumberOfBackgroundTypes> BackgroundTypeNames;
// Region-table rows 0..17, then "EndOfList".
constexpr int kNumberOfRegionRows = 18;
extern const char* const RegionTableRowNames[kNumberOfRegionRows + 1];
// Component-table rows 0..12, then "EndOfList".
constexpr int kNumberOfComponentRows = 13;
extern const char* const ComponentTableRowNames[kNumberOfComponentRows + 1];
// Tag-string keywords, then "EndOfList".
constexpr int kNumberOfTagKeywords = 13;
extern const char* const TagReportKeywords[kNumberOfTagKeywords + 1];

class CBlockTransform;

class CQuantRegion {
public:
    // Background type codes; the type table (BackgroundTypes.h) holds what
    // goes with each.
    enum BackgroundType {
        BG_NONE = 0, BG_LINEAR = 1, BG_SHIRLEY = 2, BG_TOUGAARD = 3, BG_W_TOUGAARD = 4,
        BG_U_AL = 5, BG_U_SI = 6, BG_U_SIO2 = 7, BG_U_GE = 8, BG_U_POLY = 9,
        BG_U4_TOUGAARD = 10, BG_C4_TOUGAARD = 11, BG_U_PLUS_TOUGAARD = 12, BG_C_PLUS_TOUGAARD = 13,
        BG_E_TOUGAARD = 14, BG_E_PLUS_TOUGAARD = 15, BG_DEFAULT = 16, BG_ADJUSTABLE = 17,
        BG_MAX = 18, BG_MIN = 19, BG_MEAN = 20, BG_ZERO = 21, BG_SMOOTH = 22,
        BG_SPLINE_LINEAR = 23, BG_SPLINE_SHIRLEY = 24, BG_SPLINE_TOUGAARD = 25, BG_SPLINE_NONE = 26,
        BG_SPLINE_RAMAN = 27, BG_ANALYTIC_SHIRLEY = 28, BG_KAPPA_SHIRLEY = 29, BG_SH_TOUGAARD = 30,
        BG_NULL = 31, BG_SKIP = 32, BG_EXTRAPOLATE = 33, BG_CLAESPAK = 34, BG_LIMITS = 35,
        BG_STEP_UP = 36, BG_STEP_DOWN = 37, BG_ENERGY_POWER = 38, BG_COMPRESS_SHIRLEY = 39,
        BG_OFFSET_SHIRLEY = 40, BG_FIXED_STEP_UP = 41, BG_FIXED_STEP_DOWN = 42, BG_FERMI = 43,
        BG_QUADRATIC = 44, BG_REGRESSION = 45, BG_FULL_EXTRAPOLATE = 46, BG_HEIGHT_LEFT = 47,
        BG_HEIGHT_RIGHT = 48, BG_P_MINUS_B = 49, BG_REDUCED_SHIRLEY = 50, BG_B_VALUE = 51,
        BG_BA_VALUE = 52, BG_C_VALUE = 53, BG_D_VALUE = 54, BG_CURVED = 55, BG_BRIGGS_GRANT = 56,
        BG_U2_TOUGAARD = 57, BG_UPC_TOUGAARD = 58, BG_LIMIT_OF_DETECTION = 59, BG_V_TOUGAARD = 60,
        BG_HV_FUNCTION = 61, BG_EXTRAP_LINEAR = 62, BG_EXTRAP_QUADRATIC = 63, BG_POLY_REGRESSION = 64,
        BG_SP2SP3 = 65, BG_FWHM = 66, BG_FWHM_ZERO = 67, BG_U3_TOUGAARD = 68, BG_U3A_TOUGAARD = 69,
        BG_BILINEAR = 70, BG_ITERATED_SHIRLEY = 71, BG_EDGE_DOWN = 72, BG_EDGE_UP = 73, BG_LOCK = 74,
        BG_MIN_LIMITS = 75, BG_EXTRAP_BOTH_QUADRATIC = 76, BG_L3_TOUGAARD = 77, BG_LEIS = 78,
        BG_L_SHIRLEY = 79, BG_D_PARAMETER = 80, BG_POWER_FIT = 81, BG_EXTRAP_SHIRLEY = 82,
        BG_RETARDATION_RATIO = 83, BG_FLEX_SHIRLEY = 84
    };

    // Marks a shape value that cannot be computed.
    static constexpr double kNoValue = 1e300;
    // The largest average width accepted from any source (a half-width in channels).
    static constexpr int kMaxAverageWidth = 100000;

    // A mapping of abscissa values between the data and a tile's display;
    // an empty function is the identity.
    using AbscissaMapping = std::function<double(double)>;

    // Background type from the application's default type (1 without an
    // application), average-width mode from its "av width fit" setting.
    CQuantRegion();
    // The given background type; the application's default type is not read.
    explicit CQuantRegion(int background_type);
    CQuantRegion(const CQuantRegion& other) = default;
    CQuantRegion& operator=(const CQuantRegion& other) = default;
    CQuantRegion(CQuantRegion&& other) noexcept = default;
    CQuantRegion& operator=(CQuantRegion&& other) noexcept = default;
    virtual ~CQuantRegion() = default;

    // --- Record ---------------------------------------------------------
    // Parameter codes: the region-table rows they set.
    enum ParameterCode {
        PARAM_RSF = 1, PARAM_START = 2, PARAM_END = 3, PARAM_START_OFFSET = 6, PARAM_END_OFFSET = 7,
        PARAM_AREA = 10, PARAM_AREA_STDEV = 11, PARAM_FWHM = 12, PARAM_POSITION = 13, PARAM_PERCENT_CONC = 14,
        PARAM_MAX_HEIGHT = 15, PARAM_MIN_HEIGHT = 16, PARAM_PEAK_TO_PEAK_CONC = 17
    };

    // Numeric setter by region-table row code (1, 2, 3, 6, 7, 10..17); FALSE
    // for any other code, which changes nothing. Takes the plain numbers too.
    bool SetParameter(int code, double value);

    const std::string& GetName() const { return m_name; }
    // Names and tags never hold "*)" or a line break, which would end their
    // field or the region line.
    void SetName(const std::string& name) { m_name = MakeLineSafe(name); }
    const std::string& GetTag() const { return m_tag; }
    void SetTag(const std::string& tag) { m_tag = MakeLineSafe(tag); }
    static std::string MakeLineSafe(std::string text);
    double GetRSF() const { return m_rsf; }
    double GetUncorrectedRSF() const { return m_uncorrected_rsf; }
    void SetUncorrectedRSF(double rsf) { m_uncorrected_rsf = rsf; }
    double GetStart() const { return m_start; }
    double GetEnd() const { return m_end; }
    int GetBackgroundType() const { return m_background_type; }
    void SetBackgroundType(int type) { m_background_type = type; }
    int GetAverageWidth() const { return m_average_width; }  // stored form w + 1
    void SetAverageWidth(int stored_width) { m_average_width = stored_width; }
    int GetAverageWidthMode() const { return m_average_width_mode; }
    void SetAverageWidthMode(int mode) { m_average_width_mode = mode; }
    double GetStartOffset() const { return m_start_offset; }
    double GetEndOffset() const { return m_end_offset; }
    double GetArea() const { return m_area; }
    double GetRawArea() const { return m_raw_area; }
    double GetRateArea() const { return m_rate_area; }
    // Area per unit dwell time before the transmission and escape-depth corrections.
    double GetUncorrectedArea() const { return m_rate_area; }
    double GetBackgroundArea() const { return m_background_area; }
    double GetFwhm() const { return m_fwhm; }
    double GetPosition() const { return m_position; }
    double GetConcentration() const { return m_percent_concentration; }
    double GetPeakToPeakConcentration() const { return m_peak_to_peak_concentration; }
    double GetConcentrationStdDev() const { return m_concentration_stdev; }
    double GetMaxHeight() const { return m_max_height; }
    double GetMinHeight() const { return m_min_height; }
    double GetPeakToPeakHeight() const { return m_max_height - m_min_height; }
    double GetCentroid() const { return m_centroid; }
    // Poisson significance of the region: sqrt(sum (d - b)^2 / |d| / (m - 1)).
    double GetPercentAreaStdDev() const { return m_spread; }
    double GetTransmission() const { return m_transmission; }
    double GetEscapeDepthRatio() const { return m_escape_depth_ratio; }
    double GetLossSeriesAmplitude() const { return m_loss_series_amplitude; }
    int GetMaxChannel() const { return m_max_channel; }
    double GetMaxData() const { return m_max_data; }
    double GetMinData() const { return m_min_data; }
    // The stored data range in other units, for optimisers that work on
    // scaled data.
    void SetDataRange(double min_data, double max_data)
    {
        m_min_data = min_data;
        m_max_data = max_data;
    }
    void GetMarkers(double& left, double& right) const { left = m_left_marker; right = m_right_marker; }
    double GetWindowHalfWidth() const { return m_window_half_width; }
    void GetSplineRange(double& start, double& end) const { start = m_spline_range[0]; end = m_spline_range[1]; }
    // Abscissa values of the first and last channel found by the last
    // background pass (0 before one has run).
    double GetStartIndex() const { return m_spline_range[0]; }
    double GetEndIndex() const { return m_spline_range[1]; }
    double GetMass() const { return m_mass; }
    void SetMass(double mass) { m_mass = mass; }
    // The mass of a formula, 0 when it does not read (the isotope table's).
    using FormulaMass = std::function<double(const std::string&)>;
    // The name read as a chemical formula: TRUE with its mass, the left
    // marker and the name when the mass is positive.
    bool GetFormulaMass(const FormulaMass& formula_mass, double& mass, double& left_marker, std::string& name) const;
    double GetShift() const { return m_accumulated_shift; }
    void SetShift(double shift) { m_accumulated_shift = shift; }
    double GetTagStatistic() const { return m_tag_value; }
    double GetTagValue() const { return m_tag_value; }
    double GetT0() const { return m_t0; }
    double GetC() const { return m_c; }
    // C - D for Step Up and Edge Up, C + D for every other type.
    double GetIntersectionPosition() const;
    // C + T0 - accumulated shift.
    double GetFermiPosition() const { return m_c + m_t0 - m_accumulated_shift; }

    // --- Shifts --------------------------------------------------------
    // Adds x to the accumulated shift, both limits, the position and, for the
    // step and edge types, the step centre C.
    void ApplyShift(double x);
    // Undoes the accumulated shift.
    void RemoveShift();
    // Subtracts x from both limits only.
    void OffsetLimits(double x);

    // --- Background parameters ----------------------------------------
    void GetCrossSection(double& b, double& c, double& d, double& t0) const;
    void SetCrossSection(double b, double c, double d, double t0);
    // Copies B, C, D and T0 of another region; nothing for null.
    void CopyCrossSectionFrom(const CQuantRegion* region);
    // Region-table row 8 ("Cross Section"): " %lg , %lg , %lg , %lg " sets
    // B, C, D, T0 (the values scanned are stored even when fewer than four);
    // otherwise " %c %lg  " with '#' multiplies all four. FALSE when neither
    // form scans completely.
    bool SetCrossSectionFromText(const std::string& text);
    // Six values: elements 1..4 become B, C, D, T0 for the adjustable types;
    // the background spline is fitted through (0, a0) .. (5, a5). FALSE for
    // another size.
    bool SetBackgroundParameters(const std::vector<double>& values);
    // Six values: 0, B, C, D, T0, 0 for the types that report them, else zeros.
    bool GetBackgroundParameters(std::vector<double>& values) const;

    void SetParameterErrors(double area_sd, double position_sd, double fwhm_sd);
    bool GetParameterErrors(double& area_sd, double& position_sd, double& fwhm_sd) const;
    void ClearParameterErrors();

    // --- Class-wide defaults ---------------------------------------------
    static void SetDefaultBackgroundType(int type);
    static void SetDefaultCrossSectionText(const std::string& text);
    static std::string GetDefaultCrossSectionText();
    static void SetDefaultAverageWidth(int stored_width);
    // The class-wide default type; for 57, 68, 69, 77 also the cross section
    // from the default cross-section text.
    void ApplyDefaultBackgroundType();
    void ApplyDefaultAverageWidth();

    // --- Channels, hit test, drag handles ---------------------------------
    // Channels of the limits on a regular abscissa a0 + i s (inclusive);
    // TRUE when both lie in 0..n-1 and the range spans more than w + 1 channels.
    bool GetChannelRange(int n, double a0, double s, int& first, int& last) const;
    // The same on an abscissa array (channel i at values[i] + x; exclusive).
    bool GetChannelRangeFromAbscissa(const double* values, double x, int n, int& first, int& last) const;
    // 0 outside, 1 inside, 2 near the start limit, 3 near the end limit.
    int HitTest(double x) const;
    // The six handles over the channel range first..last (exchanged for an
    // abscissa that falls with the channel) and the channel k under the mouse.
    bool GetHandleValue(int first, int last, int k, double& value, const double* data, int n) const;
    bool SetHandleValue(int first, int last, int k, double value, const double* data, int n);

    // --- Texts --------------------------------------------------------------
    static std::string GetFieldName(int row);
    // Text of rows 0..17; limits and position go through `to_display`.
    bool GetFieldText(int row, std::string& text, const AbscissaMapping& to_display = {}) const;
    bool GetFieldTextToBuffer(int row, char* buffer, int length, const AbscissaMapping& to_display = {}) const;
    // Parses typed text into rows 0..9; typed limits go through `to_data`,
    // the inverse of the display mapping.
    bool SetFieldText(int row, const std::string& text, const AbscissaMapping& to_data = {});
    // The same through a tile's block transform: shown through its abscissa
    // mapping, typed limits through the inverse of that mapping.
    bool GetFieldText(int row, std::string& text, const CBlockTransform& transform) const;
    bool SetFieldText(int row, const std::string& text, const CBlockTransform& transform);
    // Mappings that refer to the transform: valid while it lives.
    static AbscissaMapping DisplayMapping(const CBlockTransform& transform);
    static AbscissaMapping TypedMapping(const CBlockTransform& transform);
    // Report text with the application's decimal places (rows 0..17, 19..21).
    // `to_mass`, the time-bin-to-mass conversion of a calibrated ToF block,
    // gives rows 12 and 13 in mass.
    bool GetFieldTextForReport(int row, std::string& text, const AbscissaMapping& to_display = {},
                               const AbscissaMapping& to_mass = {}) const;
    bool GetConcentrationStdDevText(std::string& text) const;
    // Code of a background type by its full name (case and surrounding
    // blanks ignored), -1 when none matches.
    static int FindBackgroundType(const std::string& name);
    // Code of a full name or short form (whole text, case ignored), -1 when none.
    static int ParseBackgroundType(const std::string& text);
    // Label for annotation tables and reports; returns the type code.
    int GetBackgroundLabel(std::string& text) const;
    // "S:N" and "RMS" tag values as text; FALSE for other tags.
    bool GetTagValueText(std::string& text) const;
    double GetSignalToNoise() const;

    // --- Shape functions ---------------------------------------------------
    double StepUpValue(double x, bool check) const;
    double StepDownValue(double x, bool check) const;
    double RampValue(double x) const;
    double RampDownValue(double x) const;
    double RampUpValue(double x) const;
    // A base other than exactly 1e200 becomes the shared Fermi base.
    double FermiValue(double x, double base, double kt) const;
    double VoigtStepValue(double x, bool check);
    double PowerValue(double x) const;
    double QuadraticValue(double x, double offset) const;
    double TougaardKernel(double t) const;
    double ShiftedTougaardKernel(double t) const;
    double GaussianLossFunction(double t) const;
    double LossShapeFunction(double t) const;
    double UnitTougaardKernel(double t) const;
    double EvaluateSpline(double x) const;
    double IntegrateLineShapeTail(double x) const;
    double GetStepFwhm() const;
    bool GetStepWidths(double& w1, double& w2) const;
    static double Erfc(double x);

    // --- Background passes ------------------------------------------------
    bool CalculateBackground(const double* data, int n, double x0, double step, double* background,
                             bool keep_spline, bool skip_curved);
    bool CalculateBackgroundIrregular(const double* data, const double* abscissa, double offset, int n,
                                      double* background, bool keep_spline);
    bool CalculateBackgroundSecondPass(const double* data, int n, double x0, double step, double* background);
    // End values of a regular region as the first pass finds them.
    bool GetEndValues(const double* data, int n, int first, int last, double& y1, double& y2) const;

    // --- Level and line backgrounds ------------------------------------------
    static bool ConstantBackground(double* background, double value, int first, int last);
    static bool LinearBackground(double* background, double y1, double y2, int first, int last);
    static bool LinearBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                          const std::vector<int>& c, double y1, double y2);
    bool LevelBackgroundIrregular(int type, double* background, int n, const std::vector<double>& x,
                                  const std::vector<double>& v, const std::vector<int>& c, double y1,
                                  double y2) const;
    bool LevelBackground(int type, double* background, const double* data, int first, int last, double y1,
                         double y2) const;
    bool AdjustableBackground(const double* data, double* background, double y1, double y2, int first,
                              int last) const;
    bool ExtrapolateBackground(double* background, int n, double step, double y1, double y2, int first,
                               int last) const;
    static bool FullExtrapolateBackground(double* background, int n, double y1, double y2, int first, int last);

    // --- Reference spectrum -------------------------------------------------
    bool ReferenceShapeBackground(double* background, const double* data, double x0, double step, int first,
                                  int last);
    bool ReferenceShapeBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                           const std::vector<double>& v, const std::vector<int>& c);

    // --- Polynomial regression ----------------------------------------------
    bool PolyRegressionBackground(double* background, const double* data, int n, int first, int last,
                                  double step);
    bool PolyRegressionBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                           const std::vector<double>& v, const std::vector<int>& c);

    // --- Fitted lines ------------------------------------------------------------
    bool RegressionBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                       const std::vector<double>& v, const std::vector<int>& c, double y1,
                                       double y2);
    bool PowerFitBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                     const std::vector<double>& v, const std::vector<int>& c);
    bool ExtrapPolynomialBackgroundIrregular(int mode, double* background, const double* abscissa, double offset,
                                             int n, const std::vector<double>& x, const std::vector<double>& v,
                                             const std::vector<int>& c);
    bool RegressionBackground(double* background, const double* data, int first, int last, double y1, double y2,
                              double x0, double step);
    bool PowerFitBackground(double* background, const double* data, int n, int first, int last, double x0,
                            double step);
    bool QuadraticBackground(double* background, const double* data, int n, double x0, double step, double y1,
                             double y2, int first, int last);
    bool ExtrapPolynomialBackground(int mode, double* background, const double* data, int n, double step,
                                    int first, int last);

    // --- Shirley family ------------------------------------------------------
    static bool ShirleyBackground(double* background, const double* data, double y1, double y2, int first,
                                  int last);
    bool IteratedShirleyBackground(double* background, const double* data, double y1, double y2, int first,
                                   int last);
    bool FlexShirleyBackground(double* background, const double* data, int n, double y1, double y2, int first,
                               int last);
    static bool ClaesPakBackground(double* background, const double* data, double y1, double y2, int first,
                                   int last);
    bool ReducedShirleyBackground(double* background, const double* data, double y1, double y2, int first,
                                  int last, double x0, double step) const;
    static bool ShirleyBackgroundIrregular(double* background, const double* data, int n, double y1, double y2,
                                           const std::vector<double>& x, const std::vector<int>& c);
    bool CompressOffsetShirleyBackground(double* background, const double* data, double y1, double y2, int first,
                                         int last, int k, int mode);
    bool ExtrapShirleyBackground(double* background, const double* data, int n, double y1r, double y2r, int first,
                                 int last, double x0, double step);
    bool ExtrapShirleyBackgroundIrregular(double* background, int n, double y1r, double y2r,
                                          const std::vector<double>& x, std::vector<double>& v,
                                          const std::vector<int>& c);
    bool LShirleyBackground(double* background, const double* data, int n, double y1r, double y2r, int first,
                            int last, double x0, double step);
    bool LShirleyBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                     std::vector<double>& v, const std::vector<int>& c, double y1r, double y2r);
    bool AnalyticShirleyStage(double* background, const double* data, double step, double y1, double y2, int first,
                              int last) const;
    bool KappaShirleyStage(double* background, const double* data, double step, double y1, double y2, int first,
                           int last);

    // --- Steps, edges, HV, Fermi, energy power ---------------------------------
    bool StepUpBackground(double* background, int n, double x0, double step, int first, int last) const;
    bool StepDownBackground(double* background, int n, double x0, double step, int first, int last) const;
    bool StepUpBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                   const std::vector<int>& c) const;
    bool StepDownBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                     const std::vector<int>& c) const;
    bool HVFunctionBackground(double* background, int n, double x0, double step, double y1, double y2, int first,
                              int last);
    bool HVFunctionBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                       const std::vector<int>& c, double y1, double y2);
    bool FermiBackground(double* background, int n, double x0, double step, double y2, int first, int last);
    bool EnergyPowerBackground(double* background, double x0, double step, double y1, int first, int last);

    // --- Spline shape and curved background -----------------------------------
    bool ApplySplineShape(double* background, int first, int last) const;
    bool CurvedBackground(double* background, const double* data, double step, int first, int last);

    // --- Tougaard family ---------------------------------------------------
    bool TougaardBackground(double* background, const double* data, double x0, double step, int first, int last,
                            bool fit, double y1, double y2, int type);
    bool TougaardBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                     const std::vector<double>& v, const std::vector<int>& c, bool fit, double y1,
                                     double y2, int type);
    bool CrossSectionTougaardBackground(double* background, const double* data, double x0, double step, int first,
                                        int last, double y1, double y2, int mode);
    bool AddCrossSectionTougaard(double* background, const double* data, double x0, double step, int first,
                                 int last, double y1, double y2, int mode);
    bool EvaluateCrossSectionFormulas();
    // Tougaard over the whole scan, Shirley over the region on what remains.
    bool ShTougaardBackground(const double* data, int n, double x0, double step, double* background, int first,
                              int last, double y1, double y2);

    // --- Loss series ----------------------------------------------------------
    bool GetBValuePoint(const double* data, int n, double x0, double step, int& kb, double& ib) const;
    bool BValueBackground(const double* peak, double* background, const double* data, double x0, double step,
                          int first, int last, int kb, double y1, double y2, double ib, double dwell);
    bool LossSeriesBackground(const double* peak, double* background, const double* data, double x0, double step,
                              int first, int last, double y1, double y2, double dwell, bool first_pass);
    bool DValueBackground(const double* peak, double* background, const double* data, double x0, double step,
                          int first, int last, double y1, double y2, double dwell, bool first_pass);

    // --- Quantities -----------------------------------------------------------
    bool CalculateQuantities(const double* y, int n, double a0, double s, double t, const double* b,
                             const double* transmission, double mfp_exponent, double reference_energy, bool aes,
                             int escape_depth_type);
    bool CalculateQuantitiesIrregular(const double* y, const double* x, double x0, int n, double t,
                                      const double* b, const double* transmission, double mfp_exponent,
                                      double reference_energy, bool aes, int escape_depth_type);
    bool SetConcentration(double total);
    bool SetPeakToPeakConcentration(double total);
    bool SetConcentrationStdDev(double total, double variance);

    // Definition fields (stored in the region line).
    std::string m_name = "No Name";
    double m_rsf = 1.0;
    double m_start = 100.0;
    double m_end = 80.0;
    int m_background_type = 1;
    int m_average_width = 1;  // w + 1
    int m_average_width_mode = 0;
    double m_start_offset = 0.0;
    double m_end_offset = 0.0;
    std::string m_tag = "NoTag";
    double m_uncorrected_rsf = 0.0;
    // Working values and results.
    int m_line_shape_valid = 0;
    // Tabulated when a step, loss or reference shape sets it; until then it
    // has no tables and evaluates to zero.
    CLineShape m_line_shape{CLineShape::Untabulated{}};
    double m_step_scale = 1.0;
    double m_step_base = 0.0;
    double m_area = 0.0;
    double m_fwhm = 1.0;
    double m_position = 90.0;
    double m_percent_concentration = 0.0;
    double m_max_height = 0.0;
    double m_min_height = 0.0;
    double m_peak_to_peak_concentration = 0.0;
    double m_centroid = 0.0;
    double m_spread = 0.0;
    double m_mass = 0.0;
    double m_raw_area = 0.0;
    double m_transmission = 1.0;
    double m_escape_depth_ratio = 1.0;
    double m_rate_area = 0.0;
    double m_background_area = 0.0;
    double m_loss_series_amplitude = 0.0;
    double m_accumulated_shift = 0.0;
    double m_area_stdev = 0.0;
    double m_position_stdev = 0.0;
    double m_fwhm_stdev = 0.0;
    double m_concentration_stdev = 0.0;
    int m_max_channel = -1;
    double m_max_data = 0.0;
    double m_min_data = 0.0;
    double m_tag_value = 0.0;
    double m_tag_background = 0.0;
    double m_peak_data = 0.0;
    double m_peak_background = 0.0;
    double m_left_marker = 0.0;
    double m_right_marker = 0.0;
    double m_window_half_width = 0.0;
    std::array<double, 2> m_start_window_edges{0.0, 0.0};
    std::array<double, 2> m_end_window_edges{0.0, 0.0};
    std::array<double, 2> m_spline_range{0.0, 0.0};
    CCubicSpline m_background_spline;
    double m_t0 = 9.3;
    double m_b = 299.0;
    double m_c = 542.0;
    double m_d = 275.0;
    double m_background_at_peak = 0.0;
    double m_peak_window_channels = 0.0;
    double m_background_noise = 0.0;
    double m_peak_window_net_counts = 0.0;

private:
    // Average width: w is the shown half-width (window 2w + 1 channels), W the
    // stored form w + 1 (the same window, 2W - 1 channels). Both clamped.
    int HalfWidth() const;
    int StoredWidth() const { return HalfWidth() + 1; }

    // End values of a region: y1 at the low-abscissa end, y2 at the high
    // one, after the offsets; the raw values before them.
    struct EndValues {
        double y1 = 0.0;
        double y2 = 0.0;
        double raw_y1 = 0.0;
        double raw_y2 = 0.0;
    };
    void FindEndValues(const double* data, int n, int first, int last, EndValues& ends) const;
    void ApplyOffsets(EndValues& ends) const;
    void ResetGeometry();
    // Runs a computation that may write B, C, D and T0 and puts back any of
    // them that came out as inf or nan, so that no saved region line holds one.
    template <class Computation>
    void KeepingParametersFinite(Computation computation)
    {
        const double saved[4] = {m_b, m_c, m_d, m_t0};
        computation();
        double* now[4] = {&m_b, &m_c, &m_d, &m_t0};
        for (int i = 0; i < 4; ++i) {
            if (!std::isfinite(*now[i]))
                *now[i] = saved[i];
        }
    }
    // Shirley passes over first..last on the given data; stops on the change
    // test unless `max_passes` forces every pass. Returns the zero-based
    // number of the last pass run.
    static int RunShirleyPasses(double* background, const double* data, double y1, double y2, int first, int last,
                                int max_passes, bool test_change);
    // The pass change below which Shirley passes stop: 0.01 per channel for
    // data whose largest magnitude over first..last reaches 1e4, scaled with
    // that magnitude below it, so that scaled data give the scaled background.
    static double ShirleyStopChange(const double* data, int first, int last);
    // Loss integral of a regular region with a kernel sampled at j * step.
    static void LossIntegral(const double* excess, const std::vector<double>& kernel, int m, double step,
                             double* integral);
    double CrossSectionLoss(int mode, double t) const;
    // The loss kernel of `mode` sampled at j * step over the kernel's length, and its integral over `excess`.
    void CrossSectionIntegral(int mode, double step, const std::vector<double>& excess, std::vector<double>& kernel,
                              std::vector<double>& integral) const;
    double PrepareLossSeries(const double* peak, int first, int last, double step, std::vector<double>& kernel,
                             std::vector<double>& l0) const;
    static std::vector<double> ApplyLossOperator(const std::vector<double>& values, const std::vector<double>& kernel,
                                                 double step, double norm);
    bool LossSeries(const double* peak, double* background, const double* data, double step, int first, int last,
                    double y2, double dwell, bool first_pass, bool d_value);
    static double StepUnit(double x, double b, double c, double d, double t0);
    double ErfcStepValue(double offset, bool check) const;
    bool QuantitiesRegular(const double* y, int n, double a0, double s, double t, const double* b,
                           const double* transmission, double mfp_exponent, double reference_energy, bool aes,
                           int escape_depth_type);
    bool QuantitiesIrregular(const double* y, const double* x, double x0, int n, double t, const double* b,
                             const double* transmission, double mfp_exponent, double reference_energy, bool aes,
                             int escape_depth_type);
    // Pieces shared by the regular and irregular quantities.
    struct ChannelPass;
    void ResetQuantities();
    void SetPassResults(const ChannelPass& r, const double* y, const double* b, const std::vector<double>& d, double t,
                        bool aes);
    void SetEdgeHeights(int type, int first, int last, const double* b, double t);
    bool SetShapePosition(int type, double t);
    void SetPeakWindow(const std::vector<double>& d, const double* b, int p, int first, int last, double& half,
                       int& lo, int& hi);
    bool FinishSharedTypes(int type, int first, int last, const double* b, const std::vector<double>& d);
    // Transmission and escape-depth corrections of the area at the peak channel.
    void ApplyCorrections(const double* transmission, int first, int last, int peak, double reference_energy,
                          double mfp_exponent, int escape_depth_type);
    // Least squares over columns of equal length: FALSE, coefficients 0,
    // when the decomposition or the solve fails.
    static bool LeastSquares(const std::vector<std::vector<double>>& columns, const std::vector<double>& values,
                             std::vector<double>& coefficients);
    // Straight line a + b u through (u[i], v[i]), i = 0..count-1.
    static bool FitLine(const double* u, const double* v, int count, double& a, double& b);
    // Moves step values s over the abscissae x by T0 (linear interpolation).
    void MoveStep(const std::vector<double>& x, std::vector<double>& s) const;
};

// The program's default region: new regions are copies of it.
CQuantRegion& theDefaultRegion();

// The region's line in a block's own comment section ("QUOR region (*name*)
// (*type*) ..."), QuantRegionLine.cpp. Numbers keep their doubles; reading
// fills a default region and is FALSE when the number group is malformed.
int WriteRegionComment(const CQuantRegion& region, std::string& text);
int ReadRegionComment(CQuantRegion& region, const std::string& line);
