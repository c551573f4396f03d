// otaverify: checks a release manifest file as the program's update check does.
//   otaverify MANIFEST [--key HEX]... [--base URL] [--running VERSION]
// Without --key the program's own release keys are used; --base is the update
// server the archive must be on, --running the version to compare against.
// Prints "ok version=V required=0|1 size=N sha256=H", or "error: <failure>"
// and exits with 1.

#include "tools/common/ToolStart.h"
#include "update/Ota.h"

#include <iostream>

int main (int argc, char** argv)
{
    constexpr const char* usage = "usage: otaverify MANIFEST [--key HEX]... [--base URL] [--running VERSION]\n";
    if (toolstart::asksForHelp (argc, argv))
    {
        std::cout << usage;
        return 0;
    }
    juce::String manifestPath, base = Ota::defaultServerBase, running = Ota::runningVersion;
    juce::StringArray keys;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--key" && hasValue)
            keys.add (argv[++i]);
        else if (arg == "--base" && hasValue)
            base = argv[++i];
        else if (arg == "--running" && hasValue)
            running = argv[++i];
        else if (manifestPath.isEmpty() && ! arg.startsWith ("--"))
            manifestPath = arg;
        else
        {
            std::cerr << "otaverify: unknown option or extra argument " << arg << "\n"
                      << usage;
            return 2;
        }
    }
    if (manifestPath.isEmpty())
    {
        std::cerr << usage;
        return 2;
    }
    if (keys.isEmpty())
        keys = Ota::releaseKeys();

    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (manifestPath);
    if (! file.existsAsFile() || file.getSize() > Ota::manifestByteLimit)
    {
        std::cout << "error: cannot read " << file.getFullPathName() << " (missing or over " << Ota::manifestByteLimit << " bytes)\n";
        return 1;
    }
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
    {
        std::cout << "error: cannot read " << file.getFullPathName() << "\n";
        return 1;
    }
    const auto text = Ota::manifestText (std::string_view (static_cast<const char*> (bytes.getData()), bytes.getSize()));
    const auto r = Ota::verifyRelease (text, running, keys, Ota::applicationId, Ota::platformId, base);
    if (! r.ok)
    {
        std::cout << "error: " << r.error << "\n";
        return 1;
    }
    std::cout << "ok version=" << r.version << " required=" << (r.required ? 1 : 0) << " size=" << r.size << " sha256=" << r.sha256 << "\n";
    return 0;
}
