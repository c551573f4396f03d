// fuzz_hardware_setup: the stored hardware setup ("hardwareSetup" in the settings and
// "hardware" in every mixer state) read from any text, as the device opening reads it. No input
// may crash or hang; what is read keeps its promises (channel counts within 0..512, a master
// that is one of the devices whenever there are devices) and reads back the same once written.

#include "hardware/HardwareSetup.h"
#include "platform/TextFiles.h"
#include "ui/look/text/JsonText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void fail (const char* what, const juce::String& text)
{
    std::fprintf (stderr, "fuzz check failed: %s (%.300s)\n", what, text.toRawUTF8());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Raw bytes, as every reader of outside JSON hands them over: checked whole before any of
    // them becomes a string.
    const auto text = platform::textFromBytes (data, size);
    const HardwareSetup setup = hardwareSetupFromJson (JsonText::parseBytes (data, size));
    for (const auto& d : setup.devices)
        if (d.ins < 0 || d.ins > 512 || d.outs < 0 || d.outs > 512)
            fail ("a channel count outside 0..512", text);
    if (! setup.devices.empty() && ! setup.deviceNames().contains (setup.master))
        fail ("a master that is none of the devices", text);
    const auto written = juce::JSON::toString (hardwareSetupToJson (setup), true);
    // The framework's JSON reader does not join the surrogate pairs its writer makes of a
    // character above U+FFFF (a known fault, left to the JSON reader's owner): such names are
    // not held to the round trip.
    const bool pairs = written.containsIgnoreCase ("\\ud8") || written.containsIgnoreCase ("\\ud9") || written.containsIgnoreCase ("\\uda")
                       || written.containsIgnoreCase ("\\udb");
    if (! pairs && ! (hardwareSetupFromJson (JsonText::parseShallow (written)) == setup))
        fail ("a setup that does not read back once written", written);
    return 0;
}
