// fuzz_plist_documents: the plist reader that projects, presets, templates and imports go
// through, on any bytes. No input may crash or recurse without limit; a value it reads must
// write out as a document that reads back to the same value.

#include "document/plist/Plist.h"
#include "platform/TextFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = platform::textFromBytes (data, size);
    const auto value = readPlistText (text);
    if (value.isVoid())
        return 0;
    const auto written = plistDocumentText (value);
    if (written.isNotEmpty() && plistDocumentText (readPlistText (written)) != written)
    {
        std::fprintf (stderr, "fuzz check failed: a plist read does not read back once written (%.200s)\n", written.toRawUTF8());
        std::abort();
    }
    return 0;
}
