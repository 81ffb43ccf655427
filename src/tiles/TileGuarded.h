// Runs one block's drawing step; a failure skips the rest of that step only.
#pragma once

namespace tile_detail {

template <class F>
void Guarded(F&& step)
{
    try {
        step();
    } catch (...) {
    }
}

}  // namespace tile_detail
