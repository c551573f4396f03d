#pragma once

// The remote-help gate: one record for the whole program that says whether a
// help session is live and whether the supporter has been operating the
// program. Actions a supporter must not reach ask it first, and every place
// that would open a file chooser asks it before the chooser opens. The
// customer's help controller switches it and installs its two hooks; until
// it exists the gate stays off. Message thread only (not locked).

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace OrvixLinkHelp
{
struct Gate
{
    /** A chooser opens as usual once the supporter's last input is older than this. */
    static constexpr int32_t recentInputMs = 3000;

    /** A help session is live (a supporter may see or operate the program). */
    bool on = false;
    /** The supporter has operated the program since the gate was switched on. */
    bool control = false;
    /** Millisecond counter at the last applied remote input. */
    int32_t lastRemoteInputMs = 0;
    /** 0, or the millisecond counter until which file dialogs open normally. */
    int32_t fileDialogAllowedUntilMs = 0;
    /** Asks the customer on the help sheet before a file dialog opens. */
    std::function<void()> fileDialogHook;
    /** Tells the user an action is not available while remote help is on. */
    std::function<void()> blockedHook;

    /** The millisecond counter as the gate keeps it. */
    static int32_t nowMs() noexcept { return (int32_t) juce::Time::getMillisecondCounter(); }

    /** True when a file dialog must not open at nowMs; the file-dialog hook has then been
        called. Counter differences are taken modulo 2^32, so a wrap does not open the gate. */
    bool stopsFileDialog (int32_t now = nowMs()) const
    {
        if (! on || ! control)
            return false;
        const bool allowed = fileDialogAllowedUntilMs != 0 && (int32_t) ((uint32_t) fileDialogAllowedUntilMs - (uint32_t) now) > 0;
        const auto sinceInput = (uint32_t) now - (uint32_t) lastRemoteInputMs;
        if (allowed || sinceInput >= (uint32_t) recentInputMs)
            return false;
        if (fileDialogHook)
            fileDialogHook();
        return true;
    }
};

/** The program's gate (created on first use, zeroed). */
inline Gate& gate()
{
    static Gate g;
    return g;
}
} // namespace OrvixLinkHelp
