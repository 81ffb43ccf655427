// The normalised profile of one synthetic peak, parsed from a short text
// ("GL(30)", "LA(40)") and tabulated once into a fine and a coarse table,
// then evaluated by table look-up.
#pragma once

#include <string>
#include <vector>

class CLineShape {
public:
    CLineShape();
    CLineShape(const CLineShape& other) = default;
    CLineShape& operator=(const CLineShape& other) = default;
    CLineShape(CLineShape&& other) noexcept = default;
    CLineShape& operator=(CLineShape&& other) noexcept = default;
    virtual ~CLineShape() = default;

    // Parses `text` in the line-shape language and tabulates it; with
    // `use_list` a text already in the class-wide list is copied from there.
    bool SetFromText(const std::string& text, bool use_list, bool wide_grid);

    // Evaluation: constant time, no allocation, no change to the object.
    double Evaluate(double u) const;
    double EvaluateDerivative(double u) const;
    double EvaluateScaled(double x, double centre, double width, double area) const;
    double EvaluateDerivativeScaled(double x, double centre, double width, double area) const;
    double GetCentreHeight(double position, double fwhm, double area) const;
    double GetHeightForArea(double fwhm, double area) const;
    double GetAsymmetryIndex() const { return m_asymmetry; }
    double GetDataPosition() const { return m_data_position; }
    const std::string& GetText() const { return m_text; }

    // Class-wide list of tabulated shapes keyed by their text.
    static bool ClearList();
    static int GetListSize();
    static std::string GetListText(int index);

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
};
