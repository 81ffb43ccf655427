// Every dialog and property sheet of the program that the offscreen layout
// check (tests/platform_qt/DialogLayoutTest.cpp) builds and inspects: no two
// controls overlap, no text is cut, the window fits 1024 x 768, and a PNG of
// each goes into the build folder. Add a dialog with one line in a test
// source of the desktop tests:
//
//     QX_LAYOUT_DIALOG(PeakPosition, [] { return std::make_unique<CPeakPositionDlg>(); });
//     QX_LAYOUT_SHEET(Display, [] {
//         test::SheetUnderTest s("Display");
//         s.Add<CGeometryPage>();
//         s.Add<CDisplayPage>();
//         return s;
//     });
#pragma once

#include "platform/Dialog.h"
#include "platform/PropertyPage.h"
#include "platform/PropertySheet.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test {

// A sheet with the pages it shows (a sheet does not own its pages).
struct SheetUnderTest {
    explicit SheetUnderTest(std::string caption) : sheet(std::make_unique<qx::CPropertySheet>(std::move(caption))) {}
    // Builds a page of the given class, shows it in the sheet and keeps it alive in pages. Page
    // must derive from qx::CPropertyPage, or the pointer will not convert on its way into the
    // vector. The typed reference that comes back lets a factory set members of the page before it
    // returns the sheet.
    template <class Page>
    Page& Add()
    {
        auto page = std::make_unique<Page>();
        // Taken before the pointer is moved away below, since page is null after that. The page
        // itself stays at its heap address when the vector grows or the struct is moved, so this
        // reference and the one given to the sheet both stay valid.
        Page& ref = *page;
        sheet->AddPage(ref);
        pages.push_back(std::move(page));
        return ref;
    }
    // Members are destroyed in reverse order of declaration, so the sheet goes first and its pages
    // after it. Swapping these two lines would leave the sheet with destroyed pages during its own
    // destruction.
    std::vector<std::unique_ptr<qx::CPropertyPage>> pages;  // outlive the sheet
    std::unique_ptr<qx::CPropertySheet> sheet;
};

// One item for the layout check. The register functions below set one of the two factories and
// leave the other an empty std::function; calling an empty one throws std::bad_function_call, so
// test which is set before the call. Holding factories instead of windows means that registration,
// which runs during static initialisation, builds no window. The order of the members matters,
// because the entries are filled by position.
struct LayoutEntry {
    std::string name;  // also the PNG's name
    std::function<std::unique_ptr<qx::CDialog>()> dialog;
    std::function<SheetUnderTest()> sheet;
    // These defaults apply when the braces of an entry stop after the sheet factory, as they do
    // for RegisterLayoutDialog and RegisterLayoutSheet.
    int screen_width = 1024;  // the smallest screen the window must fit
    int screen_height = 768;
};

// The one list shared by all source files of the test program, because an inline function has a
// single static local across them.
inline std::vector<LayoutEntry>& LayoutRegistry()
{
    // Created on the first call, not at a fixed point of program start. A registration that runs
    // while another source file is still initialising its globals therefore finds a constructed
    // vector, whatever order the linker gave the files.
    static std::vector<LayoutEntry> entries;
    return entries;
}

// Adds an entry for a dialog on the default screen. The result is always true and carries no
// information; it gives the macro a value with which to initialise a variable, and that
// initialisation is what makes the call happen before main's tests run.
inline bool RegisterLayoutDialog(std::string name, std::function<std::unique_ptr<qx::CDialog>()> factory)
{
    // The empty braces stand for the sheet factory, which marks the entry as a dialog.
    LayoutRegistry().push_back(LayoutEntry{std::move(name), std::move(factory), {}});
    return true;
}

// A dialog whose fixed size needs a screen larger than 1024 x 768.
inline bool RegisterLayoutDialogOnScreen(std::string name, int width, int height,
                                         std::function<std::unique_ptr<qx::CDialog>()> factory)
{
    // Width and height follow the sheet factory in the struct, so the empty braces have to stay
    // between them and the dialog factory.
    LayoutRegistry().push_back(LayoutEntry{std::move(name), std::move(factory), {}, width, height});
    return true;
}

// Same as RegisterLayoutDialog, but the dialog factory is the one left empty.
inline bool RegisterLayoutSheet(std::string name, std::function<SheetUnderTest()> factory)
{
    LayoutRegistry().push_back(LayoutEntry{std::move(name), {}, std::move(factory)});
    return true;
}

}  // namespace test

// Name is pasted into a variable name and also turned into the entry's string, so it must be a
// plain identifier and can occur once per source file. The factory is taken as variable arguments
// because the preprocessor splits at commas that stand in braces but not in parentheses: the list
// {"Factor", "Eigenvalue", "RE", "IND"} in ResultsTable would otherwise break the lambda into
// several arguments. The variable is static, so each source file that includes this header runs
// the registrations below for itself.
#define QX_LAYOUT_DIALOG(Name, ...) \
    [[maybe_unused]] static const bool qx_layout_dialog_##Name = test::RegisterLayoutDialog(#Name, __VA_ARGS__)
// Uses the same variable prefix as QX_LAYOUT_DIALOG, so giving one name to both macros in a source
// file fails to compile instead of making two images of the same name.
#define QX_LAYOUT_DIALOG_ON_SCREEN(Name, Width, Height, ...)                                             \
    [[maybe_unused]] static const bool qx_layout_dialog_##Name =                                          \
        test::RegisterLayoutDialogOnScreen(#Name, Width, Height, __VA_ARGS__)
// The prefix differs from that of the dialogs, so the compiler accepts a sheet and a dialog of the
// same name. Keep the names apart by hand, since the name is also the PNG's name.
#define QX_LAYOUT_SHEET(Name, ...) \
    [[maybe_unused]] static const bool qx_layout_sheet_##Name = test::RegisterLayoutSheet(#Name, __VA_ARGS__)

// ---- Registered dialogs and sheets of the program.
#include "browser/dialogs/BrowserOperations.h"
#include "browser/dialogs/CopyAppendDlg.h"
#include "browser/dialogs/CopyVamasBlocksDlg.h"
#include "browser/dialogs/EditBlockCommentDlg.h"
#include "browser/dialogs/EditExpVarRow.h"
#include "browser/dialogs/EditExpVariable.h"
#include "browser/dialogs/EditSampleIdDlg.h"
#include "browser/dialogs/EditSourceFieldsDlg.h"
#include "browser/dialogs/EditVamasFields.h"
#include "browser/dialogs/EditSpeciesTransDlg.h"
#include "browser/dialogs/FileInfoBrowserDlg.h"
#include "formats/vendor/TransFunctParameters.h"
#include "pages/annotations/AnnotCompsPage.h"
#include "pages/annotations/AnnotPeakLabelsPage.h"
#include "pages/annotations/AnnotQuantPage.h"
#include "pages/sims/DSIMSCycleCalibDlg.h"
#include "pages/sims/DynamicSIMSPrSh.h"
#include "pages/sims/DSIMSRefSignalDlg.h"
#include "pages/sims/DSIMSSputterRateDlg.h"
#include "pages/sims/ISSInformation.h"
#include "pages/sims/KoreProfileParamDlg.h"
#include "pages/sims/MSToFSplitAMUDlg.h"
#include "pages/sims/NoMassBinsDlg.h"
#include "pages/sims/OrderRegions.h"
#include "pages/annotations/AnnotRegionsPage.h"
#include "pages/annotations/AnnotTextPage.h"
#include "pages/annotations/AnnotationHistPage.h"
#include "pages/display/ClipboardImageSize.h"
#include "pages/display/ColoursAndShapesDlg.h"
#include "pages/display/DrawShapesDialog.h"
#include "pages/display/FootnoteDlg.h"
#include "pages/display/TileDisplayPropSh.h"
#include "pages/display/TileFmtDlg.h"
#include "pages/display/ToFCalibTypeDlg.h"
#include "pages/display/VerticalTextCompensation.h"
#include "view/PropagateStopDlg.h"
#include "view/SplitTileDlg.h"
#include "view/VAMASFileInstrumentDlg.h"
#include "pages/quant/BG_TypeDlg.h"
#include "pages/quant/CompIndexSelectionDlg.h"
#include "pages/quant/ComponentPage.h"
#include "pages/quant/ConstraintAdjustDlg.h"
#include "pages/quant/ConstraintsDlg.h"
#include "pages/quant/LineShapeParamScan.h"
#include "pages/quant/LineshapeListDlg.h"
#include "pages/quant/MCErrorMatrixDlg.h"
#include "fit/Component.h"
#include "vamas/VamasBlock.h"
#include "pages/quant/RegionsPage.h"
#include "pages/elements/ELibMiscString.h"
#include "pages/elements/ElEditor.h"
#include "pages/elements/ElEntryPopupDlg.h"
#include "pages/elements/ExMassTransferToLibDlg.h"
#include "pages/elements/ExactMassPropPage.h"
#include "pages/elements/InstrumentGeometry.h"
#include "pages/elements/LibInput.h"
#include "pages/elements/MSThresholdDlg.h"
#include "pages/elements/SourceAnalyserAngleDlg.h"
#include "pages/elements/PeriodicPage.h"
#include "pages/processing/ProcessingPrSh.h"
#include "pages/dataops/DataEditor.h"
#include "pages/dataops/DataEditorDlg.h"
#include "pages/rpt/BatchProcPrPage.h"
#include "pages/dataops/TestDataPage.h"
#include "pages/multivariate/PCAPage.h"
#include "pages/calculator/CalcExpression.h"
#include "pages/calculator/CalcSpectra.h"
#include "pages/calculator/ResultsTableDlg.h"
#include "reports/ReportClipBoardSelection.h"
#include "pages/calculator/PCAResultsDlg.h"
#include "pages/calculator/PCALoadingsDlg.h"
#include "pages/calculator/TFAResultsDlg.h"
#include "pages/calculator/LRegResultsDlg.h"
#include "support/PCAResultsFixture.h"
#include "reports/ReportSpecPage.h"
#include "reports/StdReportTABSpacedASCII.h"
#include "reports/export/TabSpacedExportDlg.h"
#include "images/ui/ImageProcessing.h"
#include "images/ui/ImageScales.h"
#include "images/ui/ImageTransCorrection.h"
#include "images/ui/ImageVAMASFieldsPrPage.h"
#include "images/ui/ChangeImageSize.h"
#include "images/ui/ChemStatePeakModel.h"
#include "images/ui/HillEquationDlg.h"
#include "images/ui/ImageThresholdLimit.h"
#include "images/ui/LUTRangeDlg.h"
#include "images/ui/PixelRangeDlg.h"
#include "images/ui/SelectFalseColourTemplate.h"

// Each sheet factory follows this pattern: build the sheet with its caption, add the pages in
// order, return the local. SheetUnderTest holds unique pointers and cannot be copied; the return
// moves it, and the pages keep their addresses.
QX_LAYOUT_SHEET(TileDisplayParameters, [] {
    test::SheetUnderTest s("Tile Display Parameters");
    s.Add<CXAxisSpec>();
    s.Add<CYAxisSpec>();
    s.Add<CTileGeometryPage>();
    s.Add<CTileOptionPage>();
    s.Add<CTileColourPage>();
    s.Add<CTileDsplyGlobal>();
    return s;
});
QX_LAYOUT_SHEET(PageTileFormat, [] {
    test::SheetUnderTest s("Page Tile Format");
    s.Add<CTileFmtDlg>();
    return s;
});
// The lambda returns a pointer to the derived class, and std::function converts it to
// std::unique_ptr<qx::CDialog>. This compiles only for classes derived publicly from qx::CDialog.
QX_LAYOUT_DIALOG(DrawShapes, [] { return std::make_unique<CDrawShapesDialog>(); });
QX_LAYOUT_DIALOG(ColoursAndShapes, [] { return std::make_unique<CColoursAndShapesDlg>(); });
QX_LAYOUT_DIALOG(ClipboardImageSize, [] {
    auto d = std::make_unique<CClipboardImageSize>();
    // The numbers agree with each other: 842 x 604 at a scale factor of 2 gives 1684 x 1208, and
    // the scale text below names the same factor.
    d->m_display_text = "Display Pixel Size = 842 x 604\r\n\r\nBitmap Scale Factor = 2, Size: 1684 x 1208";
    d->m_scale_text = "Bitmap Scale Factor = 2";
    return d;
});
QX_LAYOUT_DIALOG(Footnote, [] { return std::make_unique<CFootnoteDlg>(); });
QX_LAYOUT_DIALOG(ToFCalibType, [] { return std::make_unique<CToFCalibTypeDlg>(); });
QX_LAYOUT_DIALOG(VerticalTextCompensation, [] { return std::make_unique<CVerticalTextCompensation>(); });
// Dialogs with data members get sample values before they are returned, so the check measures
// fields that hold text and not just the labels around them.
QX_LAYOUT_DIALOG(EditSpeciesTrans, [] {
    auto d = std::make_unique<CEditSpeciesTransDlg>();
    d->m_species = "Si";
    d->m_transition = "2p";
    return d;
});
QX_LAYOUT_DIALOG(EditBlockComment, [] {
    // This class takes its caption as an argument and serves two entries, this one and
    // FileComments, which differ in caption and text.
    auto d = std::make_unique<CEditBlockCommentDlg>("Edit VAMAS Block Comment Preview");
    d->m_text = "SiO2 on Si, native oxide, as received\r\nSi 2p narrow scan, pass energy 20 eV\r\nCharge referenced to C 1s at 285.0 eV";
    return d;
});
QX_LAYOUT_DIALOG(FileComments, [] {
    auto d = std::make_unique<CEditBlockCommentDlg>("VAMAS File Comments");
    // The two literals join into one string of three lines; the line breaks are the \r\n pairs,
    // not the split in the source.
    d->m_text = "Total Acquisition Time for All Spectra in File = 0.425 hours\r\nNative oxide on Si(100)\r\n"
                "FileDesc: SiO2 thickness series";
    return d;
});
QX_LAYOUT_DIALOG(VAMASFileInstrument, [] {
    auto d = std::make_unique<CVAMASFileInstrumentDlg>();
    d->m_instrument_model_identifier = "Axis Ultra DLD";
    d->m_operator_identifier = "J. Smith";
    d->m_institution_identifier = "Surface Analysis Laboratory";
    d->m_experiment_identifier = "Run 42";
    d->m_quantification_description = "SiO2 thickness series";
    return d;
});
QX_LAYOUT_DIALOG(TransFunctParameters, [] {
    auto d = std::make_unique<CTransFunctParameters>();
    // At 33 characters this is the longest value of the dialog, so it is the first to be cut if
    // its field becomes narrower.
    d->m_instrument = "R4000-10KV-HIGH-RES-PHOTOEMISSION";
    d->m_lens_mode = "Transmission";
    d->m_pass_energy = 200;
    d->m_slit = "Slit 3 curved 0.8 mm";
    return d;
});
QX_LAYOUT_DIALOG(EditExpVarRow, [] { return std::make_unique<CEditExpVarRow>(); });
QX_LAYOUT_DIALOG(FileInfoBrowser, [] { return std::make_unique<CFileInfoBrowserDlg>(); });
QX_LAYOUT_DIALOG(CopyVamasBlocks, [] { return std::make_unique<CCopyVamasBlocksDlg>(); });
QX_LAYOUT_DIALOG(CopyAppend, [] { return std::make_unique<CCopyAppendDlg>(); });
// Built with a null pointer, so this entry needs a constructor and a layout that do without the
// object. Code added to either that uses the pointer has to test it first.
QX_LAYOUT_DIALOG(BrowserOperations, [] { return std::make_unique<CBrowserOperations>(nullptr); });
QX_LAYOUT_DIALOG(EditExpVariable, [] { return std::make_unique<CEditExpVariable>(); });
QX_LAYOUT_DIALOG(EditSampleId, [] {
    auto d = std::make_unique<CEditSampleIdDlg>();
    d->m_info = "Apply to ALL SELECTED VAMAS Blocks ALL Files";
    d->m_block_id = "Si 2p";
    d->m_sample_id = "SiO2 on Si wafer 7";
    d->m_species = "Si";
    d->m_transition = "2p";
    return d;
});
QX_LAYOUT_DIALOG(EditSourceFields, [] {
    auto d = std::make_unique<CEditSourceFieldsDlg>();
    d->m_info = "Apply changes to Browser Selection in Focus Window";
    d->m_source_label = "Al";
    d->m_source_energy = 1486.6;
    // A negative increment makes the axis run downwards: 1100, 1099.5, 1099 and so on. It also
    // puts a minus sign into the field that is measured.
    d->m_resolution = 20;
    d->m_abscissa_start = 1100;
    d->m_abscissa_increment = -0.5;
    return d;
});
QX_LAYOUT_DIALOG(EditVamasFields, [] {
    auto d = std::make_unique<CEditVAMASFields>();
    d->m_block_id = "Si 2p";
    d->m_species = "Si";
    d->m_transition = "2p";
    d->m_technique = "XPS";
    d->m_source_label = "Al";
    d->m_source_energy = 1486.6;
    d->m_resolution = 20;
    d->m_scans = 8;
    d->m_dwell_time = 0.1;
    d->m_abscissa_start = 110;
    d->m_abscissa_increment = -0.05;
    return d;
});
// Both pointers are null, under the same condition as for BrowserOperations: building and laying
// out the dialog must not depend on them.
QX_LAYOUT_DIALOG(PropagateStop, [] { return std::make_unique<CPropagateStopDlg>(nullptr, nullptr); });
QX_LAYOUT_DIALOG(SplitTile, [] { return std::make_unique<CSplitTileDlg>(); });
QX_LAYOUT_SHEET(Quantification, [] {
    test::SheetUnderTest s("Quantification Parameters");
    s.Add<CRegionsPage>();
    s.Add<CComponentPage>();
    return s;
});
QX_LAYOUT_DIALOG(BackgroundTypes, [] { return std::make_unique<CBG_TypeDlg>(); });
// The entry's name need not follow the class name. Failures and images go by the name given here,
// so search this list for it to find the class.
QX_LAYOUT_DIALOG(ColourIndexSelection, [] { return std::make_unique<CCompIndexSelectionDlg>(); });
QX_LAYOUT_DIALOG(ComponentConstraints, [] { return std::make_unique<CConstraintAdjustDlg>(); });
QX_LAYOUT_DIALOG(SetComponentConstraints, [] { return std::make_unique<CConstraintsDlg>(); });
QX_LAYOUT_DIALOG(LineshapeList, [] { return std::make_unique<CLineshapeListDlg>(); });
QX_LAYOUT_DIALOG(LineShapeParamScan, [] { return std::make_unique<LineShapeParamScan>(); });
QX_LAYOUT_DIALOG(MonteCarloResults, [] {
    CVamasBlock block;
    CComponent c;
    c.SetName("C 1s");
    // The block gets two components, both called C 1s, before the dialog is made from it.
    block.AppendComponents({c, c});
    // Two rows of nine values, matching the 9 and 2 passed below. The pattern repeats after nine
    // values: 285.02 in the first row stands above 284.99 in the second. Adding a row means nine
    // more values and a 3 in the call.
    const double values[] = {1.01, 285.02, 1.2, 0.99, 286.5, 1.3, 1.0, 120.5, 118.2,
                             0.98, 284.99, 1.21, 1.02, 286.48, 1.31, 1.0, 119.8, 117.9};
    // block and values end with this lambda, while the dialog lives on. The entry relies on the
    // constructor being finished with both pointers when it returns.
    return std::make_unique<CMonteCarloDlg>(&block, 9, 2, values);
});
QX_LAYOUT_DIALOG(MonteCarloErrorMatrix, [] {
    CVamasBlock block;
    CComponent c;
    c.SetName("C 1s");
    block.AppendComponents({c});
    // Three rows of three, matching the 3 passed below. The matrix is symmetric, for example 0.1
    // at both (0,1) and (1,0), so it reads the same by rows and by columns. Keep it symmetric when
    // changing a value.
    const double matrix[] = {4.0, 0.1, 0.2, 0.1, 0.01, 0.001, 0.2, 0.001, 0.02};
    return std::make_unique<CMCErrorMatrixDlg>(&block, 3, matrix);
});
QX_LAYOUT_SHEET(ElementLibrary, [] {
    test::SheetUnderTest s("Element Library");
    s.Add<CElEditor>();
    s.Add<CPeriodicPage>();
    s.Add<CLibInput>();
    s.Add<CExactMassPropPage>();
    return s;
});
// Shows a page class that ElementLibrary also uses, here alone in its sheet. The caption is the
// same for both, so only the entry's name tells their images apart.
QX_LAYOUT_SHEET(PeriodicTable, [] {
    test::SheetUnderTest s("Element Library");
    s.Add<CPeriodicPage>();
    return s;
});
QX_LAYOUT_DIALOG(EditEntry, [] { return std::make_unique<CElEntryPopupDlg>(); });
QX_LAYOUT_DIALOG(ElementLibraryMiscString, [] {
    auto d = std::make_unique<CELibMiscString>();
    d->m_title = "C2H3O+";
    d->m_misc = "acetyl fragment, PMMA reference";
    return d;
});
// Another entry whose name differs from its class: the image called SaveLibFile shows
// CInstrumentGeometry.
QX_LAYOUT_DIALOG(SaveLibFile, [] { return std::make_unique<CInstrumentGeometry>(); });
QX_LAYOUT_DIALOG(MoveToElementLibrary, [] {
    auto d = std::make_unique<CExMassTransferToLibDlg>();
    d->m_element = "C";
    return d;
});
QX_LAYOUT_SHEET(SpectrumProcessing, [] {
    test::SheetUnderTest s("Spectrum Processing");
    s.Add<CProcessHist>();
    s.Add<CCalibPrPage>();
    s.Add<CIntensityCalibPrPage>();
    s.Add<CSmoothPrPage>();
    s.Add<CDiffPrPage>();
    s.Add<CIntegratePrPage>();
    return s;
});
// Its template is 710 by 319 dialog units: wider than 1024 pixels.
QX_LAYOUT_DIALOG_ON_SCREEN(CalcExpression, 1366, 768, [] {
    // The text has four lines, and the third is put together from three literals. Only the last of
    // those ends in \r\n; a break added to one of the others would shorten the long line that this
    // entry is about.
    auto d = std::make_unique<CCalcExpression>();
    // A line longer than the edit is wide: it scrolls sideways, unwrapped.
    d->m_expression_text = "<bg>\r\nvb0 CLIP_ABOVE 100\r\ncps vb1 - <bg> + (vb2 - vb3) * 0.25 + (vb4 - vb5) * 0.125 + "
                           "(vb6 - vb7) * 0.0625 + (vb8 - vb9) * 0.03125 + (vb10 - vb11) * 0.015625 + SQRT(ABS(vb12)) + "
                           "(vb13 - vb14) * 0.0078125 + (vb15 - vb16) * 0.00390625 + LOG(ABS(vb17) + 1)\r\n"
                           "sum vb2 : vb8 : 3 + vb10";
    return d;
});
QX_LAYOUT_DIALOG(ResultsTable, [] {
    auto d = std::make_unique<CResultsTableDlg>();
    // Four titles go with three values per row, because the first one heads the row labels. The
    // first row thus reads 1, 9.5, 1.25, 0.01. Labels and value rows must stay equal in number,
    // three of each here.
    d->m_table.m_titles = {"Factor", "Eigenvalue", "RE", "IND"};
    d->m_table.m_row_labels = {"1", "2", "3"};
    d->m_table.m_values = {{9.5, 1.25, 0.01}, {0.2, 0.05, 0.04}, {0.003, 0.001, 0.002}};
    // Comes last, when titles, labels and values are all in place.
    d->Fill();
    return d;
});
// This dialog and PCALoadings each ask the fixture for their data when they are built, so neither
// depends on the other having run.
QX_LAYOUT_DIALOG(PCAResults, [] { return std::make_unique<CPCAResultsDlg>(test::PCAResultsSource()); });
QX_LAYOUT_DIALOG(PCALoadings, [] { return std::make_unique<CPCALoadingsDlg>(test::PCAResultsSource()); });
QX_LAYOUT_DIALOG(TFAResults, [] { return std::make_unique<CTFAResultsDlg>(2, 0, test::FactorReportSource()); });
QX_LAYOUT_DIALOG(LRegResults, [] {
    return std::make_unique<CLRegResultsDlg>(0, 0, 0, 0, test::FactorReportSource());
});
// Calculator, TestData and PCA carry the same caption as SpectrumProcessing but show one page
// each. Identify them by entry name, not by the caption in the picture.
QX_LAYOUT_SHEET(Calculator, [] {
    test::SheetUnderTest s("Spectrum Processing");
    s.Add<CCalcSpectra>();
    return s;
});
QX_LAYOUT_SHEET(TestData, [] {
    test::SheetUnderTest s("Spectrum Processing");
    s.Add<CTestDataPage>();
    return s;
});
QX_LAYOUT_SHEET(PCA, [] {
    test::SheetUnderTest s("Spectrum Processing");
    s.Add<CPCAPropPage>();
    return s;
});
// Named DataEditorPage because the dialog below is already DataEditor, and two entries of one name
// would share one PNG name.
QX_LAYOUT_SHEET(DataEditorPage, [] {
    test::SheetUnderTest s("Quantification");
    s.Add<CDataEditor>();
    return s;
});
QX_LAYOUT_DIALOG(DataEditor, [] { return std::make_unique<CDataEditorDlg>(); });
QX_LAYOUT_SHEET(RptReport, [] {
    test::SheetUnderTest s("Quantification Parameters");
    s.Add<CBatchProcPrPage>();
    return s;
});
QX_LAYOUT_DIALOG(ClipboardSelection, [] {
    auto dialog = std::make_unique<CReportClipBoardSelection>();
    // Tab-separated text with two rows of three cells. Each row also has a tab after its last
    // cell, before the \r\n.
    dialog->m_text = "Sample\tC 1s\tO 1s\t\r\nwafer 7\t285.00\t531.20\t\r\n";
    return dialog;
});
QX_LAYOUT_DIALOG(ReportColumns, [] {
    auto dialog = std::make_unique<CStdReportTABSpacedASCII>();
    // The commas of this list are inside the call's parentheses, so the preprocessor leaves them
    // alone even without variable arguments.
    dialog->SetConfiguration({0, 1, 2, 3, 4, 5, 6}, 7);
    return dialog;
});
QX_LAYOUT_DIALOG(TabSpacedExport, [] { return std::make_unique<CTabSpacedExportDlg>(); });
QX_LAYOUT_SHEET(ReportSpec, [] {
    test::SheetUnderTest s("Quantification Parameters");
    s.Add<CReportSpecPage>();
    return s;
});
QX_LAYOUT_SHEET(Annotation, [] {
    test::SheetUnderTest s("Annotation");
    s.Add<CAnnotationHistPage>();
    s.Add<CAnnotRegionsPage>();
    s.Add<CAnnotCompsPage>();
    s.Add<CAnnotQuantPage>();
    s.Add<CAnnotPeakLabelsPage>();
    s.Add<CAnnotTextPage>();
    return s;
});
QX_LAYOUT_DIALOG(SourceAnalyserAngle, [] { return std::make_unique<CSourceAnalyserAngleDlg>(); });
QX_LAYOUT_DIALOG(MSPeakThreshold, [] {
    auto d = std::make_unique<CMSThresholdDlg>();
    // Called before the dialog is handed over, so the layout that gets checked is the one after
    // this call, not the one the constructor leaves.
    d->ShowNoiseFilter();
    return d;
});
QX_LAYOUT_DIALOG(DefineDepthByCycle, [] { return std::make_unique<CDSIMSCycleCalibDlg>(); });
QX_LAYOUT_DIALOG(ReferenceSignal, [] { return std::make_unique<CDSIMSRefSignalDlg>(); });
QX_LAYOUT_DIALOG(SputterRate, [] { return std::make_unique<CDSIMSSputterRateDlg>(); });
QX_LAYOUT_DIALOG(ISSInformation, [] { return std::make_unique<CISSInformation>(); });
QX_LAYOUT_DIALOG(KoreProfileParam, [] { return std::make_unique<CKoreProfileParamDlg>(); });
QX_LAYOUT_DIALOG(OrderRegions, [] { return std::make_unique<COrderRegions>(); });
QX_LAYOUT_DIALOG(NoMassBins, [] { return std::make_unique<CNoMassBinsDlg>(); });
QX_LAYOUT_DIALOG(SplitToFToAMU, [] { return std::make_unique<CMSToFSplitAMUDlg>(); });
// The three pages are classes of their own, and each is created by its Add call; a page added here
// needs its header in the include list above.
QX_LAYOUT_SHEET(DynamicSims, [] {
    test::SheetUnderTest s("Dynamic SIMS");
    s.Add<CDynamicSIMSCalibPrPage>();
    s.Add<CSNMSCalibration>();
    s.Add<CDSIMSCopyRSFs>();
    return s;
});
QX_LAYOUT_SHEET(ImageProcessing, [] {
    test::SheetUnderTest s("Image Processing");
    s.Add<CImageProcessing>();
    s.Add<CImageScales>();
    s.Add<CImageTransCorrection>();
    s.Add<CImageVAMASFieldsPrPage>();
    return s;
});
QX_LAYOUT_DIALOG(ChangeImageSize, [] { return std::make_unique<CChangeImageSize>(); });
QX_LAYOUT_DIALOG(ChemStatePeakModel, [] {
    auto d = std::make_unique<CChemStatePeakModel>();
    // A four-digit count gives the message a realistic length for the check that no text is cut.
    d->m_message = "You are about to Paste and Fit 1000 Spectral Blocks.";
    return d;
});
QX_LAYOUT_DIALOG(HillEquation, [] { return std::make_unique<CHillEquationDlg>(); });
QX_LAYOUT_DIALOG(ImageThresholdLimit, [] { return std::make_unique<CImageThresholdLimit>(); });
QX_LAYOUT_DIALOG(LUTRange, [] { return std::make_unique<CLUTRangeDlg>(); });
QX_LAYOUT_DIALOG(PixelRange, [] { return std::make_unique<CPixelRangeDlg>(); });
QX_LAYOUT_DIALOG(SelectFalseColourTemplate, [] { return std::make_unique<CSelectFalseColourTemplate>(); });
