/*
 * Maps a set of buttons to the answer given when nobody is asked.
 */
#include "platform/UserMessages.h"

namespace qx {

MsgAnswer LeastHarmfulAnswer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgAnswer::Ok;
    case MsgButtons::YesNo:
        return MsgAnswer::No;
    case MsgButtons::AbortRetryIgnore:
        return MsgAnswer::Abort;
    // The sets left over all have a Cancel button.
    default:
        return MsgAnswer::Cancel;
    }
}

}  // namespace qx
