#include "platform/MemoryAdvice.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qx {

long long CountFreeBlocks(const char* buddyinfo, int order) noexcept
{
    long long blocks = -1;
    for (const char* line = buddyinfo; line != nullptr && *line != '\0';) {
        const char* const next = std::strchr(line, '\n');
        const char* zone = std::strstr(line, " zone ");
        if (zone != nullptr && (next == nullptr || zone < next)) {
            // The zone's name, then the counts of orders 0, 1, ...
            const char* p = zone + 6;
            while (*p == ' ')
                ++p;
            while (*p != '\0' && *p != ' ' && *p != '\n')
                ++p;
            if (blocks < 0)
                blocks = 0;
            for (int k = 0;; ++k) {
                char* end = nullptr;
                const long long count = std::strtoll(p, &end, 10);
                if (end == p || (next != nullptr && end > next))
                    break;
                if (k >= order && k - order < 62 && count > 0)
                    blocks += count << (k - order);
                p = end;
            }
        }
        line = next != nullptr ? next + 1 : nullptr;
    }
    return blocks;
}

bool ReportsFreePages(const char* features) noexcept
{
    constexpr std::size_t kReporting = 5;  // VIRTIO_BALLOON_F_REPORTING
    return features != nullptr && std::strlen(features) > kReporting && features[kReporting] == '1';
}

namespace {

#if defined(__linux__)
// Whether a virtio balloon hands free memory back to its host. Free blocks
// of a huge page and more are the ones handed back, so a huge page taken
// from them costs the host a fault for each of its small pages: far more
// than small pages from the free lists the guest keeps.
bool HostTakesFreeMemory() noexcept
{
    static const bool takes = [] {
        const char* const folder = "/sys/bus/virtio/drivers/virtio_balloon";
        DIR* devices = opendir(folder);
        if (devices == nullptr)
            return false;
        bool found = false;
        while (const dirent* entry = readdir(devices)) {
            if (std::strncmp(entry->d_name, "virtio", 6) != 0)
                continue;
            char path[512];
            std::snprintf(path, sizeof path, "%s/%s/features", folder, entry->d_name);
            std::FILE* file = std::fopen(path, "r");
            if (file == nullptr)
                continue;
            char features[256] = {};
            const bool read = std::fgets(features, sizeof features, file) != nullptr;
            std::fclose(file);
            if (read && ReportsFreePages(features)) {
                found = true;
                break;
            }
        }
        closedir(devices);
        return found;
    }();
    return takes;
}

// Whether the system has `bytes` free in huge pages, so that backing a range
// with them takes no compaction; true where that cannot be told.
bool HugePagesFree(std::size_t bytes, long page) noexcept
{
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    int order = 0;
    while ((static_cast<std::size_t>(page) << order) < kHugePage && order < 20)
        ++order;
    std::FILE* file = std::fopen("/proc/buddyinfo", "r");
    if (file == nullptr)
        return true;
    char text[4096];
    const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[got] = '\0';
    const long long free_blocks = CountFreeBlocks(text, order);
    if (free_blocks < 0)
        return true;
    // Some room beyond the range: the kernel keeps a reserve free.
    const auto needed = static_cast<long long>((bytes + kHugePage - 1) / kHugePage);
    return free_blocks >= needed + needed / 4 + 8;
}
#endif

}  // namespace

void AdviseLargeBuffer(void* data, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (data == nullptr || bytes < kLargeBufferBytes)
        return;
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0 || HostTakesFreeMemory() || !HugePagesFree(bytes, page))
        return;
    const auto mask = static_cast<std::uintptr_t>(page) - 1;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + mask) & ~mask;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~mask;
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void PopulateLargeBuffer(void* data, std::size_t bytes) noexcept
{
#if defined(__linux__)
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14
#endif
    const long page = sysconf(_SC_PAGESIZE);
    if (data == nullptr || page <= 0)
        return;
    const auto mask = static_cast<std::uintptr_t>(page) - 1;
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~mask;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes + mask) & ~mask;
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

void AdviseHugePageHeap() noexcept
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    static bool done = false;
    if (done)
        return;
    done = true;
    // Where the kernel gives no huge pages, the heap is left as it is.
    std::FILE* modes = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (modes == nullptr)
        return;
    char line[128] = {};
    const bool offered = std::fgets(line, sizeof line, modes) != nullptr &&
                         (std::strstr(line, "[always]") != nullptr || std::strstr(line, "[madvise]") != nullptr);
    std::fclose(modes);
    if (!offered)
        return;
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    constexpr std::uintptr_t kChunkHeader = 2 * sizeof(std::size_t);
    // The heap grows in steps of 16 MB and keeps that much when memory is
    // freed; buffers up to 4 MB (a window's backing store) come from it too.
    // A sanitizer's allocator takes no such options.
    if (mallopt(M_TOP_PAD, 16 << 20) == 0 || mallopt(M_MMAP_THRESHOLD, 4 << 20) == 0)
        return;
    // Pages below the next huge-page boundary would stay small: a block that
    // is never touched takes the rest of the heap up to it, and its request
    // grows the heap by the step beyond it. The block ends one chunk header
    // short of the boundary, so that malloc's own writes land below it (a
    // huge page cannot back a range once a small page in it is touched).
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::size_t top_size = mallinfo2().keepcost;
    if (end == static_cast<std::uintptr_t>(-1) || top_size > end)
        return;
    const std::uintptr_t top = end - top_size;
    std::uintptr_t boundary = (end + kHugePage - 1) & ~(kHugePage - 1);
    if (boundary - top < 4 * kChunkHeader)
        boundary += kHugePage;
    if (boundary - top > 2 * kHugePage)  // not the heap's top chunk
        return;
    // Kept for the life of the process; never touched beyond its header.
    static void* const below_boundary = std::malloc(boundary - top - 3 * kChunkHeader / 2);
    const auto grown = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (below_boundary != nullptr && grown != static_cast<std::uintptr_t>(-1) && grown > boundary + kHugePage)
        madvise(reinterpret_cast<void*>(boundary), grown - boundary, MADV_HUGEPAGE);
#endif
}

}  // namespace qx
