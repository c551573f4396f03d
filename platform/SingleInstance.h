#pragma once

// One running main application per user: the first instance listens on a
// Unix socket; a second launch hands its command line over it and ends. The
// socket lies in $XDG_RUNTIME_DIR, else in a folder "zantumix-<uid>" of the
// temporary folder that is ours and closed to others (0700). Only a peer of
// the same user is listened to; a command line is at most 64 KB.
//
// The listener runs a thread of its own and posts each received command line
// to the message thread; lines still on their way when the listener is
// destroyed are dropped.

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace platform
{
/** The socket path (its folder is created and checked; empty when no safe one exists). */
juce::String singleInstanceSocketPath (const juce::String& name);

/** Passes the command line to a running instance; true when one took it. */
bool passToRunningInstance (const juce::String& name, const juce::String& commandLine);

class SingleInstanceListener
{
public:
    /** Listens under the name; onCommandLine runs on the message thread. */
    SingleInstanceListener (const juce::String& name, std::function<void (const juce::String&)> onCommandLine);
    ~SingleInstanceListener();

    bool isListening() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace platform
