#include "engine/core/AudioEngine.h"
#include "media/library/LibraryFile.h"
#include "media/player/RetroPlayer.h"
#include "media/ui/RecorderContent.h"
#include "tests/media/window/SongRig.h"
#include "tests/support/MessagePump.h"
#include "tests/support/XDesktop.h"
#include "ui/look/WindowFront.h"

#include <gtest/gtest.h>

using RecorderUi::Content;

namespace
{
/** A Media window on an engine without a device: the test plays the audio thread's part. */
struct TakeRig
{
    TakeRig()
    {
        folder.createDirectory();
        RecorderUi::mediaWindowMemory() = {};
        engine.retro.sampleRate.store (48000.0);
        engine.retro.enabled.store (true);
        engine.retro.rebuild();
        engine.tapRate.store (48000.0);
    }
    ~TakeRig()
    {
        content.reset();
        testkit::pumpUntil ([]
                            { return RetroPlayer::liveRetirements() == 0; },
                            RetroPlayer::releaseDelayMs + 5000);
        RecorderUi::mediaWindowMemory() = {};
        folder.deleteRecursively();
    }

    Content& make()
    {
        RecorderUi::Host host;
        host.mediaInput = &engine;
        host.retroRecorder = &engine;
        host.armRecorder = &engine;
        host.playerFolder = [f = folder]
        { return f; };
        host.armedChannels = [this]
        { return armed; };
        host.recordMultitrack = []
        { return true; };
        host.retroRecordOn = [this]
        { return retroOn; };
        host.setRetroRecord = [this] (bool on)
        { retroOn = on; };
        host.saveRetroLast = [this]
        { ++saves; };
        content = std::make_unique<Content> (host);
        content->setSize (Content::defaultWidth, Content::defaultHeight);
        // The machine's own disk may hold less than the 20 GB a take keeps free.
        content->recorder.takeFreeBytes = [] (const juce::File&)
        { return (int64_t) 100'000'000'000; };
        content->recorder.showBox = [this] (bool, const juce::String& title, const juce::String& text)
        { boxes.add (title + ": " + text); };
        return *content;
    }

    /** The audio thread's copy of n frames of 0.25 into each used tap. */
    void writeTaps (int n)
    {
        for (int t = 0; t < engine.tapCount.load(); ++t)
            if (auto* ring = engine.taps[(size_t) t].ring.load())
            {
                const auto length = (int64_t) ring->buffer.getNumSamples();
                const int64_t first = ring->writeCount.load();
                for (int j = 0; j < n; ++j)
                    for (int ch = 0; ch < 2; ++ch)
                        ring->buffer.setSample (ch, (int) ((first + j) % length), 0.25f);
                ring->writeCount.store (first + n);
            }
    }

    juce::File folder = songtest::makeTempFolder ("zantu-media-takes");
    AudioEngine engine;
    std::vector<RecorderUi::SourceOption> armed { { "Vox", 1 }, { "Keys", 2 } };
    bool retroOn = false;
    int saves = 0;
    juce::StringArray boxes;
    std::unique_ptr<Content> content;
};

struct Item
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (! item.isSeparator && ! item.isSectionHeader)
            items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked });
    }
    return items;
}

/** A click on a key as the user makes it: posted, then delivered. */
void press (juce::Button& key)
{
    key.triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
}

const Item* find (const std::vector<Item>& items, int id)
{
    for (const auto& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}
} // namespace

TEST (MediaWindowTakes, recRecordsTheArmedChannelsAndListsTheTake)
{
    TakeRig rig;
    auto& content = rig.make();
    press (content.recKey);
    ASSERT_TRUE (content.recorder.isRecordingTakes()) << content.statusLabel.getText();
    EXPECT_TRUE (content.recKey.getToggleState());
    EXPECT_EQ (rig.engine.tapCount.load(), 2);
    EXPECT_TRUE (content.statusLabel.getText().startsWith ("Recording 2 armed channels, one file each. Remaining: "));

    for (int tick = 0; tick < 20; ++tick)
    {
        rig.writeTaps (2400);
        content.timerCallback();
    }
    EXPECT_NEAR (content.recorder.takes->seconds(), 1.0, 1.0e-9);
    EXPECT_TRUE (content.lcd.getTitle().isNotEmpty());

    press (content.recKey);
    EXPECT_FALSE (content.recorder.isRecordingTakes());
    EXPECT_FALSE (content.recKey.getToggleState());
    EXPECT_EQ (rig.engine.tapCount.load(), 0);
    const auto takes = rig.folder.findChildFiles (juce::File::findFiles, false, "Take *.wav");
    ASSERT_EQ (takes.size(), 2);
    EXPECT_TRUE (content.statusLabel.getText().startsWith ("Take saved: Take ")) << content.statusLabel.getText();
    // The first take file is listed, selected and cued while nothing plays.
    EXPECT_TRUE (content.selectedSong.endsWith (" - Vox.wav")) << content.selectedSong;
    EXPECT_TRUE (rig.boxes.isEmpty());
}

TEST (MediaWindowTakes, closingTheWindowMidTakeLeavesCompleteFiles)
{
    TakeRig rig;
    auto& content = rig.make();
    press (content.recKey);
    ASSERT_TRUE (content.recorder.isRecordingTakes());
    rig.writeTaps (4800);
    content.timerCallback();
    rig.writeTaps (4800);
    rig.content.reset();
    EXPECT_EQ (rig.engine.tapCount.load(), 0);
    const auto takes = rig.folder.findChildFiles (juce::File::findFiles, false, "Take *.wav");
    ASSERT_EQ (takes.size(), 2);
    for (const auto& file : takes)
    {
        auto stream = std::make_unique<juce::FileInputStream> (file);
        std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, 9600) << "the last drain took what the rings still held";
    }
}

TEST (MediaWindowTakes, refusalsAndTheFormatThatCannotBeMade)
{
    TakeRig rig;
    rig.armed.clear();
    auto& content = rig.make();
    press (content.recKey);
    EXPECT_FALSE (content.recorder.isRecordingTakes());
    ASSERT_EQ (rig.boxes.size(), 1);
    EXPECT_TRUE (rig.boxes[0].startsWith ("Nothing to record: No channel is armed for recording."));

    rig.armed = { { "Vox", 1 } };
    content.media.library.recFormat = 3;
    press (content.recKey);
    rig.writeTaps (4800);
    press (content.recKey);
    EXPECT_EQ (content.statusLabel.getText(), "This format cannot be made on this computer: the take stays WAV.");
    EXPECT_EQ (rig.folder.findChildFiles (juce::File::findFiles, false, "Take *.wav").size(), 1);
}

TEST (MediaWindowTakes, theRecMenuFollowsTheTakeAndSetsTheFormat)
{
    TakeRig rig;
    auto& content = rig.make();
    rig.retroOn = true;
    auto idle = itemsOf (content.recorder.retroMenu());
    ASSERT_NE (find (idle, 1), nullptr);
    EXPECT_TRUE (find (idle, 1)->ticked);
    EXPECT_TRUE (find (idle, 2)->enabled);
    EXPECT_EQ (find (idle, 3), nullptr);
    EXPECT_TRUE (find (idle, 9)->ticked);
    EXPECT_EQ (find (idle, 13)->text, "M4A (AAC) 192 kbps");
    EXPECT_NE (find (idle, 100), nullptr) << "the learn items start at 100";

    press (content.recKey);
    auto busy = itemsOf (content.recorder.retroMenu());
    EXPECT_FALSE (find (busy, 1)->enabled);
    EXPECT_FALSE (find (busy, 2)->enabled);
    EXPECT_EQ (find (busy, 3)->text, "(not while REC records)");
    press (content.recKey);

    content.recorder.handleRetroMenu (13, true);
    EXPECT_EQ (content.statusLabel.getText(), "Takes are saved as M4A (AAC) 192 kbps");
    const auto saved = [&]
    {
        PlayerLib::Library library;
        PlayerLib::loadLibrary (library, rig.folder);
        return library;
    }();
    EXPECT_EQ (saved.recFormat, 2);
    EXPECT_EQ (saved.recKbps, 192);
    content.recorder.handleRetroMenu (10, true);
    EXPECT_EQ (content.recorder.takeFormatLabel(), "WAV 24-bit");

    content.recorder.handleRetroMenu (1, true);
    EXPECT_FALSE (rig.retroOn);
    EXPECT_EQ (content.statusLabel.getText(), "Retrospective Record is off.");
    EXPECT_FALSE ((bool) content.recKey.getProperties()[RecorderUi::ProKey::retroProperty]);
    content.recorder.handleRetroMenu (1, false);
    EXPECT_TRUE ((bool) content.recKey.getProperties()[RecorderUi::ProKey::retroProperty]);
    EXPECT_TRUE (content.recKey.getDescription().startsWith ("Retrospective Record is on"));
    content.recorder.handleRetroMenu (2, true);
    EXPECT_EQ (rig.saves, 1);
}

namespace
{
juce::Component* openMenuWindow()
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    return modal != nullptr && modal->isShowing() && modal->getPeer() != nullptr ? modal : nullptr;
}

bool clickKey (juce::Component& key, int button)
{
    // Where the X server has the window: the window manager moves a window it frames (below its
    // title bar), and the framework may not hear of it.
    const auto& window = *key.getTopLevelComponent();
    const auto origin = xdesktop::originOf ((unsigned long) (juce::pointer_sized_uint) window.getWindowHandle());
    const auto centre = juce::Point<int> (origin.x, origin.y) + window.getLocalArea (&key, key.getLocalBounds()).getCentre();
    // The pointer comes from outside the key, as a user's does.
    return xdesktop::movePointer (centre.x, centre.y - key.getHeight()) && xdesktop::click (centre.x, centre.y, button);
}
} // namespace

// Regression: a right click on REC opened no menu in about half the tries, most often
// right after a take: the menu opened on the press, and the window manager's answer to
// the raise of that press closed it. Each round is a take made with real clicks on REC,
// a pause, then a real right click on it: the menu opens and stays open.
TEST (MediaWindowTakes, theRecMenuOpensOnARightClickAfterEveryTake)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    const auto openbox = xdesktop::openboxWhenAsked();
    ASSERT_TRUE (openbox == nullptr || openbox->isRunning());
    TakeRig rig;
    auto& content = rig.make();
    content.setTopLeftPosition (40, 40);
    content.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    // Asked again until it holds the focus: under openbox one ask made before the window is
    // mapped can go unanswered.
    WindowFront::bringForward (content);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return content.getPeer() != nullptr && content.getPeer()->isFocused(); },
                                     20000));
    // Where the window manager put the window is where the clicks go, and where the menu opens
    // from: first the window holds still, then the framework knows where it is (told once more
    // when the window manager left that unsaid).
    const auto window = (unsigned long) (juce::pointer_sized_uint) content.getWindowHandle();
    const auto xOrigin = [window]
    {
        const auto origin = xdesktop::originOf (window);
        return juce::Point<int> (origin.x, origin.y);
    };
    auto lastOrigin = xOrigin();
    auto stillSince = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     {
                                         const auto now = juce::Time::getMillisecondCounter();
                                         if (const auto origin = xOrigin(); origin != lastOrigin)
                                         {
                                             lastOrigin = origin;
                                             stillSince = now;
                                         }
                                         return now - stillSince >= 500; },
                                     20000));
    if (xOrigin() != content.getScreenPosition())
    {
        ASSERT_TRUE (xdesktop::announcePosition (window));
    }
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return xOrigin() == content.getScreenPosition(); },
                                     20000))
        << "X has " << xOrigin().toString() << ", the framework " << content.getScreenPosition().toString();
    for (int take = 0; take < 20; ++take)
    {
        ASSERT_TRUE (clickKey (content.recKey, 1));
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return content.recorder.isRecordingTakes(); },
                                         20000))
            << "take " << take << ": " << content.statusLabel.getText();
        rig.writeTaps (4800);
        content.timerCallback();
        ASSERT_TRUE (clickKey (content.recKey, 1));
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return ! content.recorder.isRecordingTakes(); },
                                         20000));
        // The user looks at the take a moment before the right click.
        testkit::pumpFor (5000);

        ASSERT_TRUE (clickKey (content.recKey, 3));
        EXPECT_TRUE (testkit::pumpUntil ([]
                                         { return openMenuWindow() != nullptr; },
                                         5000))
            << "take " << take << ": no menu opened";
        // Past the release and the time a menu may still close on its own.
        testkit::pumpPastTimers (600);
        EXPECT_NE (openMenuWindow(), nullptr) << "take " << take << ": the menu closed on its own";
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (testkit::pumpUntil ([]
                                         { return juce::Component::getCurrentlyModalComponent() == nullptr; },
                                         5000));
    }
    EXPECT_TRUE (rig.boxes.isEmpty()) << rig.boxes.joinIntoString ("\n");
    content.removeFromDesktop();
}

// Pins a converted take whose WAV key stayed in the library (shown missing) once the refresh
// stopped dropping songs whose file it does not find.
TEST (MediaWindowTakes, aConvertedTakeTakesThePlaceOfItsWavInTheLibrary)
{
    TakeRig rig;
    rig.armed = { { "Vox", 1 } };
    auto& content = rig.make();
    content.media.library.recFormat = 1;
    content.recorder.conversionTools.trash = [] (const juce::File& f)
    { return f.deleteFile(); };
    press (content.recKey);
    rig.writeTaps (4800);
    press (content.recKey);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return rig.folder.findChildFiles (juce::File::findFiles, false, "Take *.aif").size() == 1
                                              && rig.folder.findChildFiles (juce::File::findFiles, false, "Take *.wav").isEmpty()
                                              && ! content.statusLabel.getText().startsWith ("Saving"); },
                                     20000));
    ASSERT_TRUE (testkit::pumpPostedCalls());
    juce::StringArray keys;
    for (const auto& [key, song] : content.media.library.songs)
        keys.add (key);
    ASSERT_EQ (keys.size(), 1) << keys.joinIntoString (", ");
    EXPECT_TRUE (keys[0].endsWith (".aif")) << keys[0];
    EXPECT_EQ (content.media.library.order, keys);
    for (const auto& r : content.media.rows)
        EXPECT_FALSE (r.missing) << r.file;
}

TEST (MediaWindowTakes, aTakeListedWhileItsConversionRanGetsItsLengthWhileASongPlays)
{
    TakeRig rig;
    auto& content = rig.make();
    // A song plays: the finished take is not cued into the player, which would read its length.
    content.player.startStream (songtest::writeWav (rig.folder.getChildFile ("song.wav"), 30.0).getFullPathName(), false);
    ASSERT_NE (rig.engine.streamHolder, nullptr);
    rig.engine.mediaPlaying.store (true);

    // The conversion claims the take's name with an empty file; a listing meanwhile finds it
    // and reads no length from it.
    const auto take = rig.folder.getChildFile ("Take 1.aif");
    ASSERT_TRUE (take.create());
    content.media.refreshSongList ({});
    const auto key = content.media.resolvePath (take);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return content.media.library.songs.count (key) == 1 && content.songImport.tagQueued.contains (key)
                                              && ! content.songImport.tagReadingBusy(); },
                                     10000));
    ASSERT_TRUE (testkit::pumpPostedCalls());

    // The converted take takes the name, one second long.
    {
        take.deleteFile();
        juce::AudioBuffer<float> second (2, 48000);
        second.clear();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::AiffAudioFormat().createWriterFor (new juce::FileOutputStream (take), 48000.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (second, 0, second.getNumSamples()));
    }
    content.recorder.addRecording (take);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return content.media.library.songs.at (key).seconds > 0.0; },
                                     10000))
        << key;
    EXPECT_NEAR (content.media.library.songs.at (key).seconds, 1.0, 0.01);
    rig.engine.mediaPlaying.store (false);
}
