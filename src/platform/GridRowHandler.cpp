/*
 * Keeps row handlers outside the grid class, in one process-wide map keyed by the grid's address,
 * so the same grid object must be passed to register, find and remove a handler.
 */
#include "platform/GridRowHandler.h"

#include <map>

namespace qx {

namespace {
std::map<const CGridCtrl*, IGridRowHandler*>& GridRowHandlers()
{
    static std::map<const CGridCtrl*, IGridRowHandler*> handlers;
    return handlers;
}
}  // namespace

void SetGridRowHandler(const CGridCtrl& grid, IGridRowHandler* handler)
{
    if (handler != nullptr)
        GridRowHandlers()[&grid] = handler;
    else
        GridRowHandlers().erase(&grid);
}

IGridRowHandler* GetGridRowHandler(const CGridCtrl& grid)
{
    const auto at = GridRowHandlers().find(&grid);
    return at != GridRowHandlers().end() ? at->second : nullptr;
}

}  // namespace qx
