/*
 * Composes one of ten table commands from eight table types, a tag option and 21 switches. The
 * constructor lays out the controls, DoDataExchange moves their states to and from Kept and the
 * page's own members, and Compose joins kind, switch tokens, position and style in that order.
 * Flag hides where a switch is stored, so the exchange and Compose can both walk kSwitchTable by
 * index. Compose can also change the settings, since it clears a tag option the chosen table does
 * not support.
 */
#include "pages/annotations/AnnotQuantPage.h"

#include "pages/annotations/AnnotationPrSh.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"

namespace {
// Positions in kSwitchTable of the switches that need special handling; they must follow any
// change in the table's order.
enum { kQuantPositionStdev = 15, kQuantFwhmStdev = 16, kQuantConcentration = 20 };
}  // namespace

const CAnnotQuantPage::Switch CAnnotQuantPage::kSwitchTable[kSwitches] = {
    {1586, "Exclude Variable", " ExVariable"},     {1583, "Exclude Area", " ExArea"},
    {1597, "Include Area", " InProfileArea"},      {1581, "Exclude Position", " ExPosition"},
    {1584, "Exclude Line Shape", " ExLineShape"},  {1598, "Include BG Type", " InBGType"},
    {1582, "Include FWHM", " InFWHM"},             {1588, "Include RSF", " InRSF"},
    {1589, "Include Wt%", " InMassConc"},          {1594, "Include Height", " InPkHeight"},
    {1596, "Include Peak to Peak", " InPkToPk"},   {1595, "Include % Peak to Peak", " InConcPkToPk"},
    {1590, "Include Mass", " InAvMass"},           {1587, "Name From TAG", " USE_TAG_LABEL"},
    {1591, "Include Area StDev", " InAreaStDev"},  {1600, "Include Pos. StDev", " InPositionStDev"},
    {1601, "Include FWHM StDev", " InFWHMStDev"},  {1592, "Include Position", " InProfilePosition"},
    {1593, "Include Lib RSF", " InLibRSF"},        {1599, "Include TAG", " InTransTAG"},
    {1585, "Exclude Conc.", " ExConcentration"},
};

CAnnotQuantPage::Settings& CAnnotQuantPage::Kept()
{
    static Settings settings;
    return settings;
}

// Two standard deviation switches live in the page and start clear with each new one; the others
// come from the shared settings. The index is not checked and must be from 0 to kSwitches - 1.
int& CAnnotQuantPage::Flag(int index)
{
    if (index == kQuantPositionStdev)
        return m_position_stdev;
    if (index == kQuantFwhmStdev)
        return m_fwhm_stdev;
    return Kept().flags[index];
}

CAnnotQuantPage::CAnnotQuantPage() : CPropertyPage(180, "Quantification", kAnnotationPageSize)
{
    // This list and the next hold positions in kSwitchTable, in screen order. Together they name
    // each of the 21 switches once. A switch added to the table must go into one of them, or it
    // gets no check box while DoDataExchange still exchanges its id.
    Kept();
    // Columns of the table switches; those of the profile tables grouped apart.
    static const int kTableSwitches[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 18, 20};
    static const int kProfileSwitches[] = {17, 2, 14, 19, 15, 16};
    BeginColumns();
    for (std::size_t i = 0; i < std::size(kTableSwitches); ++i) {
        if (i == 8)
            NextColumn();
        AddCheckBox(kSwitchTable[kTableSwitches[i]].id, kSwitchTable[kTableSwitches[i]].text);
    }
    NextColumn();
    BeginGroup(-1, "Table");
    // The eight types are added in the order of kKinds in Compose, where table_type serves as the
    // index. Their control ids are not consecutive, so the order here is what matters.
    AddRadioButton(kRegions, "Regions", {}, qx::kStyleGroup);
    AddRadioButton(kComps, "Comps");
    AddRadioButton(kBoth, "Both");
    AddRadioButton(kBothActive, "Both from Active Tile Only");
    AddRadioButton(kRegionsProfile, "Regions in Profile Format");
    AddRadioButton(kCompsProfile, "Comps in Profile Format");
    AddRadioButton(kBothProfile, "Both in Profile Format");
    AddRadioButton(kBothProfileActive, "Both in Profile Format Active Tile Only");
    EndGroup();
    AddCheckBox(kUseTagField, "Use Tag Field");
    NextColumn();
    BeginGroup(-2, "Profile Format Only");
    for (int index : kProfileSwitches)
        AddCheckBox(kSwitchTable[index].id, kSwitchTable[index].text);
    EndGroup();
    BeginGroup(-3, "Position");
    AddRadioButton(kDisplay, "Display", {}, qx::kStyleGroup);
    AddRadioButton(kData, "Data");
    EndGroup();
    AddButton(kFont, "Font");
    AddButton(kApply, "Apply");
    EndColumns();
    AddEdit(kPreview, {}, qx::kStyleReadOnly);
    OnClicked(kApply, [this] { Add(); });
    OnClicked(kFont, [] { Kept().style.Choose(); });
}

void CAnnotQuantPage::DoDataExchange(qx::CDataExchange& dx)
{
    for (int i = 0; i < kSwitches; ++i)
        qx::DDX_Check(dx, kSwitchTable[i].id, Flag(i));
    qx::DDX_Radio(dx, kRegions, Kept().table_type);
    qx::DDX_Check(dx, kUseTagField, Kept().use_tags);
    qx::DDX_Radio(dx, kDisplay, Kept().position_type);
    qx::DDX_Text(dx, kPreview, m_preview);
}

bool CAnnotQuantPage::Compose(std::string& command)
{
    Settings& s = Kept();
    static const char* const kKinds[] = {"annot quant basic",    "annot quant",         "annot quant all",
                                         "annot quant all active", "annot profile regions", "annot profile comps",
                                         "annot profile all",    "annot profile all active"};
    // A type outside 0 to 7 falls back to 1, the components table, which keeps the index into
    // kKinds valid.
    const int type = s.table_type >= 0 && s.table_type <= 7 ? s.table_type : 1;
    // Tags work only with types 0 and 1. Types 4 and 5 get the profile message and the other
    // higher types the one for Both, including the two Both profile types. Clearing the option
    // lets composing go on with the plain kind, so the user gets an untagged table and not a
    // failure.
    if (s.use_tags && type >= 2) {
        qx::Desktop().Message(type == 4 || type == 5 ? kTagsProfile : kTagsBoth);
        s.use_tags = 0;
    }
    // A set option now implies type 0 or 1, so one test is enough to pick the tagged kind.
    if (s.use_tags)
        command = type == 0 ? "annot quant tagr" : "annot quant tagc";
    else
        command = kKinds[type];
    command += " v2315";
    for (int i = 0; i < kSwitches; ++i) {
        if (!Flag(i))
            continue;
        // With type 1, tags on and only "Exclude Conc." ticked, the command starts "annot quant
        // tagc v2315" with no switch token; with type 0 the token is kept.
        if (i == kQuantConcentration && type == 1 && s.use_tags)
            continue;
        command += kSwitchTable[i].token;
    }
    if (!CAnnotationPrSh::AppendTablePosition(*this, command, s.position_type, " Display 0.05 0.05"))
        return false;
    s.style.Append(command, 0);
    return true;
}

void CAnnotQuantPage::Add()
{
    CAnnotationPrSh::ApplyComposed(*this, m_preview, [this](std::string& command) { return Compose(command); },
                                   nullptr);
}
