/*
 * Forwards the static calls to InstalledHost, which keeps the installed object; the base class
 * itself answers no for whatever window it is given.
 */
#include "plugins/PluginWindowHost.h"

#include "platform/InstalledHost.h"

PluginWindowHost& PluginWindowHost::current() { return InstalledHost<PluginWindowHost>::current(); }

void PluginWindowHost::install (PluginWindowHost* host) { InstalledHost<PluginWindowHost>::install (host); }

void PluginWindowHost::uninstall (PluginWindowHost* host) { InstalledHost<PluginWindowHost>::uninstall (host); }

bool PluginWindowHost::windowHook (void*) { return false; }
