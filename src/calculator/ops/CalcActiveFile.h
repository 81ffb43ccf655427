// The file whose blocks the data and image calculators name as vb0, vb1, ..:
// the current file of the active browser. The user interface registers the
// one resolver; without it (or without an active browser, document or file)
// the names resolve to nothing.
#pragma once

class CVamasFile;

class ICalcActiveFile {
public:
    virtual ~ICalcActiveFile() = default;
    // The active browser's current file, or null.
    virtual CVamasFile* GetActiveCalcFile() = 0;
};

// Registers `resolver` (null unregisters); it stays the caller's.
void RegisterCalcActiveFile(ICalcActiveFile* resolver);
ICalcActiveFile* GetCalcActiveFile();
