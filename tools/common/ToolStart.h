#pragma once

// What every bench and tool does first with its command line. A --help (or -h) asks for the
// usage: it goes to standard output and the run ends with success, before anything is started.
// A tool that opens windows or draws through the display refuses to start without a display
// named in DISPLAY: the framework would open display :0 then, which may be another user's or
// another test's server. Plain C++, usable before the framework is initialised.

#include <cstdlib>
#include <iostream>
#include <string_view>

namespace toolstart
{
/** True when an argument is --help or -h. */
inline bool asksForHelp (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (const std::string_view arg (argv[i]); arg == "--help" || arg == "-h")
            return true;
    return false;
}

/** True when DISPLAY names a display; otherwise says why the tool does not start, on
    standard error, and false. */
inline bool hasOwnDisplay (std::string_view tool)
{
    if (const char* display = std::getenv ("DISPLAY"); display != nullptr && *display != '\0')
        return true;
    std::cerr << tool << ": needs an X display of its own (DISPLAY is not set, and display :0 may be another's); run it under xvfb-run -a\n";
    return false;
}
} // namespace toolstart
