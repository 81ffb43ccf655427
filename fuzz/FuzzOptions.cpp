// Sanitizer defaults of every fuzz target. Freed memory is kept by the
// allocator rather than handed back to the system every few seconds: the
// targets free large buffers on every input, and giving their pages back
// and taking them again cost more than the inputs themselves. One
// allocation above 2 GiB is a fault, as under libFuzzer's memory limit, also
// for the plain driver of the unit tests.
extern "C" const char* __asan_default_options()
{
    return "allocator_release_to_os_interval_ms=-1:max_allocation_size_mb=2048";
}
