// Image dumps: one block per image, its pixels as ordinates. Two data axes
// hold one image row per section; three hold either a stack by energy (one
// section per pixel, a value per image) or a stack by position (one
// section per row of each image).
#include "convert/ConvertPaths.h"
#include "formats/avantage/AvantageDump.h"
#include "formats/avantage/VGAvantage.h"
#include "formats/lab/LabStream.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <algorithm>

namespace {

constexpr int kMaxPixels = 2024;

struct ImageAxes {
    double x_start = 0.0, x_step = 0.0;
    int nx = 0, ny = 0;
    double x_extent = 1.0, y_extent = 1.0;
    double stack_start = 0.0, stack_step = 1.0;
    long long stack_count = 1;
    bool stack = false, position_stack = false, bad = false;
};

// "Image Number" text of a "$AXISVALUE=" line: from the first quote after
// "VALUE=" (or from "VALUE=" on) to the end, without ';' and '\''.
bool ImageNumber(const std::string& line, std::string& text)
{
    const std::size_t label = line.find("LABEL='");
    if (label == std::string::npos)
        return false;
    const std::size_t end = line.find('\'', label + 7);
    if (end == std::string::npos || line.compare(label + 7, end - label - 7, "Image Number") != 0)
        return false;
    const std::size_t value = line.find("VALUE=", end);
    if (value == std::string::npos)
        return false;
    const std::size_t quote = line.find('\'', value);
    text = line.substr(quote == std::string::npos ? value : quote);
    std::erase_if(text, [](char c) { return c == ';' || c == '\''; });
    return true;
}

// Reads lines up to "$DATA="; returns it, and the image-number text met.
std::string ImageSectionStart(CLabStream& in, std::string* number)
{
    for (;;) {
        const std::string& line = in.Next();
        if (qx::StartsWith(line, "$DATA="))
            return line;
        std::string text;
        if (number != nullptr && number->empty() && qx::StartsWith(line, "$AXISVALUE=") && ImageNumber(line, text))
            *number = text;
    }
}

}  // namespace

int CVGAvantage::ParseImageDump(CLabStream& in, CVamasExp& exp, std::vector<CVamasBlock>& blocks, int& cursor,
                                int dump_index, int /*flag*/)
{
    CAvantageDump dump;
    ImageAxes a;
    int last_data_axis = 0;
    const auto result = avantage::ReadHeader(in, exp, dump_index, dump, true, [&](const CAvantageSpaceAxis& axis) {
        last_data_axis = static_cast<int>(dump.data_axes.size()) - 1;
        const bool x = (axis.name == "IMAGE" && axis.trailing == 'X') || axis.name == "22";
        const bool y = (axis.name == "IMAGE" && axis.trailing == 'Y') || axis.name == "23";
        if (x || y) {
            if (axis.count < 1 || axis.count > kMaxPixels) {
                a.bad = true;
                return;
            }
            if (x) {
                a.x_start = axis.start, a.x_step = axis.step, a.nx = axis.count;
                a.x_extent = axis.count * axis.step;
            } else {
                a.ny = axis.count;
                a.y_extent = axis.count * axis.step;
            }
        } else if (axis.name == "ENERGY" || axis.name == "POSITION") {
            a.stack = true;
            a.stack_start = axis.start, a.stack_step = axis.step;
            a.stack_count = std::max(axis.count, 0);
            if (axis.name == "POSITION" && axis.data_axis == last_data_axis)
                a.position_stack = true;
        }
    });
    if (result == avantage::HeaderResult::kFailed || a.bad)
        return 0;
    if (result == avantage::HeaderResult::kNoBlocks)
        return 1;
    const int n = static_cast<int>(dump.data_axes.size());
    // An image axis not declared leaves the images without pixels: the dump
    // is passed over, and the conversion says why.
    if ((n == 2 || n == 3) && (a.nx < 1 || a.ny < 1)) {
        m_passed_over.push_back(
            (m_failure_file.empty() ? std::string() : qx::FileNamePart(m_failure_file) + ": ") + "its image " +
            (a.nx < 1 ? "X" : "Y") + " axis is not declared (no space axis \"IMAGE " + (a.nx < 1 ? "X" : "Y") +
            "\" or \"" + (a.nx < 1 ? "22" : "23") + "\" reads), so its images have no pixels");
        return 0;
    }
    long long images = n == 3 ? std::clamp(dump.first_axis_length, 0LL, 1000000000LL) : 1;
    if (a.stack)
        images = a.stack_count;
    if (cursor < 0 || static_cast<long long>(cursor) + images > static_cast<long long>(blocks.size()))
        return 0;
    const long long pixels = static_cast<long long>(a.nx) * a.ny;
    if (n == 2)
        avantage::RequireSections(in, a.ny, a.nx);
    else if (n == 3 && !a.position_stack)
        avantage::RequireSections(in, pixels, a.stack_count);
    else if (n == 3)
        avantage::RequireSections(in, images * a.ny, a.nx);
    // The image layout fills one image whatever the stack declares; the
    // others are set up empty, and only as many as the dump could back.
    if ((images - 1) * pixels > 4 * static_cast<long long>(in.Remaining()) + (1 << 20))
        in.Fault(qx::Format("the file cannot hold the %lld images it declares", images));
    CAvantageDump layout = dump;
    layout.energy_start = a.x_start;
    layout.energy_step = a.x_step;
    layout.energy_count = static_cast<int>(pixels);
    std::string rest;
    avantage::SpeciesFromTitle(avantage::BlockTitle(dump, dump_index), &rest);
    for (long long i = 0; i < images; ++i) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(cursor + i)];
        avantage::ApplyBlockTemplate(block, exp, layout, dump_index, 1, false, true);
        block.SetImageDimensions(a.nx, a.ny);
        block.SetTransitionLabel(rest);
        block.SetNumberOfExperimentalVariables(1);
    }
    const double scale = dump.storage_method == 1 ? dump.acquisition_time * dump.periods : 1.0;
    const double binding = dump.source_energy - dump.peak_energy;
    // Stores LIST@ values into `out` from `index` on (up to `size`).
    auto read_values = [&](long long lines, double* out, long long& index, long long size) {
        std::vector<double> values(static_cast<std::size_t>(lines * 4));
        const int filled = avantage::ReadListLines(in, lines, values, true);
        for (int k = 0; k < filled && index < size; ++k)
            out[index++] = values[static_cast<std::size_t>(k)] * scale;
    };
    auto ordinates = [&](long long b) -> double* {
        if (cursor + b >= static_cast<long long>(blocks.size()))
            return nullptr;
        int count = 0;
        double* out = nullptr;
        return blocks[static_cast<std::size_t>(cursor + b)].GetOrdinateArray(0, count, out) != 0 && count > 0 ? out
                                                                                                              : nullptr;
    };
    if (n == 2) {
        long long index = 0;
        for (int row = 0; row < a.ny; ++row) {
            ImageSectionStart(in, nullptr);
            double* out = ordinates(0);
            if (out == nullptr)
                return 0;
            blocks[static_cast<std::size_t>(cursor)].SetExperimentalVariableValueAt(0, binding);
            blocks[static_cast<std::size_t>(cursor)].SetFieldOfView(a.x_extent, a.y_extent);
            read_values(avantage::ListLines(a.nx), out, index, pixels);
        }
    } else if (n == 3 && !a.position_stack) {
        for (long long k = 0; k < images && k < a.stack_count; ++k) {
            CVamasBlock& block = blocks[static_cast<std::size_t>(cursor + k)];
            block.SetExperimentalVariableValueAt(0, dump.source_energy - (a.stack_start + k * a.stack_step));
            block.SetFieldOfView(a.x_extent, a.y_extent);
        }
        const long long lines = avantage::ListLines(a.stack_count);
        std::vector<double> values(static_cast<std::size_t>(std::min(lines * 4, static_cast<long long>(in.Remaining()) + 4)));
        for (int x = 0; x < a.nx; ++x)
            for (int y = 0; y < a.ny; ++y) {
                ImageSectionStart(in, nullptr);
                const int filled = avantage::ReadListLines(in, lines, values, true);
                for (long long k = 0; k < filled && k < images; ++k)
                    if (double* out = ordinates(k))
                        out[static_cast<long long>(x) * a.ny + y] = values[static_cast<std::size_t>(k)] * scale;
            }
    } else if (n == 3) {
        for (long long image = 0; image < images; ++image) {
            long long index = 0;
            std::string number;
            bool noted = false;
            for (int row = 0; row < a.ny; ++row) {
                const std::string data = ImageSectionStart(in, &number);
                CVamasBlock* block =
                    cursor + image < static_cast<long long>(blocks.size()) ? &blocks[static_cast<std::size_t>(cursor + image)] : nullptr;
                const std::size_t star = data.find("*,");
                if (block != nullptr && star != std::string::npos && star > 0 && star + 2 < data.size())
                    block->SetCorrespondingVariable(0, data.substr(star + 2) + " Counts", kUnitsDimensionless);
                double* out = ordinates(image);
                if (block == nullptr || out == nullptr)
                    return 0;
                block->SetExperimentalVariableValueAt(0, binding);
                block->SetFieldOfView(a.x_extent, a.y_extent);
                read_values(avantage::ListLines(a.nx), out, index, pixels);
                if (!number.empty() && !noted) {
                    block->AddCommentLine(number);
                    noted = true;
                }
            }
        }
    }
    cursor += static_cast<int>(images);
    return 1;
}
