// Ending a window's backend host.
#pragma once

namespace qx {

// Clears the owner's pointer before Destroy, so that nothing called while the
// host goes finds it; no-op without a host.
template <class Host>
void ReleaseHost(Host*& host)
{
    Host* released = host;
    host = nullptr;
    if (released)
        released->Destroy();
}

}  // namespace qx
