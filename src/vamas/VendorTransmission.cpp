/*
 * Keeps one process-wide loader pointer; the release store pairs with the acquire load, so a
 * thread that sees the loader also sees what was written before its installation.
 */
#include "vamas/VendorTransmission.h"

#include <atomic>

namespace {

std::atomic<VendorTransmissionLoader> g_loader{nullptr};

}  // namespace

void SetVendorTransmissionLoader(VendorTransmissionLoader loader)
{
    g_loader.store(loader, std::memory_order_release);
}

VendorTransmissionLoader GetVendorTransmissionLoader()
{
    return g_loader.load(std::memory_order_acquire);
}
