#pragma once

// The remote-help gate in front of the file choosers: while a supporter has
// control of the program through remote help, Open and Save As must not put
// a native chooser in front of the user. The remote-help client fills the
// gate; until it exists the gate stays off. Message thread.

#include <juce_core/juce_core.h>

#include <functional>

namespace OrvixLinkHelp
{
struct Gate
{
    static constexpr juce::int64 recentInputMs = 3000;

    bool on = false;
    bool supporterHasControl = false;
    /** Milliseconds since 1970 until which the supporter holds the program; 0 unset. */
    juce::int64 holdUntilMs = 0;
    /** Milliseconds since 1970 of the supporter's last input; 0 none. */
    juce::int64 lastRemoteInputMs = 0;
    /** Shows the supporter's notice in place of a file chooser. */
    std::function<void()> fileDialogHook;
    /** Tells the user an action is not available while remote help is on. */
    std::function<void()> blockedNoticeHook;

    /** True when a file chooser must not open now; the hook has then been called. */
    bool stopsFileDialog (juce::int64 nowMs) const
    {
        if (! on || ! supporterHasControl || (holdUntilMs != 0 && holdUntilMs > nowMs) || lastRemoteInputMs == 0
            || nowMs - lastRemoteInputMs >= recentInputMs)
            return false;
        if (fileDialogHook)
            fileDialogHook();
        return true;
    }
};

/** The program's gate. */
inline Gate& gate()
{
    static Gate g;
    return g;
}
} // namespace OrvixLinkHelp
