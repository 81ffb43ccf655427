/*
 * Keeps one shared set of services in a function-local static, built on first use; the setter
 * swaps sets.
 */
#include "fit/LineShapeServices.h"

#include <utility>

namespace {

CLineShapeServices& Services()
{
    static CLineShapeServices services;
    return services;
}

}  // namespace

CLineShapeServices SetLineShapeServices(CLineShapeServices services)
{
    std::swap(Services(), services);
    return services;
}

const CLineShapeServices& GetLineShapeServices()
{
    return Services();
}
