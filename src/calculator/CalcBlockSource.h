// The blocks that the data and image calculators read: "the data of block N"
// of the file an expression is evaluated over. Block index -1 (any index
// below 0) is the reference block. CCalcFileSource answers
// for the blocks of a CVamasFile.
#pragma once

class CCalcBlockSource {
public:
    enum Kind { KIND_DATA = 0, KIND_ABSCISSA = 1, KIND_BACKGROUND = 2 };

    virtual ~CCalcBlockSource() = default;

    // Called at the start of every variable look-up: finds the file the
    // expression reads (the application, its main window, the active browser
    // view, its document and current file, or the caller's override file).
    // FALSE when any of them is missing; nothing else is asked then.
    virtual bool BeginLookup() = 0;

    // Experiment mode code of the file (2 is "MAPSV").
    virtual int GetExperimentMode() = 0;
    // TRUE when the block exists (below 0: a reference block is set).
    virtual bool HasBlock(int index) = 0;
    // Scans times collection time; FALSE when either is not positive.
    virtual bool GetTotalDwellTime(int index, double& value) = 0;
    // TRUE when the abscissa is held in a corresponding variable.
    virtual bool HasAbscissaVariable(int index) = 0;
    // Irregular blocks: the kind's values interpolated at start + i * step.
    virtual bool InterpolateOntoGrid(int index, double start, double step, int count, double* values, Kind kind) = 0;
    // Displayed abscissa (calibration shift included) of a regular block.
    virtual bool GetAbscissa(int index, double& start, double& step, int& count) = 0;
    virtual double GetCalibrationShift(int index) = 0;
    // Analysis source energy, 0 when unset.
    virtual double GetSourceEnergy(int index) = 0;
    // The values of one kind: active ordinate, abscissa values or computed
    // background. They stay the source's and are valid until its next call.
    virtual bool GetValues(int index, Kind kind, int& count, const double*& values) = 0;
    // Image size: first and second dimension as the block reports them.
    virtual bool GetImageDimensions(int index, int& first, int& second) = 0;
};
