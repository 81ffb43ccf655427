// The document of the spectrum-view tests: a file of synthetic XPS blocks
// (none when `blocks` is 0), its path and error text.
#pragma once

#include "../tiles/TileTestSupport.h"
#include "view/ViewDocument.h"

#include <memory>
#include <string>

namespace view_test {

class CTestDocument : public IViewDocument {
public:
    explicit CTestDocument(int blocks = 2)
    {
        if (blocks > 0)
            file = tile_test::MakeXpsFile(blocks);
    }
    CVamasFile* GetVamasFile() override { return file.get(); }
    std::string GetErrorText() const override { return error; }
    std::string GetPathName() const override { return path; }
    bool IsModified() const override { return modified; }
    void SetModified(bool m) override { modified = m; }
    void UpdateAllViews() override {}
    std::unique_ptr<CVamasFile> file;
    std::string path = "/data/sample.vms";
    std::string error;
    bool modified = false;
};

}  // namespace view_test
