// fuzz_secret_store: the file form of the secret store, on any bytes. The first byte picks the
// path: the bytes as the kept file (owner-only, as the store writes it) read back, or the bytes
// as a secret stored and loaded again. No input may crash; a load gives at most what the file
// holds, and a secret the store took loads back as it was given (without surrounding blanks).

#include "platform/SecretStore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace
{
[[noreturn]] void fail (const char* what, const juce::String& secret)
{
    std::fprintf (stderr, "fuzz check failed: %s (%.200s)\n", what, secret.toRawUTF8());
    std::abort();
}

const juce::File& folder()
{
    // Under /dev/shm when there is one: the store syncs every write.
    static const juce::File dir = []
    {
        const juce::File shm ("/dev/shm");
        const auto parent = shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
        return parent.getNonexistentChildFile ("zantu-fuzz-secret", "").getChildFile ("private");
    }();
    return dir;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    auto store = platform::SecretStore::inFolder (folder(), "secret");
    if (data[0] % 2 == 0)
    {
        (void) store->store ("x"); // makes the folder
        const auto file = folder().getChildFile ("secret");
        (void) file.replaceWithData (data + 1, size - 1);
        ::chmod (file.getFullPathName().toRawUTF8(), 0600);
        const auto loaded = store->load();
        if (loaded.getNumBytesAsUTF8() > 4 * (size - 1) + 4)
            fail ("a load gave more than the file holds", loaded);
        (void) store->load();
        return 0;
    }
    const auto* bytes = reinterpret_cast<const char*> (data + 1);
    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) size - 1))
        return 0;
    const auto secret = juce::String::fromUTF8 (bytes, (int) size - 1);
    if (! store->store (secret))
        return 0;
    const auto loaded = store->load();
    const bool fits = secret.getNumBytesAsUTF8() <= 16384;
    if (fits && loaded != secret.trim())
        fail ("a stored secret did not load back", secret);
    (void) store->store ({});
    if (store->load().isNotEmpty())
        fail ("an empty secret left one kept", secret);
    return 0;
}
