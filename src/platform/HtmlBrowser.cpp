/*
 * Holds one process-wide factory, built on first use, and runs it for each browser window; an
 * empty one yields null.
 */
#include "platform/HtmlBrowser.h"

namespace qx {

namespace {

HtmlBrowserFactory& Factory()
{
    static HtmlBrowserFactory factory;
    return factory;
}

}  // namespace

void SetHtmlBrowserFactory(HtmlBrowserFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<IHtmlBrowser> CreateHtmlBrowser()
{
    return Factory() ? Factory()() : nullptr;
}

}  // namespace qx
