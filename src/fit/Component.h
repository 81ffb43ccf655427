// A synthetic component: one peak of a block's peak model, a line
// shape at a position with a FWHM and an area, each limited or linked to
// another component of the block by its index. Component.cpp holds the
// record, limits, links, shifts, evaluation and quantification;
// ComponentText.cpp the component-table texts and the constraint language.
#pragma once

#include "fit/LineShape.h"

#include <string>
#include <vector>

class CBlockTransform;

class CComponent {
public:
    // Line shape: the application's default XPS line shape, "GL(30)"
    // without an application, tabulated through the class-wide list.
    CComponent();
    // The same default shape, tabulated only when first used: for a reader
    // that sets the shape text and resolves it afterwards.
    struct DeferShape {};
    explicit CComponent(DeferShape);
    CComponent(const CComponent& other) = default;
    CComponent& operator=(const CComponent& other) = default;
    CComponent(CComponent&& other) noexcept = default;
    CComponent& operator=(CComponent&& other) noexcept = default;
    virtual ~CComponent() = default;

    // The copy around a fit: everything as by assignment except the
    // position group. Into a working copy (write_back false) a linked
    // position with a window becomes an unlinked position limited to the
    // window; written back (true) onto such a component only the position
    // is taken.
    bool CopyValues(const CComponent& source, bool write_back);

    // Parameter codes; the setters and getters take the plain numbers too.
    enum ParameterCode {
        PARAM_RSF = 1, PARAM_AREA = 3, PARAM_AREA_LIMITS = 4, PARAM_FWHM = 5, PARAM_FWHM_LIMITS = 6,
        PARAM_POSITION = 7, PARAM_POSITION_LIMITS = 8, PARAM_ASYMMETRY = 11, PARAM_PERCENT_CONC = 12
    };

    // Codes RSF, area, area limits, FWHM, FWHM limits, position, position
    // limits, % concentration; asymmetry is accepted without change.
    bool SetParameter(int code, double value, double second_value);
    // Codes RSF, area, FWHM, position, asymmetry (index of the line shape),
    // % concentration.
    bool GetParameter(int code, double& value) const;
    // Codes area (link factor), FWHM (link value), position (offset).
    bool SetLink(int code, double link_value, int index);
    bool SetLinkIndex(int code, int index);

    const std::string& GetName() const { return m_name; }
    // The component's own label flag: the tile labels and highlights it.
    int GetShowLabel() const { return m_show_label; }
    void ToggleShowLabel() { m_show_label = m_show_label ? 0 : 1; }
    // Name and tag setters turn "*)" and line breaks harmless (see MakeLineSafe).
    void SetName(const std::string& name);
    double GetRsf() const { return m_rsf; }
    double GetCorrection() const { return m_correction; }
    void SetCorrection(double value) { m_correction = value; }
    double GetEscapeDepth() const { return m_escape_depth; }
    void SetEscapeDepth(double value) { m_escape_depth = value; }
    const std::string& GetLineShapeText() const { return m_lineshape_text; }
    double GetUncorrectedRsf() const { return m_uncorrected_rsf; }
    void SetUncorrectedRsf(double value) { m_uncorrected_rsf = value; }
    double GetArea() const { return m_area; }
    double GetAreaMin() const { return m_area_min; }
    double GetAreaMax() const { return m_area_max; }
    int GetAreaLinkIndex() const { return m_area_link; }
    void SetAreaLinkIndex(int index) { m_area_link = index; }
    double GetAreaLinkFactor() const { return m_area_link_factor; }
    double GetFwhm() const { return m_fwhm; }
    double GetFwhmMin() const { return m_fwhm_min; }
    double GetFwhmMax() const { return m_fwhm_max; }
    int GetFwhmLinkIndex() const { return m_fwhm_link; }
    void SetFwhmLinkIndex(int index) { m_fwhm_link = index; }
    double GetFwhmLinkValue() const { return m_fwhm_link_value; }
    int GetFwhmLinkMode() const { return m_fwhm_link_mode; }
    void SetFwhmLinkMode(int mode) { m_fwhm_link_mode = mode; }
    double GetPosition() const { return m_position; }
    double GetPositionMin() const { return m_position_min; }
    double GetPositionMax() const { return m_position_max; }
    int GetPositionLinkIndex() const { return m_position_link; }
    void SetPositionLinkIndex(int index) { m_position_link = index; }
    double GetPositionLinkOffset() const { return m_position_link_offset; }
    void SetPositionLinkOffset(double offset) { m_position_link_offset = offset; }
    double GetPercentConc() const { return m_percent_conc; }
    double GetMass() const { return m_mass; }
    void SetMass(double mass) { m_mass = mass; }
    int GetCompIndex() const { return m_comp_index; }
    // Stores 0..15, anything else as -1.
    void SetCompIndex(int index) { m_comp_index = (index >= 0 && index <= 15) ? index : -1; }
    // The Comp Index as an index into a 16-entry colour table: a value read
    // from a file outside 0..15 gives -1 (no colour of its own).
    int GetColourIndex() const { return (m_comp_index >= 0 && m_comp_index <= 15) ? m_comp_index : -1; }
    double GetShift() const { return m_shift; }
    void SetShift(double shift) { m_shift = shift; }
    const std::string& GetTag() const { return m_tag; }
    void SetTag(const std::string& tag);
    int IsMarked() const { return m_marked; }
    void SetMarked(int marked) { m_marked = marked; }
    void ToggleMarked() { m_marked = m_marked ? 0 : 1; }
    double GetPercentConcStdev() const { return m_percent_conc_stdev; }
    void SetPercentConcStdev(double value) { m_percent_conc_stdev = value; }
    void SetAreaStdev(double value) { m_area_stdev = value; }
    void SetPositionStdev(double value) { m_position_stdev = value; }
    void SetFwhmStdev(double value) { m_fwhm_stdev = value; }
    bool GetParameterErrors(double& area_sd, double& position_sd, double& fwhm_sd) const;
    bool ClearErrors();
    // The shape's own text; after a rejected line-shape text, the parser's
    // report for it (the suggestion the component table offers).
    const std::string& GetParsedLineShapeText() const;
    // Set for a line shape tabulated from a data block.
    int GetLineShapeKeepSize() const { return Shape().m_keep_size; }
    double GetShapeAsymmetry() const { return Shape().GetAsymmetryIndex(); }

    // --- Limits and clamps: no allocation --------------------------------
    bool IsAreaFixed() const { return m_area_min == m_area_max; }
    bool IsFwhmFixed() const { return m_fwhm_min == m_fwhm_max; }
    bool IsPositionFixed() const { return m_position_min == m_position_max; }
    double GetAreaLimitRange() const;
    double GetFwhmLimitRange() const;
    double GetPositionLimitRange() const;
    bool IsAreaOutsideOrFixed() const;
    bool IsFwhmOutsideOrFixed() const;
    bool IsPositionOutsideOrFixed() const;
    // Store x only for an unlinked parameter with lower <= x <= upper.
    bool SetAreaInLimits(double x);
    bool SetFwhmInLimits(double x);
    bool SetPositionInLimits(double x);
    // y = x inside the limits (or linked), else the limit crossed and FALSE.
    bool ClampFwhm(double x, double& y) const;
    bool ClampPosition(double x, double& y) const;
    // The same for an area divided by `scale`.
    bool ClampArea(double x, double& y, double scale) const;
    // FWHM and both its limits exactly 1: no FWHM set yet.
    bool IsFwhmUnset() const { return m_fwhm == 1.0 && m_fwhm_min == 1.0 && m_fwhm_max == 1.0; }
    void ResetFwhm();
    bool HasPositionLinkWindow() const { return m_position_min != 0.0 && m_position_max != 0.0; }

    // --- Links -----------------------------------------------------------
    // One step of a link chain started at component `start`: combines the
    // link value (linked) or the parameter (unlinked) into the accumulator
    // and gives the next index; FALSE when the link returns to `start`.
    bool AccumulateAreaLink(int start, double& accumulator, int& next) const;
    bool AccumulateFwhmLink(int start, double& accumulator, int& next) const;
    bool AccumulatePositionLink(int start, double& accumulator, int& next) const;
    bool IsLinkedTo(int index) const;
    void RebaseLinksAfterRemoval(int index);
    int GetAreaSumTermCount() const { return static_cast<int>(m_area_sum_index.size()); }
    int GetAreaSumTermIndex(int i) const;
    double GetAreaSumTermFactor(int i) const;

    // --- Shifts and moves (stored abscissa) ------------------------------
    void ApplyShift(double s);
    void RemoveShift();
    void ShiftPosition(double d);
    // Moves the window of a linked position by x: the lower distance falls
    // and the upper one grows by x; a distance that ends below 1e-4 is 0.
    void ShiftPositionLinkWindow(double x);
    void NegateArea();

    // --- Evaluation: table look-ups, no allocation -----------------------
    double GetPeakValue(double x) const { return Shape().EvaluateScaled(x, m_position, m_fwhm, m_area); }
    // Full width of the line shape at `fraction` (0..1) of its maximum over
    // its FWHM; 0 when the shape has no usable maximum or width.
    double GetWidthRatioAtFraction(double fraction) const;
    double GetPeakDerivative(double x) const
    {
        return Shape().EvaluateDerivativeScaled(x, m_position, m_fwhm, m_area);
    }
    double EvaluateShape(double u) const { return Shape().Evaluate(u); }
    double EvaluateShapeDerivative(double u) const { return Shape().EvaluateDerivative(u); }
    void EvaluateShapeAndDerivative(double u, double& g, double& dg) const { Shape().EvaluateWithDerivative(u, g, dg); }
    double GetCentreHeight() const { return Shape().GetCentreHeight(m_position, m_fwhm, m_area); }
    double GetHeight() const { return Shape().GetHeightForArea(m_fwhm, m_area); }
    double GetWidthAtFraction(double f) const;
    // A "K(" step term after the first character of the line-shape text.
    bool HasStepBackground() const;
    // Adds the step background of the component to `values`, count values
    // at start + i step, over channels first..last (clipped to the array).
    bool AddStepBackground(double* values, int first, int last, int count, double start, double step,
                           double scale) const;
    // 0 miss, 1 near the top, 2 on the body; x stored, y display units.
    int HitTest(double x, double y, const CBlockTransform& transform) const;
    // Takes the first listed shape with the line-shape text, else parses
    // the text (a data shape reading the blocks of `data`) and lists the result.
    void ResolveLineShape(std::vector<CLineShape>& list, const CLineShapeDataFile* data = nullptr);

    // --- Quantification --------------------------------------------------
    bool CalculatePercentConcentration(double total);
    void CalculatePercentConcStdev(double total, double variance_sum);
    bool FormatPercentConcStdev(std::string& text) const;

    // "A".."Z" for 0..25, "AA".."ZZ" for 26..701; FALSE outside.
    static bool GetLetterLabel(int index, std::string& text);

    // --- Component-table texts and constraints (ComponentText.cpp) -------
    // The rows of the component table, one field of the component each;
    // the rows from the asymmetry index on are read only.
    enum Row {
        ROW_NAME, ROW_RSF, ROW_LINE_SHAPE, ROW_AREA, ROW_AREA_CONSTRAINT, ROW_FWHM, ROW_FWHM_CONSTRAINT,
        ROW_POSITION, ROW_POSITION_CONSTRAINT, ROW_TAG, ROW_COMP_INDEX, ROW_ASYMMETRY, ROW_PERCENT_CONC, ROW_COUNT
    };
    static std::string GetFieldName(int row);
    bool GetFieldText(int row, std::string& text, const CBlockTransform& transform) const;
    bool GetFieldTextToBuffer(int row, char* buffer, int buffer_size, const CBlockTransform& transform) const;
    bool GetFieldTextForReport(int row, std::string& text, const CBlockTransform& transform) const;
    // Applies typed text to a row; a rejected text leaves the component
    // as it was. `length` is not used.
    bool SetFieldText(int row, const std::string& text, int length, const CBlockTransform& transform,
                      bool use_list);
    // Reads "REF value [, lower [, upper]]" with REF a letter label.
    static bool ParseLinkText(const std::string& text, int& index, double& value, double& lower, double& upper);
    // Fills the area-sum terms from "A*f + B*g ..."; FALSE (terms kept as
    // they were) when the expression does not read.
    bool ParseAreaSum(const std::string& text);

    // Replaces "*)" by "* )" and line breaks by blanks, so that a text stays
    // inside its "(*...*)" field of a comment line.
    static void MakeLineSafe(std::string& text);

    std::string m_name = "No Name";
    int m_show_label = 0;
    double m_rsf = 1.0;
    double m_correction = 1.0;
    double m_escape_depth = 1.0;
    std::string m_lineshape_text;
    // Read through Shape() inside the class: a deferred default is tabulated there.
    mutable CLineShape m_lineshape;
    double m_uncorrected_rsf = 0.0;
    double m_area = 0.0;
    double m_area_min = 0.0;
    double m_area_max = 0.0;
    int m_area_link = -1;
    double m_area_link_factor = 1.0;
    std::string m_area_sum_text;
    std::vector<int> m_area_sum_index;
    std::vector<double> m_area_sum_factor;
    double m_fwhm = 1.0;
    double m_fwhm_min = 1.0;
    double m_fwhm_max = 1.0;
    int m_fwhm_link = -1;
    double m_fwhm_link_value = 1.0;
    int m_fwhm_link_mode = 1;
    double m_position = 90.0;
    double m_position_min = 90.0;
    double m_position_max = 90.0;
    int m_position_link = -1;
    double m_position_link_offset = 1.0;
    double m_percent_conc = 0.0;
    double m_mass = 0.0;
    int m_comp_index = -1;
    double m_shift = 0.0;
    std::string m_tag = "NoTag";
    int m_marked = 0;
    double m_area_stdev = 0.0;
    double m_position_stdev = 0.0;
    double m_fwhm_stdev = 0.0;
    double m_percent_conc_stdev = 0.0;
    // The parser's report for the last rejected line-shape text; empty
    // after a successful parse.
    std::string m_rejected_lineshape_report;

private:
    const CLineShape& Shape() const
    {
        if (m_shape_deferred)
            TabulateDeferredShape();
        return m_lineshape;
    }
    void TabulateDeferredShape() const;

    // m_lineshape holds only the default's text, not yet tabulated.
    mutable bool m_shape_deferred = false;

    bool SetConstraintText(int row, const std::string& text, const CBlockTransform& transform);
};

// The component's line in a block's own comment section ("QUOR comp (*name*)
// (*shape*) Area ..."), ComponentLine.cpp. Numbers keep their doubles;
// reading fills a default component and is FALSE when the Area, FWHM,
// Position or RSF group does not read.
int WriteComponentComment(const CComponent& component, std::string& text);
int ReadComponentComment(CComponent& component, const std::string& line);
