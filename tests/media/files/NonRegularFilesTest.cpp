// Every reader of a path a user or another program can name refuses a named pipe, a folder and
// a link to a device, and answers at once: opening a pipe for reading waits for a writer for
// ever, and a device streams without end.

#include "engine/media/SamplePads.h"
#include "media/Mp4Duration.h"
#include "media/import/CopyJob.h"
#include "media/import/TagReader.h"
#include "media/library/LibraryFile.h"
#include "media/lyrics/Engine.h"
#include "media/lyrics/LyricLibrary.h"
#include "media/player/WaveCache.h"
#include "pads/PadKitFile.h"
#include "pads/PadSampleLoading.h"
#include "platform/RegularFile.h"
#include "platform/SecretStore.h"
#include "platform/TextFiles.h"
#include "platform/media/MediaAudioFormat.h"
#include "platform/media/MediaDecoder.h"
#include "platform/media/VideoDecoder.h"
#include "tests/support/TempDataFolder.h"
#include "update/UpdateRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// The kinds of non-regular file tried at each reader's path. A new kind needs a case in nameOf and
// one in makeSpecial, and a place in the first test's loop.
enum class Special
{
    fifo,
    folder,
    deviceLink
};

const char* nameOf (Special s)
{
    switch (s)
    {
        case Special::fifo:
            return "a named pipe";
        case Special::folder:
            return "a folder";
        case Special::deviceLink:
            return "a link to /dev/zero";
    }
    return "";
}

// Puts the special file at the exact path a reader will look at. It returns void because the
// ASSERT macros leave the function with a plain return, which stops this function and not its
// caller.
void makeSpecial (const juce::File& at, Special kind)
{
    const auto path = at.getFullPathName();
    // Some paths lie in a subfolder, such as Lyrics/index.json, and neither mkfifo nor symlink
    // creates missing parents.
    ASSERT_TRUE (at.getParentDirectory().createDirectory());
    switch (kind)
    {
        case Special::fifo:
            ASSERT_EQ (::mkfifo (path.toRawUTF8(), 0600), 0);
            break;
        case Special::folder:
            ASSERT_TRUE (at.createDirectory());
            break;
        case Special::deviceLink:
            ASSERT_EQ (::symlink ("/dev/zero", path.toRawUTF8()), 0);
            break;
    }
}

/** Runs the reader on its own thread and says whether it returned within the time, with the
    reader's answer. A reader stuck on the pipe is freed by opening its writing end, so the
    test ends either way; one stuck on the device stays behind, detached. */
std::optional<bool> answerWithin (const std::function<bool()>& reader, const juce::File& special, std::chrono::milliseconds limit)
{
    // The promise is shared because the detached thread can outlive this call: after a timeout the
    // function returns, and a late set_value still needs a promise to write to.
    auto done = std::make_shared<std::promise<bool>>();
    auto answer = done->get_future();
    std::thread ([reader, done]
                 { done->set_value (reader()); })
        .detach();
    if (answer.wait_for (limit) == std::future_status::ready)
        return answer.get();
    // A reader blocked in open() on a pipe wakes when the other end is opened, and closing that
    // end at once gives it end of file. O_NONBLOCK keeps this call from waiting in turn: with no
    // reader on the pipe it fails. On a folder the open fails too, hence the check before close.
    const int writer = ::open (special.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close (writer);
    return std::nullopt;
}

// One row of the table: a label for failure messages, the place for the special file and the call
// to try. A true result is the failing one, so a row has to turn its function's own sign of
// success into true.
struct Reader
{
    const char* name;
    /** Where the reader looks, relative to the test's folder. */
    const char* path;
    /** Reads it; true when it took the special file as something it could use. */
    std::function<bool (const juce::File& folder, const juce::File& special)> read;
};

// Builds the table the first test walks. Rows whose function takes a file pass on the special
// file; rows whose function takes a folder, such as the library, ignore it and rely on path
// matching the name the function looks for inside.
std::vector<Reader> readers()
{
    return {
        { "song decoder", "song.mp3",
          [] (const juce::File&, const juce::File& f)
          {
              juce::String error;
              return platform::media::MediaDecoder::open (f, error) != nullptr;
          } },
        { "song reader", "song.wav",
          [] (const juce::File&, const juce::File& f)
          {
              juce::AudioFormatManager formats;
              platform::media::registerPlayerFormats (formats);
              return std::unique_ptr<juce::AudioFormatReader> (platform::media::openAudioReader (formats, f)) != nullptr;
          } },
        { "tag reader", "tagged.m4a",
          [] (const juce::File&, const juce::File& f)
          {
              juce::AudioFormatManager formats;
              platform::media::registerPlayerFormats (formats);
              // Tags come back as a plain result, not as success or failure, so a length above 0
              // stands for a file that was read.
              return PlayerLib::readTagsOf (formats, f).seconds > 0.0;
          } },
        { "MP4 length", "movie.mp4", [] (const juce::File&, const juce::File& f)
          { return mp4DurationSeconds (f) > 0.0; } },
        { "video decoder", "movie.mov",
          [] (const juce::File&, const juce::File& f)
          {
              juce::String error;
              return platform::media::VideoDecoder::open (f, error) != nullptr;
          } },
        { "song copy", "copied.flac",
          [] (const juce::File& folder, const juce::File& f)
          {
              PlayerLib::ImportFlags flags;
              return PlayerLib::copyInChunks (f, folder.getChildFile ("copy.flac"), flags);
          } },
        { "pad sample", "pad.wav",
          [] (const juce::File&, const juce::File& f)
          {
              SamplePads pads;
              return loadPadSample (pads, 0, f);
          } },
        { "pad kit", "drums.zxkit",
          [] (const juce::File&, const juce::File& f)
          {
              SamplePads pads;
              juce::String error;
              const bool ok = loadKitFile (pads, f, error);
              // A refusal without an error text counts as a failure as well: with ok false and
              // error empty this gives true.
              return ok || error.isEmpty();
          } },
        { "lyric sheet", "song.lrc", [] (const juce::File&, const juce::File& f)
          { return platform::readTextFile (f, 8 << 20).has_value(); } },
        { "lyric index", "Lyrics/index.json",
          [] (const juce::File& folder, const juce::File&)
          { return ! Karaoke::readIndex (folder.getChildFile ("Lyrics")).empty(); } },
        { "waveform cache", "cache.zwc",
          [] (const juce::File&, const juce::File& f)
          {
              PlayerLib::WaveData d;
              return PlayerLib::readWaveFile (f, d);
          } },
        { "waveform preview", "cache.zxwc",
          [] (const juce::File&, const juce::File& f)
          {
              PlayerLib::WaveData d;
              return PlayerLib::readPreviewFile (f, d);
          } },
        { "loudness cache", "cache.zlc",
          [] (const juce::File&, const juce::File& f)
          {
              PlayerLib::Loudness l;
              return PlayerLib::readLoudnessFile (f, l);
          } },
        { "library", "Player/Library.json",
          [] (const juce::File& folder, const juce::File&)
          {
              PlayerLib::Library library;
              PlayerLib::loadLibrary (library, folder.getChildFile ("Player"));
              return ! library.songs.empty();
          } },
        { "secret store", "Secrets/sign-in",
          [] (const juce::File& folder, const juce::File&)
          { return platform::SecretStore::inFolder (folder.getChildFile ("Secrets"), "sign-in")->load().isNotEmpty(); } },
        { "update release file", "Update.app/release.json",
          [] (const juce::File& folder, const juce::File&)
          { return UpdateRun::readReleaseKey (folder.getChildFile ("Update.app"), "app").isNotEmpty(); } },
        { "update checksum", "update.zip", [] (const juce::File&, const juce::File& f)
          { return UpdateRun::sha256OfFile (f).isNotEmpty(); } },
    };
}
} // namespace

// Tries 17 readers on 3 kinds, 51 runs, each in a folder of its own so that nothing made for one
// run is found by the next.
TEST (SpecialFiles, everyReaderRefusesPipesFoldersAndDevicesAtOnce)
{
    for (const auto kind : { Special::fifo, Special::folder, Special::deviceLink })
        for (const auto& reader : readers())
        {
            SCOPED_TRACE (juce::String (reader.name) + " on " + nameOf (kind));
            testkit::TempDataFolder home;
            const auto folder = home.root();
            const auto special = folder.getChildFile (reader.path);
            makeSpecial (special, kind);
            const auto answer = answerWithin ([&reader, folder, special]
                                              { return reader.read (folder, special); },
                                              special,
                                              std::chrono::milliseconds (1000));
            // ASSERT ends the whole test at the first reader that hangs, so stuck threads do not
            // pile up; the answer may be read only after this check. A wrong answer is just noted
            // and the remaining runs go on.
            ASSERT_TRUE (answer.has_value()) << "no answer within 1 s";
            EXPECT_FALSE (*answer) << "took it as a file it could use";
        }
}

TEST (SpecialFiles, regularFilesStillOpenAndReadWhole)
{
    testkit::TempDataFolder home;
    const auto file = home.root().getChildFile ("plain.txt");
    ASSERT_TRUE (file.replaceWithText ("one two three"));
    // The text is 13 bytes long: a cap of 100 lets it through, while a cap of 12 refuses the whole
    // file and does not cut it to 12 bytes.
    const auto bytes = platform::readRegularFile (file, 100);
    ASSERT_TRUE (bytes.has_value());
    EXPECT_EQ (bytes->toString(), "one two three");
    EXPECT_FALSE (platform::readRegularFile (file, 12).has_value()) << "a file past the cap is refused";

    auto stream = platform::openRegularFileStream (file);
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->getTotalLength(), 13);
    // Offset 4 is just past "one ", so three bytes from there are "two". The buffer has no
    // terminating zero, which is why the length goes into the String.
    ASSERT_TRUE (stream->setPosition (4));
    char word[3];
    ASSERT_EQ (stream->read (word, 3), 3);
    EXPECT_EQ (juce::String (word, 3), "two");

    const auto link = home.root().getChildFile ("link.txt");
    ASSERT_EQ (::symlink (file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    struct stat info
    {
    };
    // The call hands back a file descriptor that the caller must close, or a negative number on
    // refusal. The same link to a regular file passes under follow and fails under refuse, so the
    // policy alone makes the difference.
    const int followed = platform::openRegularFile (link, info, platform::LinkPolicy::follow);
    EXPECT_GE (followed, 0);
    if (followed >= 0)
        ::close (followed);
    EXPECT_LT (platform::openRegularFile (link, info, platform::LinkPolicy::refuse), 0);
}
