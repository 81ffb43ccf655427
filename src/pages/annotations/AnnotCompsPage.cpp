/*
 * Turns twelve check boxes, a position choice and a font style into the text of one annotation
 * command. The constructor builds the controls and ties each of the three add buttons to Add with
 * its own command kind. DoDataExchange moves the control states to and from the settings in Kept,
 * and Compose reads them there. Those settings are static, so page objects made later in the run
 * start from the same choices, while the preview text belongs to the page.
 */
#include "pages/annotations/AnnotCompsPage.h"

#include "pages/annotations/AnnotationPrSh.h"
#include "platform/DataExchange.h"

#include <string_view>

namespace {
// Positions in kSwitchTable, and so in Settings::flags, of the switches the index table tests one
// by one. Reordering the table without changing these numbers would make Compose test the wrong
// box.
enum { kFlagLineShape = 1, kFlagFwhm = 3, kFlagPosition = 4, kFlagConcentration = 5, kFlagTags = 6, kFlagRatio = 9 };
}  // namespace

const CAnnotCompsPage::Switch CAnnotCompsPage::kSwitchTable[kSwitches] = {
    {1431, "Include Constraints", " Constr"},   {1432, "Exclude Line Shape", " ExLineShape"},
    {1434, "Exclude Area", " ExArea"},          {1433, "Exclude FWHM", " ExFWHM"},
    {1435, "Exclude Position", " ExPosition"},  {1436, "Exclude % Area", " ExConcentration"},
    {1437, "Name from TAG", " USE_TAG_LABEL"},  {1438, "Include %St Dev", " InAtomStDev"},
    {1439, "Include Pos Offset", " InOffset"},  {1440, "Include Ratio", " InRatio"},
    {1441, "Include RSF", " InRSF"},            {1442, "Include TF x MFP", " InTFMFP"},
};

CAnnotCompsPage::Settings& CAnnotCompsPage::Kept()
{
    static Settings settings;
    return settings;
}

CAnnotCompsPage::CAnnotCompsPage() : CPropertyPage(166, "Components", kAnnotationPageSize)
{
    // The first call creates the settings, so the initial style is fetched when a page is first
    // built, not at the first exchange or click.
    Kept();
    BeginColumns();
    for (int i = 0; i < kSwitches; ++i) {
        if (i == 6)
            NextColumn();
        AddCheckBox(kSwitchTable[i].id, kSwitchTable[i].text);
    }
    NextColumn();
    BeginGroup(-1, "Position");
    AddRadioButton(kDisplay, "Display", {}, qx::kStyleGroup);
    AddRadioButton(kData, "Data");
    EndGroup();
    AddButton(kFont, "Font");
    AddButton(kApply, "Apply");
    AddButton(kRsfTable, "Add Table of Comps with Non-zero RSFs");
    AddButton(kIndexTable, "Add Comp Index Table");
    EndColumns();
    AddEdit(kPreview, {}, qx::kStyleReadOnly);
    OnClicked(kApply, [this] { Add("annot comps"); });
    OnClicked(kRsfTable, [this] { Add("annot rsfcomps"); });
    OnClicked(kIndexTable, [this] { Add("annot indexcomps"); });
    OnClicked(kFont, [] { Kept().style.Choose(); });
}

void CAnnotCompsPage::DoDataExchange(qx::CDataExchange& dx)
{
    for (int i = 0; i < kSwitches; ++i)
        qx::DDX_Check(dx, kSwitchTable[i].id, Kept().flags[i]);
    qx::DDX_Radio(dx, kDisplay, Kept().position_type);
    qx::DDX_Text(dx, kPreview, m_preview);
}

bool CAnnotCompsPage::Compose(const char* kind, std::string& command) const
{
    const Settings& s = Kept();
    command = kind;
    command += " v2315";
    // The index table asks for three of its columns with In tokens, so an Exclude box left clear
    // adds the token. With no box ticked the command starts "annot indexcomps v2315 InLineShape
    // InFWHM InPosition"; ticking "Exclude FWHM" drops InFWHM. Boxes not tested here have no
    // effect on this kind.
    if (std::string_view(kind) == "annot indexcomps") {
        if (!s.flags[kFlagLineShape])
            command += " InLineShape";
        if (!s.flags[kFlagFwhm])
            command += " InFWHM";
        if (!s.flags[kFlagPosition])
            command += " InPosition";
        if (s.flags[kFlagRatio])
            command += " InRatio";
        if (s.flags[kFlagConcentration])
            command += " ExConcentration";
        if (s.flags[kFlagTags])
            command += " USE_TAG_LABEL";
    } else {
        for (int i = 0; i < kSwitches; ++i)
            if (s.flags[i])
                command += kSwitchTable[i].token;
    }
    // On false the command is left half built, without position or style, so a caller must go by
    // the result.
    if (!CAnnotationPrSh::AppendTablePosition(*this, command, s.position_type, " Display 0.05 0.2"))
        return false;
    s.style.Append(command, 0);
    return true;
}

void CAnnotCompsPage::Add(const char* kind)
{
    const auto compose = [this, kind](std::string& command) { return Compose(kind, command); };
    CAnnotationPrSh::ApplyComposed(*this, m_preview, compose, nullptr);
}
