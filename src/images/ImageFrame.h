// What every image operation shares: the grid of an image block, the
// in-place step (values kept for undo, a "calc" history line) and the frame
// of a result that opens as a new, unsaved document titled after its source.
#pragma once

#include "vamas/VamasFile.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace images {

// Largest grid of the operations whose source images are limited in size.
constexpr long long kMaxPixels = 10000000;
// Divisors and factors at or below this size count as zero.
constexpr double kTiny = 1e-200;

// Opens new documents for results. The application's shell implements it;
// tests record what they are given.
class IImageDocuments {
public:
    virtual ~IImageDocuments() = default;
    // A new unsaved document titled `title` that owns `file`; false when no
    // document opens (the file is then dropped). Without a file the new
    // document is empty, under its default title.
    virtual bool OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& title) = 0;
};

// The source of an operation: the document's current file, the document's
// title and where results open.
struct CImageSource {
    CVamasFile* file = nullptr;
    std::string title;
    IImageDocuments* documents = nullptr;
};

// One image: its grid and the values of one variable, y * width + x.
struct CImage {
    int width = 0;
    int height = 0;
    double* values = nullptr;
    long long Count() const { return static_cast<long long>(width) * height; }
    double& At(int x, int y) const { return values[static_cast<long long>(y) * width + x]; }
};

// Width and height not negative and their product within kMaxPixels.
bool WithinPixelLimit(int width, int height);

// At least two images of one grid, each more than one pixel each way, in a
// "MAP" or "MAPSV" file: their width and height; false otherwise.
bool SameGridImages(const CVamasFile& file, const std::vector<int>& blocks, int& width, int& height);

// Steady clock seconds, for the elapsed times that operations report.
long long NowSeconds();

// The block's image in `variable` (-1: the active variable); false when the
// values are missing, empty or do not fill the grid.
bool GetImage(CVamasBlock& block, int variable, CImage& image);
// As above on a read-only block; the values must not be written.
bool GetImage(const CVamasBlock& block, int variable, CImage& image);

// Before a block changes in place: keeps its values from before the first
// step and appends `history` (a line that begins with "calc ").
void BeginInPlace(CVamasBlock& block, const std::string& history);

// The source title cut before its last "." (when that is not its first
// character) followed by `suffix`; with `once` nothing is appended when the
// cut title holds the suffix after its first character.
std::string ResultTitle(const std::string& source_title, const std::string& suffix, bool once = false);

// An empty result file with the source's experiment header and file
// information and `blocks` blocks.
std::unique_ptr<CVamasFile> NewResultFile(const CVamasFile& source, int blocks);

// Result block `result_index` set up from source block `source_index`: its
// header fields, one variable "Intensity" of width x height values (zero) and
// the source's label-variable value. False when a size is not positive or
// their product does not fit a block.
bool SetUpResultImage(CVamasFile& result, int result_index, const CVamasFile& source, int source_index, int width,
                      int height);

// Hands a finished result to a new document: rebuilds its region list, sets
// its path and the title to ResultTitle(...), renumbers its blocks. False
// when no document opens.
bool DeliverResult(const CImageSource& source, std::unique_ptr<CVamasFile> file, const std::string& suffix,
                   bool once = false);

// The size of the result images of one source image.
struct CResultPlan {
    int width = 0;
    int height = 0;
};
// Tests a source image (its block and grid) and sizes its result images.
using ResultPlanFn = std::function<bool(const CVamasBlock& from, int width, int height, CResultPlan& plan)>;
// Fills result image k of a source image: the operation's own fields of
// `result` and its width x height values `out`.
using ResultFillFn = std::function<void(const CImage& in, CVamasBlock& result, const CVamasBlock& from, int k,
                                        double* out, const CResultPlan& plan)>;

// The frame of operations that make `per_source` images of each source
// image (variable 0) into a new document: a missing block, a failed plan or
// no document fails the whole operation (0) with the source unchanged.
int BuildResultImages(const CImageSource& source, const std::vector<int>& blocks, int per_source,
                      const std::string& suffix, const ResultPlanFn& plan, const ResultFillFn& fill,
                      bool once = false);

// A result file of full copies of the images (data, regions and label value;
// the label through the file's label variable or, without `label_by_file`,
// as the block's first experimental-variable value). Null when a block is
// missing.
std::unique_ptr<CVamasFile> CopyImagesToResult(const CImageSource& source, const std::vector<int>& blocks,
                                               bool label_by_file = true);

// Reports for in-place operations: whether anything changed, whether the
// views should be refreshed, and a message for the user when not empty.
struct CInPlaceResult {
    bool changed = false;
    bool refresh = false;
    std::string message;
};

}  // namespace images
