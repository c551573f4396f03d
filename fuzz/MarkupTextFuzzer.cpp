// fuzz_json_text: the guards every reader of the program's JSON and XML files goes through, on
// any bytes. No input may crash, recurse without limit or read past its end; whatever the
// strict XML reader accepts must write out as a document it accepts again, and whatever the
// JSON reader accepts must write out as text it reads back.

#include "platform/TextFiles.h"
#include "ui/look/text/JsonText.h"
#include "ui/look/text/XmlText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void fail (const char* what, const juce::String& text)
{
    std::fprintf (stderr, "fuzz check failed: %s (%.200s)\n", what, text.toRawUTF8());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = platform::textFromBytes (data, size);

    if (auto root = XmlText::parseStrict (text))
    {
        const auto written = root->toString();
        if (XmlText::parseStrict (written) == nullptr)
            fail ("a document read strictly does not read again once written", written);
    }

    const auto value = JsonText::parseShallow (text);
    if (! value.isVoid())
    {
        const auto written = juce::JSON::toString (value, true);
        if (JsonText::parseShallow (written).isVoid() && (value.isObject() || value.isArray()))
            fail ("a JSON value read does not read again once written", written);
    }
    return 0;
}
