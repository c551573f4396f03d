/*
 * Asks LearnHost which command the bare key starts, and either lets the pad have the key without a
 * word or names the command in speech and in a box.
 */
#include "pads/ui/PadKeyConflict.h"

#include "control/LearnActions.h"
#include "control/LearnHost.h"
#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"

namespace
{
constexpr int warningPriority = 90;
}

bool padKeyConflict (int keyCode)
{
    const auto id = LearnHost::current().commandForKeyHook ({ keyCode, 0, 0 });
    // An id starting with "pad." passes as free, so this check does not keep a key from moving
    // between pads.
    if (id.isEmpty() || id.startsWith ("pad."))
        return false;

    // Rebuilt before the search, because entry points into the catalogue and is used until the box
    // is shown.
    LearnActions::rebuild();
    const LearnAction* entry = nullptr;
    for (const auto& action : LearnActions::catalogue)
        if (id == action.id)
        {
            entry = &action;
            break;
        }
    // An id not found in the catalogue still counts as a conflict: it is spoken as "a command" and
    // shown as "?".
    const auto name = entry != nullptr ? tr (entry->name) : tr ("a command");
    A11y::announce (tr ("Shortcut already used by ") + name + tr (". Choose another key."), warningPriority);
    DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                                             .withTitle (tr ("Shortcut already used"))
                                             .withMessage (tr ("This key is used by the command \"") + (entry != nullptr ? name : juce::String ("?"))
                                                           + tr ("\" (Setup > Key Commands).\nChoose another key."))
                                             .withButton (tr ("OK")),
                                         nullptr);
    return true;
}
