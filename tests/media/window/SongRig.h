#pragma once

// A Media window over a temporary Player folder of generated songs, with an
// engine as its media input, and the synthetic mouse events that drive its
// song table and side list.

#include "engine/core/AudioEngine.h"
#include "media/library/LibraryFile.h"
#include "media/player/RetroPlayer.h"
#include "media/player/WaveCache.h"
#include "media/ui/RecorderContent.h"
#include "tests/support/MessagePump.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace songtest
{
inline juce::File makeTempFolder (const char* stem)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (juce::String (stem) + "-XXXXXX").getFullPathName().toStdString();
    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot make a temporary folder from " + pattern);
    return juce::File (pattern);
}

/** A stereo 16-bit WAV of seconds at 48 kHz holding a sine. */
inline juce::File writeWav (const juce::File& file, double seconds = 0.5)
{
    file.getParentDirectory().createDirectory();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 48000.0, 2, 16, {}, 0));
    if (writer == nullptr)
        return {};
    out.release();
    const int n = (int) (seconds * 48000.0);
    juce::AudioBuffer<float> buffer (2, n);
    for (int i = 0; i < n; ++i)
        buffer.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f)), buffer.setSample (1, i, buffer.getSample (0, i));
    writer->writeFromAudioSampleBuffer (buffer, 0, n);
    return file;
}

struct SongRig
{
    SongRig()
    {
        RecorderUi::mediaWindowMemory() = {};
        PlayerLib::sharedSearchText() = {};
        PlayerLib::songClipboard() = {};
    }
    ~SongRig()
    {
        content.reset();
        // Replaced streams are freed 3 s after they left the media input; waiting lets the timer go too.
        testkit::pumpUntil ([]
                            { return RetroPlayer::liveRetirements() == 0; },
                            RetroPlayer::releaseDelayMs + 5000);
        RecorderUi::mediaWindowMemory() = {};
        PlayerLib::sharedSearchText() = {};
        PlayerLib::setCacheRoot ({});
        folder.deleteRecursively();
    }

    RecorderUi::Host host()
    {
        RecorderUi::Host h;
        h.mediaInput = &engine;
        h.playerFolder = [f = folder]
        { return f; };
        return h;
    }

    /** Writes the songs into the Player folder and opens the window over them (1000 x 900). */
    RecorderUi::Content& open (std::initializer_list<const char*> names = { "Song A.wav", "Song B.wav", "Song C.wav" })
    {
        juce::int64 when = juce::Time::currentTimeMillis() - 100000;
        for (const auto* name : names)
        {
            auto file = writeWav (folder.getChildFile (name));
            // Older first, so the scan lists the songs in the order given.
            file.setLastModificationTime (juce::Time (when -= 1000));
        }
        content = std::make_unique<RecorderUi::Content> (host());
        content->setSize (1000, 900);
        content->stopTimer();
        return *content;
    }

    int rowOf (const juce::String& name) const
    {
        for (int r = 0; r < (int) content->media.rows.size(); ++r)
            if (juce::File (content->media.rows[(size_t) r].file).getFileName() == name)
                return r;
        return -1;
    }
    juce::String fileOf (const juce::String& name) const { return folder.getChildFile (name).getFullPathName(); }
    juce::StringArray rowNames() const
    {
        juce::StringArray names;
        for (const auto& r : content->media.rows)
            names.add (juce::File (r.file).getFileName());
        return names;
    }
    int sideRowOf (const juce::String& label) const
    {
        for (int r = 0; r < (int) content->media.sideRows.size(); ++r)
            if (content->media.sideRows[(size_t) r].label == label)
                return r;
        return -1;
    }
    void addPlaylist (const juce::String& name, juce::StringArray items = {})
    {
        content->media.library.playlists.push_back ({ name, items });
        content->media.rebuildSidebar();
    }
    void showView (int view, const juce::String& key = {})
    {
        content->media.view = view;
        content->media.viewKey = key;
        content->media.refreshSongList ({});
    }
    void select (std::initializer_list<int> rows)
    {
        const juce::ScopedValueSetter<bool> guard (content->selectionGuard, true);
        content->table.deselectAllRows();
        for (int r : rows)
            content->table.selectRow (r, false, false);
    }
    /** The centre of a side-list row in window coordinates. */
    juce::Point<int> sideRowCentre (int row) const
    {
        auto& list = content->sideList;
        return { list.getX() + list.getWidth() / 2, list.getY() + row * list.getRowHeight() + list.getRowHeight() / 2 };
    }

    /** A mouse event on the table's rows, positions in window coordinates. */
    juce::MouseEvent tableEvent (juce::Point<int> at, juce::Point<int> down, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) const
    {
        auto* rows = content->table.getViewport()->getViewedComponent();
        const auto local = rows->getLocalPoint (content.get(), at).toFloat();
        const auto localDown = rows->getLocalPoint (content.get(), down).toFloat();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), local, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, rows, rows, now,
                                 localDown, now, 1, at != down);
    }
    /** The centre of a table row in window coordinates. */
    juce::Point<int> rowCentre (int row) const
    {
        auto& table = content->table;
        return { table.getX() + 100, table.getY() + table.getHeaderHeight() + row * table.getRowHeight() + table.getRowHeight() / 2 };
    }

    juce::File folder = makeTempFolder ("zantu-songs");
    AudioEngine engine;
    std::unique_ptr<RecorderUi::Content> content;
};

/** The modal dialog on top, or null. */
inline juce::AlertWindow* topDialog()
{
    auto* manager = juce::ModalComponentManager::getInstance();
    return manager->getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (0)) : nullptr;
}

/** Closes every modal dialog with result 0. */
inline void dismissDialogs()
{
    while (auto* d = topDialog())
        d->exitModalState (0);
    testkit::pumpPostedCalls();
}
} // namespace songtest
