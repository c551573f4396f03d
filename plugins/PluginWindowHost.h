#pragma once

// PluginWindowHost: the one question hosted plug-ins ask of the windows above
// them: does a native window belong to one of the program's effect or Sample
// Pads windows? HostedPluginEffect::setStateString asks it before it hands a
// plug-in a new state, to take the keyboard focus from a plug-in view inside
// such a window. The window host of the controls (ui/controls' WindowHost)
// installs itself here too; with no host installed, current() gives one that
// answers no, and the focus step does nothing. Message thread only.

class PluginWindowHost
{
public:
    virtual ~PluginWindowHost() = default;

    /** The installed host, or the default one while none is installed. */
    static PluginWindowHost& current();
    /** Makes host the one current() gives (replacing any installed before); null removes it. */
    static void install (PluginWindowHost* host);
    /** Removes host if it is the installed one; another installed host stays. */
    static void uninstall (PluginWindowHost* host);

    /** True when the native window is one of the program's effect or Sample Pads windows. */
    virtual bool windowHook (void* nativeWindow);
};
