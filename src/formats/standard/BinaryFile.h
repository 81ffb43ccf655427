// Files read whole into memory: time-to-digital converter spectra (".tdc"),
// the refused ".bin" files, and the image-block builders that turn one TIFF,
// bitmap or text image into one binned image block. Definitions by topic:
// BinaryFileTdc.cpp, BinaryFileImages.cpp.
#pragma once

#include "platform/Reporter.h"
#include "vamas/VamasBlock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CVamasExp;

class CBinaryFile {
public:
    static constexpr int kTimeBins = 2000000;
    // Largest image (pixels) the builders take.
    static constexpr std::int64_t kMaxPixels = 16777216;

    explicit CBinaryFile(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CBinaryFile() = default;
    CBinaryFile(const CBinaryFile&) = delete;
    CBinaryFile& operator=(const CBinaryFile&) = delete;

    // ".tdc": one SIMS time spectrum written to path + ".vms", which then
    // replaces the path. Nonzero when written.
    int ConvertTdc(std::string& conversion);
    // ".bin": not converted (0).
    int ConvertBin(std::string& conversion);
    // Finds the first "DATA" tag (eight bytes from a "D", the text "DATA"
    // and a zero byte) and reads the two words after it; keeps nothing and
    // writes nothing. 0 for an empty path, else 1. No converter entry calls it.
    int ScanDataTagFile(std::string& conversion);
    // The spectrum of a .tdc file into a header and one block; false when
    // the file holds none. `why`, when given, is set to the reason of a
    // false, or after a true to what the spectrum lacks (records the file
    // ends before), else emptied.
    static bool ReadTdcSpectrum(const unsigned char* bytes, std::size_t size, const std::string& conversion,
                                CVamasExp& header, CVamasBlock& block, std::string* why = nullptr);
    // The spectrum of the .tdc file at `path`, read a chunk at a time.
    static bool ReadTdcSpectrumFromFile(const std::string& path, CVamasExp& header, CVamasBlock& block,
                                        std::string* why = nullptr);
    // The same over a file of `size` bytes read through `fetch`, which
    // gives `length` bytes from `offset` on (valid until its next call) or
    // null when the file does not hold them.
    static bool ReadTdcSpectrum(std::size_t size,
                                const std::function<const unsigned char*(std::size_t offset, std::size_t length)>& fetch,
                                const std::string& conversion, CVamasExp& header, CVamasBlock& block,
                                std::string* why = nullptr);
    // The offset of the .tdc data section, or -1 when none passes the test.
    static std::int64_t FindTdcDataSection(const unsigned char* bytes, std::size_t size);

    // ".ric": a stack of up to 500 images of 32-bit float pixels behind a
    // 96-byte header; ".pgm": a text image (a title, two counts, six header
    // lines and integer pixels). One VAMAS file of image blocks each,
    // named by ExtensionOutputName; nonzero when written.
    int ConvertRic(std::string& conversion);
    int ReadRicFile(const unsigned char* bytes, std::size_t size, std::string& conversion);
    int ConvertPgm(std::string& conversion);
    // The images of a .ric file into a header and its blocks: 1 read, 0 for
    // an image count outside 1..500, -1 for dimensions the file cannot hold.
    static int ReadRicStack(const unsigned char* bytes, std::size_t size, CVamasExp& header,
                            std::vector<CVamasBlock>& blocks);
    // The image of a .pgm text: 1 read, 0 for a pixel count outside
    // 5..20,971,520, -1 for pixels missing or not integers.
    static int ReadPgmImage(std::string_view text, CVamasExp& header, CVamasBlock& block);
    // A three-character extension replaced by ".vms", else ".vms" appended.
    static std::string ExtensionOutputName(const std::string& conversion);

    // Run folders: every subfolder of the selected ".jal", ".jmg" or ".jeg"
    // file's folder that holds "data" goes into one VAMAS file of spectra
    // (the selected path + ".vms"), every one that holds "data.peak" into a
    // depth-profile file of its own. 1 when the folder has subfolders.
    int ConvertApFolders(std::string& conversion);
    // Appends the blocks of one run folder (a path ending in a separator)
    // in spectra mode (0: "para", "data") or depth-profile mode (1:
    // "para.peak", "data.peak", "sput.dat" or "sput"); 1 when read.
    int ReadApFolder(const std::string& folder, std::vector<CVamasBlock>& blocks, int mode, double& primary_energy);
    // The same over files held in memory (`etch` null when there is none),
    // telling the person through `reporter`.
    static int ReadApParameters(qx::IReporter& reporter, std::string_view parameters, const unsigned char* data,
                                std::size_t data_size, const unsigned char* etch, std::size_t etch_size,
                                std::vector<CVamasBlock>& blocks, double& primary_energy);
    // A 32-bit integer stored most significant byte first.
    static double GetSwappedInt32(const unsigned char* bytes);
    // The line delimiter of a text read through a 4,096-character line
    // buffer: a carriage return when no line feed ends its first 4,095
    // characters, else a line feed.
    static char ProbeTextDelimiter(std::string_view text);

    // Image-block builders: block `index` of `blocks` from file `index` of
    // `paths`, binned by `bin`. 1 on success, also when the file cannot be
    // opened (the block is left as it was); 0 on bad arguments or an
    // unusable image, with the reason in ImageFailure().
    int AddImageBlocks(CVamasExp& header, std::vector<CVamasBlock>& blocks, int index,
                       const std::vector<std::string>& paths, int bin);
    int AddBmpImageBlocks(CVamasExp& header, std::vector<CVamasBlock>& blocks, int index,
                          const std::vector<std::string>& paths, int bin);
    int AddTextImageBlocks(CVamasExp& header, std::vector<CVamasBlock>& blocks, int index,
                           const std::vector<std::string>& paths, int bin);

    // Pixel readers over a file held in memory; false when the image is not usable.
    static bool ReadTiffPixels(const unsigned char* bytes, std::size_t size, int& height, int& width,
                               std::vector<std::int32_t>& pixels);
    static bool ReadBmpPixels(const unsigned char* bytes, std::size_t size, int& height, int& width,
                              std::vector<std::int32_t>& pixels);
    static bool ReadTextImagePixels(const unsigned char* bytes, std::size_t size, int& rows, int& columns,
                                    std::vector<std::int32_t>& pixels);
    // Fills `block` as an image of width/bin x height/bin summed bins named
    // by `index`; false when the binned image is empty.
    static bool FillImageBlock(CVamasBlock& block, int index, const std::vector<std::int32_t>& pixels, int width,
                               int height, int bin);

    // Reads a whole file into memory (not zero-filled first); false when it
    // cannot be read.
    static bool LoadFile(const std::string& path, std::unique_ptr<unsigned char[]>& bytes, std::size_t& size);

    // Why the last image-block builder gave 0.
    const std::string& ImageFailure() const { return m_image_failure; }

private:
    enum class ImageKind { kTiff, kBmp, kText };
    std::string m_image_failure;
    int AddImage(ImageKind kind, std::vector<CVamasBlock>& blocks, int index, const std::vector<std::string>& paths,
                 int bin);

    qx::IReporter& m_reporter;  // tells and asks the person
};
