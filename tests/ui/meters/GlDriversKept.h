#pragma once

// Keeps the OpenGL drivers a test has loaded (Mesa's DRI modules) in memory
// until the process ends. The driver is unloaded when the X display closes
// at exit; the leak checker then finds the driver's own per-process blocks
// without the globals that point at them and reports them as leaks. Called
// while a context exists (the driver is loaded on the context's thread).

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace testkit
{
inline void keepGlDriversLoaded()
{
    // The names are taken during the walk and opened after it: the walk holds one of the loader's
    // locks while it calls back, dlopen takes the other, and a GL thread loading or unloading a
    // module at that moment takes them the other way round (both threads then wait for ever).
    std::vector<std::string> drivers;
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* found)
                     {
                         if (info->dlpi_name != nullptr && std::strstr (info->dlpi_name, "/dri/") != nullptr)
                             static_cast<std::vector<std::string>*> (found)->emplace_back (info->dlpi_name);
                         return 0; },
                     &drivers);
    for (const auto& driver : drivers)
        dlopen (driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
} // namespace testkit
