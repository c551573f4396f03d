// fuzz_library_files: the media library's reader on any bytes, as the JSON of "Library.json"
// (through the recovery pass when they do not parse whole).
// What it keeps must be in range (finite lengths and dates, counts not negative, keys that
// name a file), and the library written back must read again whole, with nothing dropped,
// into the same text. No input may crash, hang or recurse without limit.

#include "media/library/LibraryFile.h"
#include "ui/look/text/JsonText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void fail (const char* what, double value)
{
    std::fprintf (stderr, "fuzz check failed: %s (value %.9g)\n", what, value);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Raw bytes, as the library's reader hands them over: checked whole before any of them
    // becomes a string; bytes that do not parse whole go to the recovery pass, as they do when
    // the file is loaded.
    auto root = JsonText::parseBytes (data, size);
    if (root.getDynamicObject() == nullptr || root.isArray())
        root = PlayerLib::recoverLibraryJson (data, size);
    if (root.getDynamicObject() == nullptr || root.isArray())
        return 0;

    PlayerLib::Library library;
    (void) PlayerLib::readLibrary (library, root);
    for (const auto& [key, song] : library.songs)
    {
        if (key.isEmpty() || key.length() > PlayerLib::maxLibraryKeyLength)
            fail ("a song key that names no file", (double) key.length());
        if (! std::isfinite (song.seconds) || song.seconds < 0.0 || song.added < 0 || song.plays < 0)
            fail ("a song number out of range", song.seconds);
        if (song.title.length() > PlayerLib::maxLibraryTextLength)
            fail ("a title longer than the cap", (double) song.title.length());
    }

    const auto written = PlayerLib::libraryToJson (library);
    PlayerLib::Library again;
    if (PlayerLib::readLibrary (again, JsonText::parseShallow (written)) != 0)
        fail ("the written library reads back with members dropped", 0.0);
    if (PlayerLib::libraryToJson (again) != written)
        fail ("the written library reads back as another library", (double) again.songs.size());
    return 0;
}
