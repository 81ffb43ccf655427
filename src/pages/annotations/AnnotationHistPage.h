// "Annotation History": lists the active block's annotations, loads one
// into its controls, rewrites, duplicates or deletes them, moves them by
// mouse drags, and sets the annotation font factor and the tile ruler.
#pragma once

#include "annotations/Annotate.h"

#include "pages/annotations/AnnotationPageStyle.h"
#include "platform/PropertyPage.h"

#include <string>
#include <vector>

class CAnnotationPrSh;
class CVamasBlock;

class CAnnotationHistPage : public qx::CPropertyPage {
public:
    enum : int {
        kList = 1243, kDelete = 1244, kFont = 1258, kVertical = 1259, kDisplay = 1260, kData = 1261, kText = 1262,
        kApply = 1263, kApplyParameters = 1264, kDuplicate = 1265, kAngle = 1521, kSmaller = 1802, kNormal = 1803,
        kLarger = 1804, kRuler = 1805,
    };

    CAnnotationHistPage();
    void DoDataExchange(qx::CDataExchange& dx) override;
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    void LoadFromBlock(CVamasBlock* block);
    void SelectAnnotation(int index);
    int DragAnnotation(double x, double y, int press_x, int press_y, int mode);

    void Apply();
    void ApplyParametersOnly();
    void Duplicate();
    void Delete();
    // 0 smaller (x 0.9), 1 normal (1), 2 larger (x 1.1).
    void ChangeFontSize(int which);
    // Takes the ruler text when it holds a line break.
    void RulerChanged();
    // "%lg cm, BM x %d" (or "in") from the application's settings.
    static std::string RulerText();
    // The list's cell text of an annotation's command or text.
    static std::string CellText(const std::string& text);

    AnnotationPageStyle m_style;
    int m_selected = -1;
    // The picked annotation as it was picked (or last applied): "Apply" acts
    // on it wherever it now stands, and on nothing when it is gone.
    CAnnotate m_picked;
    int m_position_type = -1;
    int m_vertical = 0;
    std::string m_text;
    double m_angle = 0.0;
    int m_size_increment = 1;
    std::string m_ruler;

private:
    CAnnotationPrSh* Sheet() const;
    void ReadControls();
    void WriteControls();
    // Rewrites colour, font, angle and units; false for an angle outside 0..360.
    bool Restyle(class CAnnotate& annotation, const class CBlockTransform& transform) const;
    void Changed(CVamasBlock* block);
    // The index of the picked annotation in `block`: the picked index when
    // the same annotation stands there, else its first copy; -1 when gone.
    int FindPicked(const CVamasBlock& block) const;
};
