// Process entry. A command line starting with the scanner id makes this
// process a plug-in scanning child (no window, no display needed). Otherwise
// the main application needs an X display; a second launch hands its command
// line to the running instance and ends.

#include "app/ZantuMixApplication.h"

#include <cstdio>

namespace
{
juce::JUCEApplicationBase* createApplication()
{
    return new ZantuMixApplication();
}

juce::String joinedArguments (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));
    return args.joinIntoString (" ");
}

} // namespace

int main (int argc, char* argv[])
{
    const auto commandLine = joinedArguments (argc, argv);
    if (! isScannerChildCommandLine (commandLine))
    {
        if (! canOpenXDisplay())
        {
            std::fprintf (stderr, "Zantu Mix Duvu needs an X display: none could be opened (DISPLAY is %s).\n",
                          std::getenv ("DISPLAY") != nullptr ? std::getenv ("DISPLAY") : "not set");
            return 1;
        }
        if (platform::passToRunningInstance (singleInstanceName, commandLine))
            return 0;
    }

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
