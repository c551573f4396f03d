#pragma once

// The registry's way to the plug-in host. Codes from 0x40000000 name hosted
// plug-ins, which live in the plug-in hosting library above the registry; that
// library installs its two functions here when it starts, so dependencies keep
// pointing one way. Before anything is installed a hosted code makes no effect
// (with the host's "not in the known list" error) and has no recorded name.
// Message thread only; install may be called from static initialisation.

#include "effects/core/InsertEffect.h"

namespace HostedPluginHook
{
/** Makes the hosted plug-in of code into out, or stores null and sets error. */
using CreateFunction = void (*) (std::unique_ptr<InsertEffect>& out, int code, juce::String& error);
/** Recorded plug-in name of code, or an empty text. */
using NameFunction = juce::String (*) (int code);

/** Error text when a code is not in the known-plug-in list. */
inline constexpr const char* notKnownError = "Plug-In is not in the known list (rescan in Setup > Plug-Ins).";

/** Installs (or, with nulls, removes) the host's functions. */
void install (CreateFunction create, NameFunction name) noexcept;

/** Calls the installed create function; without one stores null and notKnownError. */
void create (std::unique_ptr<InsertEffect>& out, int code, juce::String& error);

/** Calls the installed name function; without one an empty text. */
juce::String name (int code);
} // namespace HostedPluginHook
