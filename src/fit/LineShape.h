// The normalised profile of one synthetic peak, parsed from a short text
// ("GL(30)", "LA(40)") and tabulated once into a fine and a coarse table,
// then evaluated by table look-up.
#pragma once

#include <string>
#include <vector>

class CLineShapeDataFile;
struct CLineShapeBlockData;

class CLineShape {
public:
    CLineShape();
    // Without tables: for a shape that is assigned or parsed before use; until
    // then it evaluates to zero everywhere, as the zero tables of the default.
    struct Untabulated {};
    explicit CLineShape(Untabulated) {}
    CLineShape(const CLineShape& other) = default;
    CLineShape& operator=(const CLineShape& other) = default;
    CLineShape(CLineShape&& other) noexcept = default;
    CLineShape& operator=(CLineShape&& other) noexcept = default;
    virtual ~CLineShape() = default;

    // Parses `text` in the line-shape language and tabulates it. With
    // `use_list` a text already in the class-wide list is copied from there
    // and a newly parsed shape is added to it. With `wide_grid` the fine
    // table is tabulated at a step of 0.1 (unless the grid is kept).
    // On failure the tables and every other field stay as they were; only
    // the text takes the parser's report ("Parameter Error", the refused
    // normal form or a formula error). A text that names a block takes its
    // data from `data`, the file the caller works on; without one, from the
    // current file of the connected line-shape services.
    bool SetFromText(const std::string& text, bool use_list = false, bool wide_grid = false,
                     const CLineShapeDataFile* data = nullptr);
    bool SetFromListOrText(const std::string& text, const CLineShapeDataFile* data = nullptr);

    // Evaluation: constant time, no allocation, no change to the object.
    double Evaluate(double u) const;
    double EvaluateDerivative(double u) const;
    // Both of the above at one abscissa, sharing the table position.
    void EvaluateWithDerivative(double u, double& value, double& derivative) const;
    double EvaluateScaled(double x, double centre, double width, double area) const;
    double EvaluateDerivativeScaled(double x, double centre, double width, double area) const;
    double GetCentreHeight(double position, double fwhm, double area) const;
    double GetHeightForArea(double fwhm, double area) const;
    double GetAsymmetryIndex() const { return m_asymmetry; }
    double GetDataPosition() const { return m_data_position; }
    const std::string& GetText() const { return m_text; }
    // Full width at `fraction` of the maximum, in units of the FWHM parameter.
    double GetWidthAtFraction(double fraction) const;

    // Class-wide list of tabulated shapes keyed by their text. It holds each
    // normal form once and stops growing at a fixed number of entries and
    // table points; shapes past that limit are parsed but not listed.
    static bool ClearList();
    static int GetListSize();
    static std::string GetListText(int index);
    static constexpr int kMaxListEntries = 256;
    static constexpr long long kMaxListTablePoints = 1000000;

    // Analytic builders. Each overwrites the fine and coarse tables and the
    // fields that describe them; false leaves the value tables as they were
    // unless stated otherwise.
    bool TabulateGL(int type, double mixing, double tail, int window, double x1, double x2, double x3);
    bool TabulateIR(int type, double mixing, double tail, double tail_length);
    bool TabulateLA(double alpha, double beta, int window, int kind);
    bool TabulateLF(double alpha, double beta, double w, int window, int passes, int kind);
    bool TabulateDS(double alpha, int window, int type, double b, int half_area);
    bool TabulateFTail(double alpha, double weight, int window, int type, double mixing, int half_area);
    bool TabulateETail(double alpha, double weight, int window, int type, double mixing, int half_area);
    bool TabulateALeft(double skew, double weight, int window, int type, double mixing, int half_area);
    bool TabulateARight(double skew, double weight, int window, int type, double mixing, int half_area);
    bool TabulateVS(double width, double spacing, double h2, double h3, double h4, double h5, double h6, int window,
                    int type, double mixing);
    bool TabulatePGL(double g, double l);
    bool TabulateVoigt(double a, double b);

    // Composite, formula and data shapes; the text arguments are rewritten
    // to the normal form or to an error report.
    bool TabulateKLOA(std::string& text, const CLineShapeDataFile* data = nullptr);
    bool TabulateFormula(std::string& text);
    bool SetStepOrTailText(std::string& text, const CLineShapeDataFile* data = nullptr);
    bool TabulateStep(double x, int window);
    bool TabulateBackgroundTail(int window, double c, double d, double t0, int iterations, double scale);
    bool SetFromDataBlock(const std::string& text, const CLineShapeDataFile* data = nullptr);
    bool SetFromNamedBlock(const std::string& text, const CLineShapeDataFile& file);
    bool SetFromIrregularBlock(const std::string& text, const CLineShapeDataFile& file);
    bool TabulateFromBlock(const CLineShapeBlockData* block);
    // True when the text names a block of the file, as a data shape would.
    static bool NamesDataBlock(const std::string& text, const CLineShapeDataFile& file);

    // Shared operations of the builders.
    void SetTableSize(int count);
    // The four tables, m_count zeros each.
    void ZeroTables();
    void CentreOnMaximum(double* values, int count) const;
    bool MeasureWidth();
    bool NormaliseArea();

    std::string m_text;
    int m_keep_size = 0;
    double m_step = 0.025;
    double m_coarse_step = 1.0;
    int m_count = 601;
    std::vector<double> m_table;
    std::vector<double> m_table_derivative;
    std::vector<double> m_coarse_table;
    std::vector<double> m_coarse_derivative;
    double m_peak_offset = 0.0;
    int m_peak_index = 300;
    double m_width_scale = 1.0;
    double m_asymmetry = 0.0;
    double m_data_position = 0.0;
    int m_max_index = 0;
    int m_centre_on_maximum = 0;

private:
    // The parse proper, run on a working copy by SetFromText.
    bool ParseText(std::string text, bool wide_grid, const CLineShapeDataFile* data);
    bool ParseRows(std::string& text, bool& matched);
    void FillDerivatives();
    // Evaluation: the fine table's position of the scaled abscissa v, and the
    // unscaled look-up of a value (or derivative) table pair at v.
    double FinePosition(double v) const;
    bool HasTables(const std::vector<double>& fine, const std::vector<double>& coarse) const;
    double Lookup(const std::vector<double>& fine, const std::vector<double>& coarse, double v, double p,
                  bool derivative) const;

    // Work grid: the whole coarse span at the fine step.
    struct WorkGrid {
        long long r = 0;
        long long n = 0;
        long long w = 0;
    };
    bool GetWorkGrid(WorkGrid& grid) const;
    double WorkAbscissa(const WorkGrid& grid, long long i) const { return m_step * static_cast<double>(i - grid.w); }
    static double WorkArea(const std::vector<double>& work, double step);
    void TransferWork(const std::vector<double>& work, const WorkGrid& grid, bool clamp_ends);
    bool ApplyWindow(std::vector<double>& work, int window, int passes) const;
    bool FinishWork(std::vector<double>& work, const WorkGrid& grid, double area, bool measure);
    bool TabulateTail(int kind, double a, double weight, int window, int type, double mixing, int half_area);
    void ScaleTables(double factor);
    // Both tables about the middle index from value(u, from_peak), where
    // from_peak marks the indices from the peak on; then width and area.
    template <class Value>
    void TabulateCentred(Value value);
};
