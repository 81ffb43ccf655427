// What the browser needs of its document: the current VAMAS file.
#pragma once

class CVamasFile;

class IBrowserDocument {
public:
    virtual ~IBrowserDocument() = default;
    // The document's current file, or null.
    virtual CVamasFile* GetVamasFile() = 0;
};
