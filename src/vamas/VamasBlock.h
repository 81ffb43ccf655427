// One block of a VAMAS file: one spectrum, profile, line scan or
// image with every ISO 14976 block item, its corresponding variables with
// current and saved-original arrays, and what the program adds (history,
// regions, components, annotations, markers, fit and calibration state).
// The definitions are split by topic:
//   VamasBlock.cpp                  record, accessors
//   VamasBlockVariables.cpp         variables and arrays
//   VamasBlockAbscissa.cpp          abscissa, interpolation
//   VamasBlockCopy.cpp              copying, labels, matching
//   VamasBlockHistory.cpp           history and annotations
//   VamasBlockExpVariables.cpp      experimental-variable values, additional
//                                   parameters, escape depth, MFP exponent
//   VamasBlockRegionList.cpp        region list and stored peak models
//   VamasBlockBackgrounds.cpp       background array
//   VamasBlockQuantification.cpp    region quantities
//   VamasBlockComponents.cpp        component list and links
//   VamasBlockCalibration.cpp       calibration shifts
//   VamasBlockMarkers.cpp           look-ups, element markers, factor records
//   VamasBlockToFMass.cpp           ToF mass calibration: coefficients, conversions
//   VamasBlockISS.cpp               ISS kinematics
//   VamasBlockSims.cpp              dynamic SIMS profile variables
//   VamasBlockAcquisition.cpp       default source label
//   VamasBlockTransmission.cpp      transmission variable
//   VamasBlockRead.cpp              VAMAS text: reading a block
//   VamasBlockWrite.cpp             VAMAS text: writing a block
//   VamasBlockOwnSection.cpp        VAMAS text: the program's own comment section
//   VamasBlockRegionBlocks.cpp      regions written as blocks
// Topics that only read the record keep their own files: the image lines of
// the history (vamas/ImageLines.h), the acquisition texts
// (vamas/AcquisitionTexts.h), the R export (exports/RExport.h), the region
// order (quant/blocks/BlockRegionOrder.h) and the name and tag lists of the
// quantification reports (quant_report/BlockNameLists.h).
#pragma once

#include "quant/PeakModelEntry.h"
#include "platform/Colour.h"
#include "platform/Geometry.h"
#include "vamas/DefaultInitAllocator.h"
#include "vamas/VamasVocabulary.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class CAnnotate;
class CComponent;
class CElementLib;
class CLineShape;
class CLineShapeDataFile;
class CQuantRegion;
class CVamasExp;
class CVamasFile;
class CVamasTextReader;
class CVamasTextWriter;
namespace qx {
struct LogFont;
}

// The region, component and annotation lists hold types this header only
// declares: everything that needs them complete (the special members below,
// the list counts) is defined out of line.
class CVamasBlock {
public:
    static constexpr double kUnset = 1e37;

    CVamasBlock();
    virtual ~CVamasBlock();
    // Blocks are copied only through CopyFrom and CopyHeaderFrom.
    CVamasBlock(const CVamasBlock&) = delete;
    CVamasBlock& operator=(const CVamasBlock&) = delete;
    // Moving keeps the file's block array growable; nothing points into a block.
    CVamasBlock(CVamasBlock&&) noexcept;
    CVamasBlock& operator=(CVamasBlock&&) noexcept;

    // --- Plain accessors ------------------------------------
    const std::string& GetBlockIdentifier() const { return m_block_identifier; }
    void SetBlockIdentifier(const std::string& text) { m_block_identifier = text; }
    const std::string& GetSampleIdentifier() const { return m_sample_identifier; }
    void GetSampleIdentifierText(std::string& text) const { text = m_sample_identifier; }
    void SetSampleIdentifier(const std::string& text) { m_sample_identifier = text; }
    void SetDateTime(int year, int month, int day, int hours, int minutes, int seconds);
    int GetTechnique() const { return m_technique; }
    void SetTechnique(int code) { m_technique = code; }
    int GetAnalysisSourceLabel(std::string& text) const { text = m_analysis_source_label; return 1; }
    void SetAnalysisSourceLabel(const std::string& text) { m_analysis_source_label = text; }
    // 0 while the field holds the unset value.
    int GetSourceEnergy(double& energy) const;
    void SetSourceEnergy(double energy) { m_source_energy = energy; }
    void SetSourceStrength(double value) { m_source_strength = value; }
    void GetFieldOfView(double& x, double& y) const { x = m_field_of_view_x; y = m_field_of_view_y; }
    void SetFieldOfView(double x, double y) { m_field_of_view_x = x; m_field_of_view_y = y; }
    double GetSourcePolarAngle() const { return m_source_polar_angle; }
    void SetSourcePolarAngle(double v) { m_source_polar_angle = v; }
    double GetSourceAzimuth() const { return m_source_azimuth; }
    void SetSourceAzimuth(double v) { m_source_azimuth = v; }
    int GetSputteringIonAtomicNumber() const { return m_sputter_ion_atomic_number; }
    void SetSputteringIonAtomicNumber(int v) { m_sputter_ion_atomic_number = v; }
    int GetSputteringIonAtomCount() const { return m_sputter_ion_atom_count; }
    void SetSputteringIonAtomCount(int v) { m_sputter_ion_atom_count = v; }
    int GetAnalyserMode() const { return m_analyser_mode; }
    void SetAnalyserMode(int code) { m_analyser_mode = code; }
    void GetAnalyserPassEnergy(double& v) const { v = m_analyser_pass_energy; }
    void SetAnalyserPassEnergy(double v) { m_analyser_pass_energy = v; }
    void GetMagnification(double& v) const { v = m_magnification; }
    void SetMagnification(double v) { m_magnification = v; }
    void SetWorkFunction(double v) { m_work_function = v; }
    double GetAnalyserTakeOffPolarAngle() const { return m_analyser_take_off_polar; }
    void SetAnalyserTakeOffPolarAngle(double v) { m_analyser_take_off_polar = v; }
    double GetAnalyserTakeOffAzimuth() const { return m_analyser_take_off_azimuth; }
    void SetAnalyserTakeOffAzimuth(double v) { m_analyser_take_off_azimuth = v; }
    int GetSpeciesLabel(std::string& text) const { text = m_species_label; return 1; }
    void SetSpeciesLabel(const std::string& text) { m_species_label = text; }
    int GetTransitionLabel(std::string& text) const { text = m_transition_label; return 1; }
    void SetTransitionLabel(const std::string& text) { m_transition_label = text; }
    std::string GetAbscissaLabel() const { return m_abscissa_label; }
    void SetAbscissaLabel(const std::string& text) { m_abscissa_label = text; }
    e_units GetAbscissaUnits() const { return m_abscissa_units; }
    void SetAbscissaUnits(e_units units) { m_abscissa_units = units; }
    double GetAbscissaStart() const { return m_abscissa_start; }
    void SetAbscissaStart(double v) { m_abscissa_start = v; }
    double GetAbscissaIncrement() const { return m_abscissa_increment; }
    void SetAbscissaIncrement(double v) { m_abscissa_increment = v; }
    int GetSignalMode() const { return m_signal_mode; }
    void SetSignalMode(int code) { m_signal_mode = code; }  // 0 analogue, 1 pulse counting, ...
    double GetSignalCollectionTime() const { return m_signal_collection_time; }
    void SetSignalCollectionTime(double v) { m_signal_collection_time = v; }
    int GetNumberOfScans() const { return m_number_of_scans; }
    void SetNumberOfScans(int n) { m_number_of_scans = n; }

    int GetNumberOfRegions() const;
    CQuantRegion* GetRegion(int index);
    const CQuantRegion* GetRegion(int index) const;
    int AddRegion(const CQuantRegion& region);
    int SetNumberOfRegions(int count);
    std::vector<CComponent>& GetComponents() { return m_components; }
    const std::vector<CComponent>& GetComponents() const { return m_components; }
    int GetNumberOfComponents() const;
    CComponent* GetComponent(int index);
    const CComponent* GetComponent(int index) const;
    int SetNumberOfComponents(int count);
    int GetNumberOfAnnotations() const;
    CAnnotate* GetAnnotation(int index);
    const CAnnotate* GetAnnotation(int index) const;
    int GetNumberOfHistoryEntries() const { return static_cast<int>(m_history.size()); }
    void ClearProcessingHistory() { m_history.clear(); }
    int GetNumberOfElementMarkers() const { return static_cast<int>(m_element_markers.size()); }
    int GetNumberOfSelectedLibraryLines() const { return static_cast<int>(m_selected_library_lines.size()); }
    int GetFitStatisticType() const { return m_weighting_mode; }
    // 1: the fits report the RMS statistic, 0: chi-square.
    void SetFitStatisticType(int type) { m_weighting_mode = type; }
    double GetFitChiSquare() const { return m_chi_square; }
    double GetFitDegreesOfFreedom() const { return m_degrees_of_freedom; }
    double GetEffectiveRSF() const { return m_effective_rsf; }
    double GetComponentAreaRSF() const { return m_component_area_rsf; }
    int GetEscapeDepthType() const { return m_escape_depth_type; }
    int GetBlockIndex() const { return m_block_index; }
    void SetBlockIndex(int index) { m_block_index = index; }
    int GetSpectralRegionIndex() const { return m_spectral_region_index; }
    void SetSpectralRegionIndex(int index) { m_spectral_region_index = index; }
    int GetTransmissionVariableIndex() const { return m_transmission_index; }
    void SetTransmissionIndex(int index) { m_transmission_index = index; }
    int IsBindingEnergyAbscissa() const { return m_binding_energy_display; }
    void SetBindingEnergyDisplay(int flag) { m_binding_energy_display = flag; }
    int HasPCAAbscissa() const { return m_resampled; }
    const std::string& GetOriginFileName() const { return m_origin_file_name; }
    void SetOriginFileName(const std::string& path) { m_origin_file_name = path; }
    void ClearPeakList();
    int GetPeakIndex(int index) const;
    // The channel of the valley before found peak `index`; -1 when none.
    int GetPeakValley(int index) const;
    int GetPeakCount() const;

    // Comment lines; the count follows the list.
    void AddCommentLine(const std::string& text);
    void InsertCommentLine(const std::string& text);
    void ClearCommentLines();
    int GetCommentLines(std::vector<std::string>& lines) const;
    int GetNumberOfCommentLines() const { return m_number_of_comment_lines; }

    // Small computed accessors.
    int GetTotalDwellTime(double& dwell) const;
    int GetTotalAcquisitionTime(const CVamasFile* file, double& time) const;
    static double GetReferenceKineticEnergy(const CVamasBlock* block);
    int GetTechniqueName(std::string& text) const;
    int SetTechniqueByName(const std::string& text);
    int IsDifferentialSpectrum() const;
    static void MakeValidFileName(std::string& text);

    // --- Corresponding variables and ordinate arrays ---------
    int GetNumberOfCorrespondingVariables() const { return m_number_of_variables; }
    void SetNumberOfCorrespondingVariables(int count);
    void SetCorrespondingVariable(int index, const std::string& label, e_units units);
    void GetCorrespondingVariable(int index, std::string& label, e_units& units) const;
    int GetCorrespondingVariableUnits(int index, e_units& units) const;
    int IsProfileAxisVariable(int index) const;
    int FindMonteCarloEnvelopeVariable() const;
    int FindMonteCarloNoiseVariable() const;
    int AddMonteCarloEnvelopeVariable();
    int AddMonteCarloNoiseVariable();
    void AllocateOrdinates(int points);
    // As AllocateOrdinates, with the values left unset: for callers that set
    // every value of every variable.
    void AllocateOrdinatesToFill(int points);
    int InitialiseOrdinates(int points);  // raises CVamasException
    int GetOrdinateArray(int index, int& count, double*& values);
    int GetOrdinateArray(int index, int& count, const double*& values) const;
    int GetOriginalOrdinateArray(int index, int& count, double*& values);
    int GetOriginalOrdinateArray(int index, int& count, const double*& values) const;
    int SaveOriginalData();
    int RestoreOriginalData();
    int UpdateOriginalData();
    double GetMaximumOrdinate() const;
    double GetIntegratedCounts(int mode) const;
    int GetActiveVariableIndex() const { return m_active_variable; }
    void SetActiveVariableIndex(int index) { m_active_variable = index; }
    // The active variable's values and their count (0 when there are none).
    int ActiveData(const double*& values) const;
    void SelectLastVariable();
    void StepActiveVariable(int delta);
    // The active variable's values; null when there are none.
    const OrdinateArray* ActiveArray() const;
    int GetPointsPerOrdinate() const { return m_points_per_ordinate; }
    int GetNumberOfOrdinateValues() const { return m_number_of_ordinate_values; }
    double GetMinimumOrdinateValue(int index) const;
    double GetMaximumOrdinateValue(int index) const;

    // --- Abscissa and interpolation --------------------------
    int HasAbscissaVariable() const { return m_abscissa_from_variable; }
    void SetAbscissaFromVariable(int flag) { m_abscissa_from_variable = flag; }
    int GetAbscissaVariableIndex() const { return m_abscissa_variable; }
    void SetAbscissaVariableIndex(int index) { m_abscissa_variable = index; }
    int GetAbscissaVariable(int& count, const double*& values) const;
    double GetCalibrationShift() const { return m_calibration_shift; }
    int GetAbscissa(double& start, double& step, int& count, int raw) const;
    double GetDisplayAbscissaStart() const;
    double GetDisplayAbscissaStep() const;
    double GetDisplayAbscissaEnd() const;
    static int FindInSortedValues(double x, double offset, const double* values, int count);
    int AbscissaToIndex(double x) const;
    int AbscissaToIndexWithNeighbours(double x, double& lower, double& upper) const;
    static int FindIndexRange(const double* values, int count, double low, double high, int& first, int& last);
    double GetOrdinateAt(double x) const;
    double GetTransmissionAt(double x) const;
    int InterpolateOntoGrid(double start, double step, int count, double* values, int kind) const;
    int InterpolateOntoArray(double start, double step, std::vector<double>& values, int kind) const;
    int GetAbscissaSegments(double gap, std::vector<double>& starts, std::vector<double>& ends) const;
    int GetImageDimensions(int& first, int& second) const;
    // Matrix indices of dynamic SIMS profiles (variable 6 "Matrix Index"):
    // shifted past a removed block, or remapped through an old-to-new map.
    int ShiftMatrixIndices(int removed_index);
    int RemapMatrixIndices(const std::vector<int>& map);
    // Linescan coordinates of a rows x columns image, read back by
    // GetImageDimensions as (rows, columns).
    void SetImageDimensions(int rows, int columns);
    // Fills `values` (resized to the points per ordinate) with the displayed
    // abscissa: start + i step, or the abscissa variable plus the shift.
    int GetAbscissaValues(std::vector<double>& values) const;

    // --- Copying, matching and labels ----------------
    int CopyFrom(const CVamasBlock& source, const CVamasExp& header, int block_index, int shift, int unprocessed,
                 int copy_values);
    int CopyHeaderFrom(const CVamasBlock& source, const CVamasExp& header, int block_index, int shift,
                       int unprocessed, int copy_values);
    int CopyIdentificationFrom(const CVamasBlock& source, const CVamasExp& header);
    int CopySourceFieldsFrom(const CVamasBlock& source, const CVamasExp& header, int copy_values);
    int CopyAnalyserFieldsFrom(const CVamasBlock& source, const CVamasExp& header);
    int CopyAbscissaAndVariablesFrom(const CVamasBlock& source, const CVamasExp& header);
    int CopySputterFieldsFrom(const CVamasBlock& source, const CVamasExp& header);
    int CopySampleAnglesFrom(const CVamasBlock& source, const CVamasExp& header);
    int CopyAdditionalParametersFrom(const CVamasBlock& source, const CVamasExp& header);
    int CopyOrdinatesFrom(const CVamasBlock& source, const CVamasExp& header, int unprocessed);
    int GetBlockLabel(int style, std::string& text, const CVamasExp& header) const;
    int Matches(const CVamasBlock* other, int criterion) const;
    int CountKeywordMatches(const std::vector<std::string>& keywords) const;
    void AppendSequenceNumberToTransition();
    void AddProcessedPrefix();
    static void AdvanceSequenceNumber();

    // --- Lists ------------------------------------------------
    int InsertHistoryEntry(int index, const std::string& text);
    int RemoveHistoryEntry(int index);
    int GetHistoryEntry(int index, std::string& text) const;
    int SetHistoryEntry(int index, const std::string& text);
    // Whether a history line starts with `text` (false for null).
    bool HasHistoryEntry(const char* text) const;
    int InsertAnnotation(int index, const std::string& command, const std::string& text);
    int RemoveAnnotation(int index);
    int GetAnnotationText(int index, std::string& command, std::string& text) const;
    int SetAnnotationText(int index, const std::string& command, const std::string& text);
    int HasQuantAnnotation() const;
    int GetTitleAnnotation(std::string& text) const;
    int SetTitleAnnotation(const std::string& text);

    int GetNumberOfExperimentalVariableValues() const { return static_cast<int>(m_exp_var_values.size()); }
    int SetNumberOfExperimentalVariables(int count);
    int SetExperimentalVariableValueAt(int index, double value);
    double GetExperimentalVariableValueAt(int index) const;
    void SetExperimentalVariableValue(double value);
    int GetExperimentalVariableValue(const CVamasExp& header, int index, double& value) const;
    // A value as "%lg", or fixed with the application's decimal places for
    // experimental variables when they are set (0 to 8).
    static std::string FormatExperimentalVariableValue(double v);
    // Every value in brackets, "[1.5][20]".
    int FormatExperimentalVariableValues(std::string& text) const;
    int SetExperimentalVariableFromEnergyComment();
    void SetMfpExponentFromVariable(int index);

    void SetAdditionalParameter(const std::string& label, e_units units, double value);
    int GetAdditionalParameter(const std::string& label, e_units& units, double& value);
    void ClearAdditionalParameters();
    int GetNumberOfAdditionalParameters() const { return m_number_of_additional_parameters; }
    // Entry by position, for the writers; 0 for an index outside the lists.
    int GetAdditionalParameterAt(int index, std::string& label, e_units& units, double& value) const;

    int GetRegionIndex(const CQuantRegion* region) const;
    int InsertRegionSlot(int index);
    int RemoveRegion(int index);
    int GetRegionOrder(std::vector<int>& order) const;

    void StorePeakModel();
    void RecallPeakModel();
    void ResetPeakModelList();
    int GetNumberOfStoredPeakModels() const { return static_cast<int>(m_peak_models.size()); }
    int GetPeakModelPosition() const { return m_peak_model_position; }

    // --- Escape depth and MFP exponent -------------------------
    double GetMfpExponent() const;
    void SetMfpExponent(double value, int block_only);
    void SetEscapeDepthType(int type);
    void GetEscapeDepthText(std::string& text) const;

    // --- Backgrounds and region quantification ---------------------------
    int GetBackgroundArray(int& count, const double*& values) const;
    int GetBackgroundArray(int& count, double*& values);
    double GetBackgroundAt(double x) const;
    double GetBackgroundAtIrregular(double x) const;
    double GetBackgroundAtNearestChannel(double x) const;
    // Linear interpolation of v at the fractional channel u from the pair
    // floor(u), floor(u) + 1 limited to 0 .. n - 2; extrapolates outside.
    static double InterpolateChannels(const double* v, int n, double u);
    // The transmission values quantification divides by: the last variable
    // when it is the transmission variable and the data are not already
    // intensity-calibrated ("InCalib"); their count, 0 (values null) when
    // none apply.
    int GetQuantificationTransmission(const double*& values) const;
    // The block's escape-depth type, 0 for "NMR" data.
    int GetQuantificationEscapeDepthType() const;

    // --- Component list and links ----------------------------------------
    // Link and area-sum indices follow their components through removals
    // and appends; a component another one follows cannot be removed.
    int InsertComponentSlot(int index);
    int CopyComponents(std::vector<CComponent>& destination);
    int AppendComponents(const std::vector<CComponent>& source);
    int RemoveComponent(int index);
    int ClearComponents();
    int IndexOfComponent(const CComponent* component) const;
    // Re-points every link at the unlinked end of its chain.
    int FlattenComponentLinks(int& failing_index);
    int FlattenFwhmLinks(int& failing_index);

    // --- Component concentrations and estimates --------------------------
    double GetEffectiveMass() const { return m_effective_mass; }

    // --- Calibration shifts ----------------------------------------------
    void ResetCalibrationShifts();
    void SetCalibrationShift(double shift, int move_regions, int move_components, int add);
    double GetRegionCalibrationShift() const { return m_region_calibration_shift; }
    double GetComponentCalibrationShift() const { return m_component_calibration_shift; }
    // Removes " Regions" and " Comps" from a "Calib" history line.
    int StripCalibrationMarks(std::string& line) const;

    // --- Dynamic SIMS profiles (VamasBlockSims.cpp) ----------------------
    // Cycle times of a profile: variable 8 (collection time) when present,
    // else variable 4 (etch time); FALSE with values null when neither is.
    int GetCycleTimeArray(int& count, const double*& values) const;
    // The values of variable k and their number (never more than the array
    // holds); null and 0 when the block has none.
    OrdinateArray* VariableArray(int k, int& n) const;

    // --- Look-ups, element markers and factor-analysis records ---------
    int GetDataHistogram(int bins, std::vector<int>& counts, double& minimum, double& maximum) const;
    int GetDataBracket(double x, double& left_x, double& step, double& left_value, double& right_value) const;
    int GetDataBracketIrregular(double x, double& left_x, double& right_x, double& left_value, double& right_value,
                                double& middle_value) const;
    double GetDataAtNearestChannel(double x) const;
    int AddElementMarker(const std::string& symbol);
    int HasElementMarker(const std::string& symbol) const;
    int RemoveElementMarker(const std::string& symbol);
    int GetElementMarkerLineCount() const;
    int SetFactorLoadings(double eigenvalue, const std::vector<int>& block_indices,
                          const std::vector<double>& coefficients);
    int GetFactorLoadings(double& eigenvalue, std::vector<int>& block_indices, std::vector<double>& coefficients) const;
    int SetPCADataSettings(int background_flag, int normalisation_mode, double norm);
    int GetPCADataSettings(int& background_flag, int& normalisation_mode, double& norm) const;
    int SetPCAAbscissa(double start, double step);

    // --- ToF mass calibration and ISS kinematics: conversions ------------
    double TimeBinToMass(double t) const;
    double MassToTimeBin(double m) const;
    int IsToFTimeBinSpectrum() const;
    int IsISS() const;
    // -1 when the energy cannot be computed.
    double ISSEnergyForMass(double mass) const;
    // The energy itself when the mass cannot be computed.
    double ISSMassForEnergy(double energy) const;

    // --- ToF mass calibration points, the default source label, dynamic SIMS
    // (VamasBlockToFMass.cpp, VamasBlockAcquisition.cpp, VamasBlockSims.cpp) --
    // dm/dt at the time bin t.
    double MassCalibrationSlope(double t) const;
    // Stores the coefficients and mirrors them into the three additional
    // parameters "ToF Mass Calibration Alpha", "... Beta", "... Gamma".
    void SetToFMassCalibration(double alpha, double beta, double gamma);
    // Replaces (or appends) the "ToF Mass Calib Points:" comment line.
    void SetToFMassCalibrationPoints(const std::string& text);
    // That whole line, or "Not Calibrated".
    void GetToFMassCalibrationPoints(std::string& text) const;

    // "Al" or "Mg" for an XPS block without a source label, by the source energy.
    int SetDefaultSourceLabel();

    // Dynamic SIMS depth profiles: variable 1 counts, 2 etch time, 3 RSF,
    // 4 cycle etch time, 5 sputter rate, 6 matrix index, 8 collection time.
    int IsDynamicSimsBlock() const;


    // --- Modified flag and the transmission variable
    // (VamasBlockTransmission.cpp) ---------------------------------------
    // Set by every operation that changes the block in place, so that the
    // document can tell that it has something to save; cleared after a read.
    void SetModified(bool modified) { m_modified = modified; }
    bool IsModified() const { return m_modified; }

    int UpdateTransmissionVariableIndex();
    int DetectTransmissionVariable() const;
    // --- VAMAS text: reading a block ------------------------------
    // Reads one block; `first` (block 0 of the file) supplies the parameters
    // the inclusion list leaves out. Sets `end_of_experiment` and reads no
    // further when the identifier line is "end of experiment". Adds the
    // block's label to the header's spectral-region names. Raises
    // CVamasException and CVamasStreamError.
    int ReadBlock(CVamasTextReader& in, CVamasExp& header, int index, const CVamasBlock& first,
                  int& end_of_experiment);
    int ReadBlockImageData(CVamasTextReader& in, const CVamasExp& header, int bin);
    int ConvertCountsPerSecondToCounts();
    int UpdateAnalyserFromComment();
    void SetSsiSourceLabel();

    // --- VAMAS text: writing a block and the own comment section ---
    // Calibration lines are written without their marks; the block keeps them.
    int WriteBlock(CVamasTextWriter& out, const CVamasExp& header);
    int CountOwnCommentLines() const;
    int WriteQuorInfo(CVamasTextWriter& out) const;
    // Reads the own section after its header line; returns the comment lines used.
    int ReadQuorInfo(CVamasTextReader& in, int annotation_font_flag);
    static bool IsQuorInfoHeader(const std::string& line);
    static bool IsElementMarkerHeader(const std::string& line);
    int ReadElementMarkers(CVamasTextReader& in);
    int WriteElementMarkers(CVamasTextWriter& out) const;
    // The region's and the component's own-section lines; 0 for a bad index.
    int GetRegionText(int index, std::string& text) const;
    int GetComponentText(int index, std::string& text) const;

    // --- Regions written as blocks --------------------------------
    int WriteRegionsAsBlocks(CVamasTextWriter& out, const CVamasExp& header, double scale);
    int WriteRegionSpeciesAndAbscissa(int region, CVamasTextWriter& out, const CVamasExp& header, double scale);
    int WriteRegionData(int region, CVamasTextWriter& out, const CVamasExp& header, double scale);
    int WriteRegionDataFromAbscissaVariable(int region, CVamasTextWriter& out, const CVamasExp& header);

    // --- Values as the writers read them (VAMAS text, R export) ---
    // Points per variable of the stored ordinates; raises when the counts disagree.
    int GetCheckedPointsPerVariable() const;
    // The values a file keeps for variable k: the unprocessed ones when the
    // block has them, else the current ones; null when there are none.
    const OrdinateArray* GetSavedOrdinateArray(int k) const;

    // ===== The record, in declaration order =====
    // ISO 14976 block items.
    std::string m_block_identifier = "Not Specified";
    std::string m_sample_identifier = "Not Specified";
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    int m_hours = 0;
    int m_minutes = 0;
    int m_seconds = 0;
    int m_gmt_offset_hours = 0;
    int m_number_of_comment_lines = 0;
    std::vector<std::string> m_comment_lines;
    int m_technique = kTechniqueXPS;
    int m_x_coordinate = -1;
    int m_y_coordinate = -1;
    std::vector<double> m_exp_var_values;
    std::string m_analysis_source_label = "Al";
    int m_sputter_ion_atomic_number = -1;
    int m_sputter_ion_atom_count = -1;
    int m_sputter_ion_charge = -1;
    double m_source_energy = kUnset;
    double m_source_strength = kUnset;
    double m_source_beam_width_x = kUnset;
    double m_source_beam_width_y = kUnset;
    double m_field_of_view_x = kUnset;
    double m_field_of_view_y = kUnset;
    int m_first_linescan_start_x = -1;
    int m_first_linescan_start_y = -1;
    int m_first_linescan_finish_x = -1;
    int m_first_linescan_finish_y = -1;
    int m_last_linescan_finish_x = -1;
    int m_last_linescan_finish_y = -1;
    double m_source_polar_angle = kUnset;
    double m_source_azimuth = kUnset;
    int m_analyser_mode = 0;
    double m_analyser_pass_energy = kUnset;
    double m_differential_width = kUnset;
    double m_magnification = kUnset;
    double m_work_function = kUnset;
    double m_target_bias = kUnset;
    double m_analysis_width_x = kUnset;
    double m_analysis_width_y = kUnset;
    double m_analyser_take_off_polar = kUnset;
    double m_analyser_take_off_azimuth = kUnset;
    std::string m_species_label = "Unknown";
    std::string m_transition_label = "Unknown";
    int m_detected_particle_charge = -1;
    std::string m_abscissa_label = "Not Specified";
    e_units m_abscissa_units = kUnitsDimensionless;
    double m_abscissa_start = 0.0;
    double m_abscissa_increment = 1.0;
    int m_number_of_variables = 0;
    std::vector<std::string> m_variable_labels;
    std::vector<e_units> m_variable_units;
    int m_signal_mode = 1;
    double m_signal_collection_time = kUnset;
    int m_number_of_scans = 1;
    double m_signal_time_correction = kUnset;
    double m_sputter_energy = kUnset;
    double m_sputter_beam_current = kUnset;
    double m_sputter_width_x = kUnset;
    double m_sputter_width_y = kUnset;
    double m_sputter_polar_angle = kUnset;
    double m_sputter_azimuth = kUnset;
    int m_sputter_mode = 0;
    double m_sample_tilt_polar = kUnset;
    double m_sample_tilt_azimuth = kUnset;
    double m_sample_rotation = kUnset;
    int m_number_of_additional_parameters = 0;
    std::vector<std::string> m_additional_labels;
    std::vector<e_units> m_additional_units;
    std::vector<double> m_additional_values;
    std::vector<std::string> m_future_upgrade_entries;
    int m_number_of_ordinate_values = 0;
    std::vector<double> m_minimum_ordinates;
    std::vector<double> m_maximum_ordinates;

    // The program's own fields. An absent array is a null entry.
    std::vector<std::unique_ptr<OrdinateArray>> m_ordinates;
    std::vector<std::unique_ptr<OrdinateArray>> m_original_ordinates;
    std::vector<CQuantRegion> m_regions;
    std::vector<CComponent> m_components;
    int m_weighting_mode = 1;
    double m_chi_square = -1.0;
    double m_degrees_of_freedom = 0.0;
    double m_effective_rsf = 0.0;
    double m_component_area_rsf = 0.0;
    double m_effective_mass = 0.0;
    int m_propagation_converged = 1;
    std::vector<int> m_peak_indices;
    std::vector<int> m_peak_companions;
    std::unique_ptr<std::vector<double>> m_background;
    std::vector<std::string> m_element_markers;
    std::vector<std::string> m_selected_library_lines;
    std::vector<std::string> m_history;
    std::vector<CAnnotate> m_annotations;
    std::vector<int> m_factor_block_indices;
    std::vector<double> m_factor_coefficients;
    double m_factor_eigenvalue = 0.0;
    int m_factor_background_flag = 0;
    int m_factor_normalisation_mode = 0;
    double m_factor_norm = 0.0;
    double m_resampled_start = 0.0;
    double m_resampled_step = 0.0;
    int m_resampled = 0;
    int m_block_index = 0;
    int m_spectral_region_index = 0;
    int m_abscissa_variable = 0;
    int m_abscissa_from_variable = 0;
    int m_active_variable = 0;
    int m_transmission_index = -1;
    int m_mfp_parameter_index = -1;
    int m_escape_depth_type = 1;
    int m_points_per_ordinate = 0;
    int m_binding_energy_display = 0;
    double m_calibration_shift = 0.0;
    double m_region_calibration_shift = 0.0;
    double m_component_calibration_shift = 0.0;
    std::string m_origin_file_name;
    double m_tof_alpha = 0.0;
    double m_tof_beta = 1.0;
    double m_tof_gamma = 0.0;
    int m_peak_model_position = -1;
    std::vector<CPeakModelEntry> m_peak_models;
    bool m_modified = false;

private:
    void AllocateOrdinates(int points, bool zero);
    void ReadComment(CVamasTextReader& in, const CVamasExp& header);
    void ReadOrdinates(CVamasTextReader& in, const CVamasExp& header);
    void ReadOrdinateCountAndRange(CVamasTextReader& in, int& total);
    void WriteItemsToTakeOff(CVamasTextWriter& out, const CVamasExp& header);
    void WriteVariableAndSignalItems(CVamasTextWriter& out) const;
    void WriteItemsFromSputterSource(CVamasTextWriter& out, const CVamasExp& header) const;
    void WriteOrdinates(CVamasTextWriter& out) const;
    void WriteRegionOrdinates(CVamasTextWriter& out, int first, int last, double step, double scale) const;
    int CountElementMarkerLines() const;
    int GetRegionChannels(int region, int& first, int& last) const;
    int AddMonteCarloVariable(const char* label);
    int FindVariableByLabel(const char* label) const;
    void ReleaseBackground() { m_background.reset(); }
    void CopyFromImpl(const CVamasBlock& source, const CVamasExp& header, int block_index, int shift,
                      int unprocessed, int copy_values, bool with_ordinates);
    void CopyFromAnySource(const CVamasBlock& source, const CVamasExp& header, int block_index, int shift,
                           int unprocessed, int copy_values, bool with_ordinates);
};

// X - k(A)^2 for the mass ratio A, energy ratio X and scattering angle theta.
double IssKinematicResidual(double a, double x, double theta);
