#pragma once

// Keeps the OpenGL drivers a test has loaded (Mesa's DRI modules) in memory
// until the process ends. The driver is unloaded when the X display closes
// at exit; the leak checker then finds the driver's own per-process blocks
// without the globals that point at them and reports them as leaks. Called
// while a context exists (the driver is loaded on the context's thread).

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace testkit
{
inline void keepGlDriversLoaded()
{
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void*)
                     {
                         if (info->dlpi_name != nullptr && std::strstr (info->dlpi_name, "/dri/") != nullptr)
                             dlopen (info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                         return 0; },
                     nullptr);
}
} // namespace testkit
