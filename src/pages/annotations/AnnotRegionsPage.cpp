/*
 * Builds the command for a regions or ratio table from 17 switches and adds it through the shared
 * annotation sheet code. DoDataExchange fills the static flags, ratio choice and page members from
 * the controls, and Compose then reads them without changing them. Style, ratio and flags outlive
 * the page, whereas the position type starts at 0 with each new one.
 */
#include "pages/annotations/AnnotRegionsPage.h"

#include "pages/annotations/AnnotationPrSh.h"
#include "platform/DataExchange.h"
#include "platform/StringUtil.h"

// The position in this table is also the index into Flags and the order of tokens in the command.
// Each token begins with a space, so they can be appended with no separator.
const CAnnotRegionsPage::Switch CAnnotRegionsPage::kSwitchTable[kSwitches] = {
    {1492, "Exclude Area", " ExArea"},
    {1498, "Include Area StDev", " InStDevArea"},
    {1505, "Include Pos. StDev", " InStDevPosition"},
    {1506, "Include FWHM. StDev", " InStDevFWHM"},
    {1499, "Include Area %Rel. Error", " InRelErrArea"},
    {1495, "Exclude At%", " ExConcentration"},
    {1490, "Exclude Position", " ExPosition"},
    {1491, "Exclude FWHM", " ExFWHM"},
    {1493, "Include At% StDev", " InAtomStDev"},
    {1496, "Include RSF", " InRSF"},
    {1497, "Include BG Type", " InBGType"},
    {1494, "Name From TAG", " USE_TAG_LABEL"},
    {1500, "Include Ratio", " InRatio"},
    {1501, "Include S:N", " InSignalToNoise"},
    {1502, "Include Signal Hght (CPBIN)", " InHeightCPBIN"},
    {1504, "Include Peak Hght (CPBIN)", " InPeakHghtCPBIN"},
    {1503, "Include Bg Noise", " InBgNoise"},
};

AnnotationPageStyle& CAnnotRegionsPage::Style()
{
    static AnnotationPageStyle style = AnnotationPageStyle::Initial();
    return style;
}

int& CAnnotRegionsPage::Ratio()
{
    static int ratio = 0;
    return ratio;
}

// Points to the first of kSwitches shared entries, so a valid index runs from 0 to kSwitches - 1.
int* CAnnotRegionsPage::Flags()
{
    static int flags[kSwitches] = {};
    return flags;
}

CAnnotRegionsPage::CAnnotRegionsPage() : CPropertyPage(164, "Regions", kAnnotationPageSize)
{
    Style();
    BeginColumns();
    for (int i = 0; i < kSwitches; ++i) {
        // Nine switches fill the first column; the other eight share the second with the ratio
        // box, which has its own storage and is not in the table.
        if (i == 9)
            NextColumn();
        AddCheckBox(kSwitchTable[i].id, kSwitchTable[i].text);
    }
    AddCheckBox(kRatio, "Ratio Uncorrected Height");
    NextColumn();
    BeginGroup(-1, "Position");
    AddRadioButton(kDisplay, "Display", {}, qx::kStyleGroup);
    AddRadioButton(kData, "Data");
    EndGroup();
    AddButton(kFont, "Font");
    AddButton(kApply, "Apply");
    EndColumns();
    AddEdit(kPreview, {}, qx::kStyleReadOnly);
    OnClicked(kApply, [this] { Apply(); });
    OnClicked(kFont, [] { Style().Choose(); });
}

void CAnnotRegionsPage::DoDataExchange(qx::CDataExchange& dx)
{
    for (int i = 0; i < kSwitches; ++i)
        qx::DDX_Check(dx, kSwitchTable[i].id, Flags()[i]);
    qx::DDX_Check(dx, kRatio, Ratio());
    qx::DDX_Radio(dx, kDisplay, m_position_type);
    qx::DDX_Text(dx, kPreview, m_preview);
}

bool CAnnotRegionsPage::Compose(std::string& command) const
{
    // The ratio box changes only the kind; the switches apply to both. With it and the boxes for
    // "Exclude Area" and "Include RSF" ticked, the command starts "annot ratio v2315 ExArea
    // InRSF".
    command = Ratio() ? "annot ratio" : "annot regions";
    command += " v2315";
    for (int i = 0; i < kSwitches; ++i)
        if (Flags()[i])
            command += kSwitchTable[i].token;
    // A false result leaves the command without its style, so it must not be used.
    if (!CAnnotationPrSh::AppendTablePosition(*this, command, m_position_type, " Display 0.05 0.05"))
        return false;
    Style().Append(command, 0);
    return true;
}

void CAnnotRegionsPage::Apply()
{
    const auto compose = [this](std::string& command) { return Compose(command); };
    CAnnotationPrSh::ApplyComposed(*this, m_preview, compose, nullptr);
}
