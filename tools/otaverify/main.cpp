// otaverify: checks a release manifest file as the program's update check does.
//   otaverify MANIFEST [--key HEX]... [--base URL] [--running VERSION]
// Without --key the program's own release keys are used; --base is the update
// server the archive must be on, --running the version to compare against.
// Reads the file's first 131072 bytes, as the update check reads a manifest.
// Prints "ok version=V required=0|1 size=N sha256=H", or "error: <failure>"
// and exits with 1; why an envelope was refused goes to standard error.

#include "tools/common/ToolStart.h"
#include "update/Ota.h"

#include <iostream>

namespace
{
/** The finer reason behind "not signed by the release key", for the one reading the tool's output. */
const char* refusalText (Ota::EnvelopeRefusal refusal)
{
    switch (refusal)
    {
        case Ota::EnvelopeRefusal::none:
            return "";
        case Ota::EnvelopeRefusal::malformed:
            return "the envelope is not one JSON object with \"format\", \"payload\" and \"signature\"";
        case Ota::EnvelopeRefusal::repeatedKey:
            return "the envelope names a key twice";
        case Ota::EnvelopeRefusal::otherFormat:
            return "\"format\" is not the JSON number 1";
        case Ota::EnvelopeRefusal::badSignature:
            return "no listed key verifies the signature";
        case Ota::EnvelopeRefusal::payloadNotJson:
            return "the signed payload is not a JSON object";
        case Ota::EnvelopeRefusal::repeatedPayloadKey:
            return "the signed payload names a key twice";
    }
    return "";
}
} // namespace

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

    // As the update check reads a manifest: its first manifestByteLimit bytes, the rest ignored.
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (manifestPath);
    juce::FileInputStream in (file);
    if (! file.existsAsFile() || ! in.openedOk())
    {
        std::cout << "error: cannot read " << file.getFullPathName() << "\n";
        return 1;
    }
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, Ota::manifestByteLimit);
    const std::string_view view (static_cast<const char*> (bytes.getData()), bytes.getSize());
    const auto text = Ota::manifestText (view);
    const auto r = Ota::verifyRelease (text, running, keys, Ota::applicationId, Ota::platformId, base);
    if (! r.ok)
    {
        std::cout << "error: " << r.error << "\n";
        if (const auto nul = view.find ('\0'); nul != std::string_view::npos)
            std::cerr << "otaverify: a NUL byte at offset " << nul << "\n";
        else if (const auto why = refusalText (r.refusal); *why != 0)
            std::cerr << "otaverify: " << why << "\n";
        return 1;
    }
    std::cout << "ok version=" << r.version << " required=" << (r.required ? 1 : 0) << " size=" << r.size << " sha256=" << r.sha256 << "\n";
    return 0;
}
