/*
 * Streams a model into a part file, compares its byte count and digest with the expected ones,
 * then renames it over the target. The target is not touched before the rename, so an older model
 * stays in use until the new one has passed the checks. Failures up to that point share one lambda
 * that deletes the part file and sets the message.
 */
#include "media/lyrics/ModelDownload.h"

#include "platform/HttpsRequest.h"
#include "platform/Sha256.h"
#include "platform/TextFiles.h"

namespace
{
constexpr int writeBufferBytes = 16384;
constexpr int digestBlockBytes = 65536;
} // namespace

juce::String Karaoke::sha256OfFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    Sha256 sha;
    juce::HeapBlock<char> block (digestBlockBytes);
    // Reading in blocks keeps the memory use the same for a model of any size.
    for (;;)
    {
        const int n = in.read (block.get(), digestBlockBytes);
        if (n <= 0)
            break;
        sha.update (block.get(), (size_t) n);
    }
    return Sha256::toHex (sha.finish());
}

juce::File Karaoke::downloadModel (const ModelSource& source, const juce::File& folder, const juce::String& fileName,
                                   const DownloadHooks& hooks, juce::String& failure)
{
    const auto target = folder.getChildFile (fileName);
    const auto part = folder.getChildFile (fileName + ".part");
    const auto fail = [&] (const char* message)
    {
        part.deleteFile();
        failure = message;
        return juce::File();
    };
    // The size must be positive: it is the divisor of the percentage and the exact total demanded
    // at the end.
    if (source.size <= 0 || ! folder.createDirectory())
        return fail ("The speech model could not be saved.");
    // FileOutputStream appends to an existing file, so bytes left from an earlier run would come
    // before the new ones and spoil the digest.
    part.deleteFile();

    platform::HttpsRequest::Result result;
    juce::int64 total = 0;
    {
        juce::FileOutputStream out (part, writeBufferBytes);
        if (! out.openedOk())
            return fail ("The speech model could not be saved.");
        // Starting at -1 lets 0 percent be reported too.
        int lastPercent = -1;
        bool written = true;
        platform::HttpsRequest::Options options;
        options.byteLimit = source.size; // a server that sends more is not sending our model
        options.cancelled = hooks.exitRequested;
        result = platform::HttpsRequest::get (source.url, options, [&] (const char* data, size_t n)
                                              {
            written = out.write (data, n);
            total += (juce::int64) n;
            // With a size of 1000, totals of 250 and 254 both give 25 and cause one report; 260
            // gives 26 and the next.
            if (const int percent = (int) (total * 100 / source.size); percent != lastPercent)
            {
                lastPercent = percent;
                if (hooks.progress)
                    hooks.progress (percent);
            }
            return written; });
        // The last bytes may still be in the stream's buffer, so a full disk can show only after
        // this flush. The status is therefore read afterwards.
        out.flush();
        written = written && out.getStatus().wasOk();
        if (result == platform::HttpsRequest::Result::stopped || ! written)
            return fail ("The speech model could not be saved.");
    }

    using R = platform::HttpsRequest::Result;
    if (result == R::noConnection)
        return fail ("The speech model could not be downloaded (no connection?).");
    // The stop request is asked once more, so one made after the last byte still prevents the
    // rename.
    if (result != R::complete || total != source.size || (hooks.exitRequested && hooks.exitRequested()))
        return fail ("The speech model download was not complete.");
    const auto digest = sha256OfFile (part);
    // An empty expected digest is refused on its own: sha256OfFile returns an empty string for a
    // file that does not open, and the two would match.
    if (source.sha256.isEmpty() || digest != source.sha256)
        return fail ("The speech model failed its check (SHA-256).");
    // Renamed over an older model in one step: a stop between a delete and a move would leave none.
    if (! platform::renameOver (part, target) || ! target.existsAsFile())
    {
        failure = "The speech model could not be saved.";
        return {};
    }
    return target;
}
