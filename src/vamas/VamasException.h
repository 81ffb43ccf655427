// The one exception type of the VAMAS readers and writers: a
// fixed message of the program and a severity (1 fatal, 0 warning).
#pragma once

// Not derived from std::exception, so a handler for that type does not catch it; callers need a
// handler for this class or a catch-all.
class CVamasException {
public:
    // Stores the pointer without copying the text, so the text must outlive the exception and its
    // copies. String literals do; the c_str() of a local string would dangle once the stack
    // unwinds.
    CVamasException(const char* message, int severity) : m_message(message), m_severity(severity) {}
    CVamasException(const CVamasException& other) = default;
    CVamasException& operator=(const CVamasException& other) = default;
    virtual ~CVamasException() = default;

    // Severity 0 is a warning, and values above 0 are fatal.
    bool IsFatal() const { return m_severity > 0; }
    const char* GetMessage() const { return m_message; }
    int GetSeverity() const { return m_severity; }

private:
    const char* m_message;  // a fixed text of the program, never owned
    int m_severity;
};

// The fixed messages, shared by all raisers.
namespace vamas_msg {
// Pointers to string literals, which last for the whole run as the constructor needs. Being
// inline, each constant is one object across all source files that include this header.
inline constexpr const char* kIllegalNumberOfBlocks = "Illegal Number of Blocks.";
inline constexpr const char* kIllegalExperimentMode = "Illegal or No Experiment Mode.";
inline constexpr const char* kIllegalScanMode = "Illegal or No Scan Mode.";
inline constexpr const char* kIllegalInclusionIndex = "Illegal Block parameter index in inclusion list.";
inline constexpr const char* kIllegalExclusionIndex = "Illegal Block parameter index in exclusion list.";
inline constexpr const char* kIllegalExpVarUnits = "Illegal or No Experiment Variable Units found.";
inline constexpr const char* kIllegalTechnique = "Illegal or No Technique found.";
inline constexpr const char* kIllegalAnalyserModeRead = "Illegal or No Analyser Mode found.";
// Differs from the reading text only by the missing space, so a message shows which side raised
// it.
inline constexpr const char* kIllegalAnalyserModeWrite = "Illegal or No AnalyserMode found.";
inline constexpr const char* kIllegalAbscissaUnits = "Illegal or No Abscissa Units found.";
inline constexpr const char* kIllegalCorrespondingUnits = "Illegal or No Corresponding Units found.";
inline constexpr const char* kIllegalSignalMode = "Illegal or No Signal Mode found.";
inline constexpr const char* kIllegalAdditionalUnits = "Illegal or No Additional Parameter Units found.";
// Raised with the next one by InitialiseOrdinates and by GetCheckedPointsPerVariable, thus both
// when arrays are set up and when a block is written.
inline constexpr const char* kIllegalNumberOfVariables = "Illegal Number of Corresponding Variables.";
inline constexpr const char* kIllegalNumberOfPoints = "Illegal Number of Data Points per Ordinate set.";
inline constexpr const char* kMemoryErrorImage = "Memory Error in ReadBlockImageData.";
inline constexpr const char* kQuorInfoProcessing = "Error reading Quor Info : Processing.";
inline constexpr const char* kQuorInfoAnnotation = "Error reading Quor Info : Annotation.";
inline constexpr const char* kQuorInfoRegions = "Error reading Quor Info : Regions.";
inline constexpr const char* kQuorInfoComponents = "Error reading Quor Info : Components.";
inline constexpr const char* kBadRegionIndex = "Error: Bad region index.";
inline constexpr const char* kIncrementScaleTooSmall = "Error: increment scale is too small.";
inline constexpr const char* kBadRegionDefinition = "Bad region definition. Check region limits?";
inline constexpr const char* kFailedToObtainAbscissa = "Error: failed to obtain Abscissa.";
// The end-of-experiment text for a file that ends before its first block.
inline constexpr const char* kEndBeforeFirstBlock = "End of Experiment reached\nMissing block 0";
}  // namespace vamas_msg
