#pragma once

// InstalledHost<Host>: the one place a library keeps the host interface it
// asks upward (the strip host, the routing lists' name source, the learn host,
// the window hosts). Whoever answers from above (the main window's adapter
// while it lives, a test's fake) installs itself; with none installed a
// default Host answers, whose methods are the interface's own default bodies,
// so callers never test for a host. Message thread only.

#include <juce_events/juce_events.h>

template <typename Host>
struct InstalledHost
{
    /** The installed host, or the default one while none is installed: never null. */
    static Host& current()
    {
        static Host fallback;
        auto* host = slot();
        return host != nullptr ? *host : fallback;
    }

    /** True while a host is installed (current() is not the default). */
    static bool isInstalled() { return slot() != nullptr; }

    /** Makes host the one current() gives, replacing any installed before; null gives the
        default again. The host must outlive its installation. */
    static void install (Host* host)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        slot() = host;
    }

    /** The default again when host is the installed one (a host installed since stays);
        true when it was. */
    static bool uninstall (Host* host)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        if (slot() != host)
            return false;
        slot() = nullptr;
        return true;
    }

private:
    static Host*& slot()
    {
        static Host* host = nullptr;
        return host;
    }
};
