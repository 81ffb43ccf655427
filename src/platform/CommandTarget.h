// Commands by number: objects that handle them (views, documents, frames,
// the main window, the application) keep a table of handlers and of
// enable/check update handlers. The main window routes a command to the
// active view, then its document, then the active frame, then itself, then
// the application; the first target that has a handler takes it.
#pragma once

#include "platform/CmdUI.h"

#include <functional>
#include <map>
#include <string>

namespace qx {

class CCommandTarget {
public:
    using Handler = std::function<void()>;
    using RangeHandler = std::function<void(int id)>;
    using UpdateHandler = std::function<void(CCmdUI& ui)>;

    virtual ~CCommandTarget() = default;

    // Handles `id` when this target has a handler for it.
    virtual bool OnCmdMsg(int id);
    // Runs this target's update handler for the element; true when this
    // target decided (an update handler or a command handler exists).
    virtual bool OnUpdateCmdUI(CCmdUI& ui);
    bool HasCommand(int id) const;

protected:
    // The command table: a handler (and an update handler) per command number.
    void AddCommand(int id, Handler handler, UpdateHandler update = {});
    void AddCommandRange(int first, int last, RangeHandler handler, UpdateHandler update = {});
    void AddUpdate(int id, UpdateHandler update);

private:
    struct Range {
        int last;
        RangeHandler handler;
        UpdateHandler update;
    };
    const Range* FindRange(int id) const;

    std::map<int, Handler> m_handlers;
    std::map<int, UpdateHandler> m_updates;
    std::map<int, Range> m_ranges;  // by first id
};

// The status-bar prompt and the tool tip of each command, registered from
// the command tables as "prompt\ntip".
void SetCommandString(int id, const std::string& prompt_and_tip);
std::string CommandPrompt(int id);
std::string CommandTip(int id);

}  // namespace qx
