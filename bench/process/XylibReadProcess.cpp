// xylib's read of a VAMAS file in a process of its own, the baseline of the
// whole-process read benchmark: bench_xylib_read_process FILE prints the
// read's seconds and fails unless the file held blocks.
#include <xylib/xylib.h>

#include <chrono>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_xylib_read_process FILE\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<xylib::DataSet> data(xylib::load_file(argv[1], "vamas"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.6f\n", seconds);
    return data && data->get_block_count() > 0 ? 0 : 1;
}
