/*
 * Builds a property page whose check boxes feed four flags, while its buttons call out to the
 * application, the display pages target or the owning sheet. The constructor lays out the controls
 * and then binds each click to a handler; DoDataExchange moves the flags between controls and
 * members. Saved defaults go through the application, and page formats are first gathered by the
 * target. Fonts pass through the sheet, and a clicked flag, an accepted font or a changed shape
 * list marks the page modified.
 */
#include "pages/display/TileDsplyGlobal.h"

#include "app/QuorXPSApp.h"
#include "pages/display/DisplayPagesTarget.h"
#include "pages/display/DrawShapesDialog.h"
#include "pages/display/PageFont.h"
#include "pages/display/TileDisplayPropSh.h"
#include "platform/DataExchange.h"
#include "platform/DesktopReporter.h"
#include "platform/DesktopServices.h"
#include "tiles/TileDisplay.h"

CTileDsplyGlobal::CTileDsplyGlobal() : CPropertyPage(172, "Global")
{
    BeginColumns();
    BeginGroup(-1, "Apply");
    AddCheckBox(kApplyToAll, "Apply To All Tiles", {}, qx::kStyleGroup);
    AddCheckBox(kIncludeXRange, "Include X axis range");
    AddCheckBox(kIncludeYRange, "Include Y axis range");
    AddCheckBox(kIncludeTitle, "Include Title");
    EndGroup();
    BeginGroup(-1, "Tile");
    AddButton(kSetAllFonts, "Set All Fonts");
    AddButton(kEditShapes, "Edit Shapes List");
    AddButton(kRestoreDefaults, "Restore Default Settings");
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Default Display");
    AddButton(kSaveColours, "Save Default Colours");
    AddButton(kSaveSettings, "Save Default Settings");
    AddButton(kSaveFonts, "Save Default Fonts");
    AddButton(kSavePageFormat, "Save Default Page Tile Format");
    EndGroup();
    BeginGroup(-1, "Alternative Display");
    AddButton(kSaveAltColours, "Save Alt Display Colours");
    AddButton(kSaveAltSettings, "Save Alt Display Settings");
    AddButton(kSaveAltFonts, "Save Alt Display Fonts");
    AddButton(kSaveAltPageFormat, "Save Alt Display Page Tile Format");
    EndGroup();
    EndColumns();

    for (int id : {kApplyToAll, kIncludeXRange, kIncludeYRange, kIncludeTitle})
        OnClicked(id, [this] { SetModified(); });
    // The arguments are colours, settings, fonts and alternative, in that order: (false, false,
    // true, true) asks for just the fonts, in the alternative set.
    OnClicked(kSaveColours, [this] { SaveDefaults(true, false, false, false); });
    OnClicked(kSaveSettings, [this] { SaveDefaults(false, true, false, false); });
    OnClicked(kSaveFonts, [this] { SaveDefaults(false, false, true, false); });
    OnClicked(kSaveAltColours, [this] { SaveDefaults(true, false, false, true); });
    OnClicked(kSaveAltSettings, [this] { SaveDefaults(false, true, false, true); });
    OnClicked(kSaveAltFonts, [this] { SaveDefaults(false, false, true, true); });
    OnClicked(kSavePageFormat, [this] { SavePageFormat(false); });
    OnClicked(kSaveAltPageFormat, [this] { SavePageFormat(true); });
    OnClicked(kRestoreDefaults, [this] { RestoreDefaults(); });
    OnClicked(kSetAllFonts, [this] { SetAllFonts(); });
    OnClicked(kEditShapes, [this] { EditShapes(); });
}

void CTileDsplyGlobal::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Check(dx, kApplyToAll, m_apply_to_all);
    qx::DDX_Check(dx, kIncludeXRange, m_include_x_range);
    qx::DDX_Check(dx, kIncludeYRange, m_include_y_range);
    qx::DDX_Check(dx, kIncludeTitle, m_include_title);
}

void CTileDsplyGlobal::SaveDefaults(bool colours, bool settings, bool fonts, bool alternative)
{
    // The fourth argument, the page tile format, stays false here; SavePageFormat is the one that
    // sets it. Without an application object the click does nothing.
    if (CQuorXPSApp* app = GetQuorXPSApp())
        app->WriteDisplayDefaults(colours, settings, fonts, false, alternative, &qx::DesktopReporter());
}

void CTileDsplyGlobal::SavePageFormat(bool alternative)
{
    IDisplayPagesTarget* target = GetDisplayPagesTarget();
    CQuorXPSApp* app = GetQuorXPSApp();
    if (!target || !app)
        return;
    // The presets are stored first because the write below receives just flags, not the formats
    // themselves. Both objects are checked beforehand so that neither step runs alone.
    target->StoreTileFormatPresets();
    app->WriteDisplayDefaults(false, false, false, true, alternative, &qx::DesktopReporter());
}

// The tiles on the page and the sheet's pages keep their settings.
void CTileDsplyGlobal::RestoreDefaults()
{
    if (!qx::Desktop().Ask(kRestoreQuestion))
        return;
    if (CQuorXPSApp* app = GetQuorXPSApp())
        app->ReadDisplayDefaults(0);
    // Told after the read, so that the target works with the restored defaults.
    if (IDisplayPagesTarget* target = GetDisplayPagesTarget())
        target->DisplayDefaultsRestored();
}

void CTileDsplyGlobal::SetAllFonts()
{
    auto* sheet = dynamic_cast<CTileDisplayPropSh*>(GetSheet());
    // The font dialog opens on the sheet's axes font; without such a sheet it starts from the font
    // this page last held.
    if (sheet)
        sheet->GetAxesFont(m_font, m_font_colour);
    if (!ChooseDisplayFont(m_font, m_font_colour))
        return;
    // Reached only once a font was accepted, so cancelling neither marks the page modified nor
    // changes the sheet's fonts.
    SetModified();
    if (sheet)
        sheet->SetAllFonts(m_font, m_font_colour);
}

void CTileDsplyGlobal::EditShapes()
{
    if (CDrawShapesDialog::EditActiveTileShapes())
        SetModified();
}
