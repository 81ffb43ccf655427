// Sanitizer defaults of every fuzz target. Freed memory is kept by the
// allocator rather than handed back to the system every few seconds: the
// targets free large buffers on every input, and giving their pages back
// and taking them again cost more than the inputs themselves. One
// allocation above 2 GiB is a fault, as under libFuzzer's memory limit; the
// plain driver of the unit tests, which has no such limit, also stops the
// process once it holds more than 2 GiB.
extern "C" const char* __asan_default_options()
{
#ifdef QUORXPS_FUZZ_PLAIN_DRIVER
    return "allocator_release_to_os_interval_ms=-1:max_allocation_size_mb=2048:hard_rss_limit_mb=2048";
#else
    return "allocator_release_to_os_interval_ms=-1:max_allocation_size_mb=2048";
#endif
}
