// libFuzzer target: every CInputFilter entry and text converter on any
// bytes (see InputFilterFuzzOne.h).
#include "InputFilterFuzzOne.h"

#include "app/QuorXPSApp.h"

#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CQuorXPSApp app;
    if (!fuzzone::RunInputFilter(data, size)) {
        std::fprintf(stderr, "a converter reported a file that does not read back\n");
        __builtin_trap();
    }
    return 0;
}
