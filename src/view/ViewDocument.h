// What the spectrum view needs of its document: the current VAMAS file
// (null when the file failed to read), the error text kept in its place,
// the modified flag and a way to tell the document's other views. The
// application's document implements it.
#pragma once

#include <string>

class CVamasFile;

class IViewDocument {
public:
    virtual ~IViewDocument() = default;
    virtual CVamasFile* GetVamasFile() = 0;
    virtual std::string GetErrorText() const = 0;
    // The full path of the document's VAMAS file; empty for none.
    virtual std::string GetPathName() const = 0;
    // The document's title (the name its window shows).
    virtual std::string GetDocumentTitle() const { return {}; }
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified) = 0;
    virtual void UpdateAllViews() = 0;
    // The document holds a second VAMAS file to cycle to.
    virtual bool HasSecondVamasFile() const { return false; }
    // The current file: 0 the main file, 1 the second, 2 the third.
    virtual int GetFileIndex() const { return 0; }
    // Makes the other file current (the main one without a second) and updates the views.
    virtual void CycleFileIndex() {}
};
