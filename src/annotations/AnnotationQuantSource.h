// What the quantification and profile tables need of the program: the
// active browser's selection and the active block of its spectrum view. The
// shell installs it (CAnnotate::SetQuantTableSource).
#pragma once

struct QuantSelection;

class CVamasBlock;

class IAnnotationQuantSource {
public:
    virtual ~IAnnotationQuantSource() = default;
    // The active browser's selection with its file; false without a main
    // frame, an active browser or its file.
    virtual bool GetBrowserSelection(QuantSelection& selection) = 0;
    // The first block of the active tile of the spectrum view beside the
    // active browser; false without that view.
    virtual bool GetBrowserActiveBlock(const CVamasBlock*& block) = 0;
};
