/*
 * Looks up commands in tables kept by number, where an entry for a single number goes before a
 * range. Handlers run on a copy, while update handlers run in place. Prompts and tips sit apart in
 * one process-wide table behind a mutex, as one string that is split on each lookup.
 */
#include "platform/CommandTarget.h"

#include <mutex>

namespace qx {

void CCommandTarget::AddCommand(int id, Handler handler, UpdateHandler update)
{
    m_handlers[id] = std::move(handler);
    // Without an update handler, one registered earlier for this id stays in force.
    if (update)
        m_updates[id] = std::move(update);
}

void CCommandTarget::AddCommandRange(int first, int last, RangeHandler handler, UpdateHandler update)
{
    m_ranges[first] = Range{last, std::move(handler), std::move(update)};
}

void CCommandTarget::AddUpdate(int id, UpdateHandler update)
{
    m_updates[id] = std::move(update);
}

const CCommandTarget::Range* CCommandTarget::FindRange(int id) const
{
    // Walks back from the last range starting at or below id, so the nearest start wins. With
    // 100-200 and 150-160, id 170 fails the second and falls to the first.
    auto it = m_ranges.upper_bound(id);
    while (it != m_ranges.begin()) {
        --it;
        if (id >= it->first && id <= it->second.last)
            return &it->second;
    }
    return nullptr;
}

bool CCommandTarget::HasCommand(int id) const
{
    return m_handlers.count(id) != 0 || FindRange(id) != nullptr;
}

bool CCommandTarget::OnCmdMsg(int id)
{
    if (auto it = m_handlers.find(id); it != m_handlers.end()) {
        // The copy keeps the callable alive if the handler changes this table.
        Handler handler = it->second;
        handler();
        return true;
    }
    if (const Range* range = FindRange(id)) {
        RangeHandler handler = range->handler;
        handler(id);
        return true;
    }
    return false;
}

bool CCommandTarget::OnUpdateCmdUI(CCmdUI& ui)
{
    if (auto it = m_updates.find(ui.Id()); it != m_updates.end()) {
        it->second(ui);
        return true;
    }
    if (const Range* range = FindRange(ui.Id())) {
        if (range->update)
            range->update(ui);
        // A range without an update handler still decides: the element keeps its state.
        return true;
    }
    return m_handlers.count(ui.Id()) != 0;
}

namespace {

std::mutex& StringsMutex()
{
    static std::mutex m;
    return m;
}

std::map<int, std::string>& Strings()
{
    static std::map<int, std::string> strings;
    return strings;
}

std::string Part(int id, bool tip)
{
    std::lock_guard lock(StringsMutex());
    auto it = Strings().find(id);
    if (it == Strings().end())
        return {};
    const std::string& s = it->second;
    const auto nl = s.find('\n');
    if (nl == std::string::npos)
        return tip ? std::string() : s;
    return tip ? s.substr(nl + 1) : s.substr(0, nl);
}

}  // namespace

void SetCommandString(int id, const std::string& prompt_and_tip)
{
    std::lock_guard lock(StringsMutex());
    Strings()[id] = prompt_and_tip;
}

std::string CommandPrompt(int id)
{
    return Part(id, false);
}

std::string CommandTip(int id)
{
    return Part(id, true);
}

}  // namespace qx
