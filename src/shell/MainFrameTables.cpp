// Generated once from the command list; edit by hand.
#include "shell/MainFrame.h"

#include "commands/CommandIds.h"

// Buttons of each tool bar by its resource number, 0 for a separator.
const std::vector<int>& CMainFrame::ToolBarButtons(int resource)
{
    // The lists are static and stand before the switch, so the first call builds all nine,
    // whichever bar is asked for. Zeros take up places too: this bar has 22 buttons before its
    // first zero at index 22, so kPageTileFormat is the 23rd button but stands at index 23. A
    // command with the id 0 could not be shown, as it would read as a separator.
    static const std::vector<int> bar128 = {
        cmd::kFileNew, cmd::kFileOpen, cmd::kConvert, cmd::kFileSaveAs, cmd::kFileSave, cmd::kCopyBitmap,
        cmd::kCopyPageOfTiles, cmd::kCopyActiveTilePicture, cmd::kCopyAllPages, cmd::kCopyAllPagesNoFill,
        cmd::kSavePicture, cmd::kSaveAsciiFromTiles, cmd::kSaveTabAscii, cmd::kCopySpectra, cmd::kCopyPeakModel,
        cmd::kSaveMultiPak, cmd::kSaveSeparate, cmd::kSaveSimpleVamas, cmd::kSaveQuases, cmd::kSaveRFormat,
        cmd::kPasteIsoFile, cmd::kPaste, 0, cmd::kPageTileFormat, cmd::kTileDisplay, cmd::kQuantify, cmd::kProcessing,
        cmd::kAnnotation, cmd::kElementLibrary, 0, cmd::kPropagateToSelection, cmd::kPropagateAndMatch,
        cmd::kAddRegions, 0, cmd::kCopyPasteBlocks, 0, cmd::kDeleteBlocks, 0, cmd::kPrint, cmd::kPrintPreview,
        cmd::kAbout,
    };
    // Six commands that lay out spectra in tiles open this bar. Bar 270 leaves them out and starts
    // at the zoom group; five of the six are also on bar 263, while kInsertOnePerTile is on this
    // bar alone.
    static const std::vector<int> bar139 = {
        cmd::kDisplayOnePerTile, cmd::kDisplayManyPerTile, cmd::kInsertOnePerTile, cmd::kInsertManyPerTile,
        cmd::kTileByRow, cmd::kOrderByEnergy, 0, cmd::kZoomIn, cmd::kZoomOut, cmd::kResetZoom, 0, cmd::kStepRight,
        cmd::kStepLeft, cmd::kExpandInterval, cmd::kAutoscaleOrdinate, cmd::kExpandOrdinate, cmd::kReduceOrdinate, 0,
        cmd::kDisplaySwitch, cmd::kToggleEnergyType, cmd::kToggleIntensityType, cmd::kToggleGeometry,
        cmd::kToggleOffset, 0, cmd::kToggleRegions, cmd::kToggleComponents, cmd::kToggleResidual,
        cmd::kToggleBackground, cmd::kToggleBgSubtracted, cmd::kToggleNormalise, 0, cmd::kEditBlockComment, 0,
        cmd::kEditBlockInfo, 0, cmd::kAdjustExpVariable, cmd::kEditExpVariableByRow, cmd::kSpeciesTransition,
        cmd::kXrayAnode, cmd::kEditSampleId, 0, cmd::kToggleRowLabels,
    };
    // kTimeBinsToMassBins, kUnitMassSpectra, kIssInformation and kDynamicSims get their handlers
    // in AddSimsCommands. Two buttons, kSpectraFromRegions and kListFileToLayerSpectra, are on no
    // other bar here, so removing them from this list takes them off the tool bars altogether.
    static const std::vector<int> bar200 = {
        cmd::kToggleZeroBaseline, cmd::kToggleLogScale, 0, cmd::kApplyDisplayToAll, cmd::kToggleYAxis,
        cmd::kOverlayByColumn, 0, cmd::kSetMassInterval, 0, cmd::kStepRightKeepOrdinate, cmd::kStepLeftKeepOrdinate,
        cmd::kExpandIntervalKeepOrdinate, cmd::kStepRightOneAmu, cmd::kStepLeftOneAmu, 0, cmd::kCalibrateToF,
        cmd::kResetMassCalibration, cmd::kTimeBinsToMassBins, cmd::kTimeToMassSelection, 0, cmd::kSplitTile,
        cmd::kSpectraFromRegions, cmd::kUnitMassSpectra, 0, cmd::kIssInformation, 0, cmd::kDynamicSims,
        cmd::kFindComment, cmd::kCyclesEtchTime, 0, cmd::kConvertListFile, cmd::kConvertMergeDirectory, 0,
        cmd::kListFileToImages, cmd::kListFileToLutSpectra, cmd::kListFileToProfile, cmd::kListFileToLayerSpectra, 0,
        cmd::kProfileFromFiles, cmd::kDirectoryToLutSpectra, cmd::kDirectoryToImageFile,
    };
    // The order of the buttons has no bearing on what they do: kDisplayOption2 stands before
    // kDisplayOption0, and each sends the code paired with its id in kShortcuts. A button can
    // therefore be moved within the list without a change to its handler.
    static const std::vector<int> bar261 = {
        cmd::kCreatePeakModel, cmd::kImageProcessing, 0, cmd::kSaveTileList, cmd::kDisplayUsingTff,
        cmd::kRestoreTileList, cmd::kRestoreLastUsed, 0, cmd::kSetAllTileFonts, cmd::kColourScaleDisplay,
        cmd::kOffsetSpectraDisplay, 0, cmd::kDisplayOption2, cmd::kDisplayOption3, cmd::kDisplayOption0, cmd::kPlot3D,
        0, cmd::kDisplayOption1, cmd::kExpandAbscissa, 0, cmd::kTffOption1, cmd::kTffOption2, cmd::kTffOption3, 0,
        cmd::kDisplayVbIndex, cmd::kDisplaySampleId, cmd::kReverseColumns, cmd::kReorderRegionHeaders,
        cmd::kNextExpVariable, 0, cmd::kSelectWithComponents, cmd::kSelectWithRegions, cmd::kSelectProcessed,
        cmd::kFindComment,
    };
    // kCalculatePCA and the five reconstructions from 2 to 6 factors appear on this bar only. A
    // further factor count would need a button here as well as an entry in kReconstructions, which
    // binds the id to its number of factors.
    static const std::vector<int> bar263 = {
        cmd::kDisplayOnePerTile, cmd::kOrderByEnergy, cmd::kDisplayManyPerTile, cmd::kInsertManyPerTile,
        cmd::kTileByRow, cmd::kOverlayByColumn, 0, cmd::kToggleNormalise, 0, cmd::kCreateLineShape, 0,
        cmd::kResetProcessing, 0, cmd::kCalculatePCA, 0, cmd::kPredict2Factors, cmd::kPredict3Factors,
        cmd::kPredict4Factors, cmd::kPredict5Factors, cmd::kPredict6Factors, 0, cmd::kEuclideanNorm, cmd::kAlignEnergy,
        cmd::kRebinSpectra, cmd::kSumColumns, cmd::kSpectraFromOverlaidRegions, cmd::kMergeIrregular, 0,
        cmd::kDifferenceList, cmd::kCopyToNewColumn, cmd::kLinearAnalysis, 0, cmd::kCreateProfile, cmd::kAddProfile,
        cmd::kCycleFile,
    };
    // Holds the same commands in the same order as bar 261 but with four separators instead of
    // seven: the ones after kExpandAbscissa, kTffOption3 and kNextExpVariable are absent. A
    // command added to one of the two lists does not appear on the other by itself.
    static const std::vector<int> bar265 = {
        cmd::kCreatePeakModel, cmd::kImageProcessing, 0, cmd::kSaveTileList, cmd::kDisplayUsingTff,
        cmd::kRestoreTileList, cmd::kRestoreLastUsed, 0, cmd::kSetAllTileFonts, cmd::kColourScaleDisplay,
        cmd::kOffsetSpectraDisplay, 0, cmd::kDisplayOption2, cmd::kDisplayOption3, cmd::kDisplayOption0, cmd::kPlot3D,
        0, cmd::kDisplayOption1, cmd::kExpandAbscissa, cmd::kTffOption1, cmd::kTffOption2, cmd::kTffOption3,
        cmd::kDisplayVbIndex, cmd::kDisplaySampleId, cmd::kReverseColumns, cmd::kReorderRegionHeaders,
        cmd::kNextExpVariable, cmd::kSelectWithComponents, cmd::kSelectWithRegions, cmd::kSelectProcessed,
        cmd::kFindComment,
    };
    // A shorter form of bar 128 in the same order. Eleven copy, save and paste commands are left
    // out before the first separator, which leaves 11 buttons there instead of 22; from that
    // separator on the two lists are equal, so a change in that part usually belongs in both.
    static const std::vector<int> bar268 = {
        cmd::kFileNew, cmd::kFileOpen, cmd::kConvert, cmd::kFileSaveAs, cmd::kFileSave, cmd::kCopyBitmap,
        cmd::kCopyActiveTilePicture, cmd::kCopyAllPagesNoFill, cmd::kSaveAsciiFromTiles, cmd::kCopySpectra,
        cmd::kCopyPeakModel, 0, cmd::kPageTileFormat, cmd::kTileDisplay, cmd::kQuantify, cmd::kProcessing,
        cmd::kAnnotation, cmd::kElementLibrary, 0, cmd::kPropagateToSelection, cmd::kPropagateAndMatch,
        cmd::kAddRegions, 0, cmd::kCopyPasteBlocks, 0, cmd::kDeleteBlocks, 0, cmd::kPrint, cmd::kPrintPreview,
        cmd::kAbout,
    };
    // Follows bar 139 without its tile layout group and kToggleNormalise. It gains
    // kExpandIntervalKeepOrdinate, which bar 200 has and bar 272 lacks, so bars 270 and 272
    // together still offer it.
    static const std::vector<int> bar270 = {
        cmd::kZoomIn, cmd::kZoomOut, cmd::kResetZoom, 0, cmd::kStepRight, cmd::kStepLeft, cmd::kExpandInterval,
        cmd::kExpandIntervalKeepOrdinate, cmd::kAutoscaleOrdinate, cmd::kExpandOrdinate, cmd::kReduceOrdinate, 0,
        cmd::kDisplaySwitch, cmd::kToggleEnergyType, cmd::kToggleIntensityType, 0, cmd::kToggleGeometry,
        cmd::kToggleOffset, 0, cmd::kToggleRegions, cmd::kToggleComponents, cmd::kToggleResidual,
        cmd::kToggleBackground, cmd::kToggleBgSubtracted, 0, cmd::kEditBlockComment, 0, cmd::kEditBlockInfo, 0,
        cmd::kAdjustExpVariable, cmd::kEditExpVariableByRow, cmd::kSpeciesTransition, cmd::kXrayAnode,
        cmd::kEditSampleId, 0, cmd::kToggleRowLabels,
    };
    // Follows bar 200 less five commands. Of these, kOverlayByColumn is on bar 263,
    // kExpandIntervalKeepOrdinate on bar 270 and kFindComment on bars 261 and 265; the other two
    // remain on bar 200 only.
    static const std::vector<int> bar272 = {
        cmd::kToggleZeroBaseline, cmd::kToggleLogScale, 0, cmd::kApplyDisplayToAll, cmd::kToggleYAxis,
        cmd::kSetMassInterval, 0, cmd::kStepRightKeepOrdinate, cmd::kStepLeftKeepOrdinate, cmd::kStepRightOneAmu,
        cmd::kStepLeftOneAmu, 0, cmd::kCalibrateToF, cmd::kResetMassCalibration, cmd::kTimeBinsToMassBins,
        cmd::kTimeToMassSelection, 0, cmd::kSplitTile, cmd::kUnitMassSpectra, cmd::kIssInformation, 0,
        cmd::kDynamicSims, cmd::kCyclesEtchTime, 0, cmd::kConvertListFile, cmd::kConvertMergeDirectory, 0,
        cmd::kListFileToImages, cmd::kListFileToLutSpectra, cmd::kListFileToProfile, 0, cmd::kProfileFromFiles,
        cmd::kDirectoryToLutSpectra, cmd::kDirectoryToImageFile,
    };
    // The case numbers must agree with the tool-bar resources. The returned reference stays valid
    // after the call because the lists are static, and callers can't change them through it.
    switch (resource) {
    case 128:
        return bar128;
    case 139:
        return bar139;
    case 200:
        return bar200;
    case 261:
        return bar261;
    case 263:
        return bar263;
    case 265:
        return bar265;
    case 268:
        return bar268;
    case 270:
        return bar270;
    case 272:
        return bar272;
    // An unknown number gives an empty list, so callers get a valid reference and no buttons. A
    // new bar needs its own case as well as its list, or it ends up here.
    default: {
        static const std::vector<int> none;
        return none;
    }
    }
}
