/*
 * Gives a test a folder of its own on disk and a fake host that answers the library from plain
 * fields and notes the calls it gets. A test sets the answers (folder, recording, selection)
 * first, hands the host to the code under test, then reads the counters and lists. Calls that ask
 * the user something only store their callback, so the test decides when, or whether, a reply
 * comes.
 */
#pragma once

// A LibraryHost that records what the library asked of it, over a temporary
// Player folder that is deleted with it.

#include "media/library/MediaLibrary.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace librarytest
{
struct TempFolder
{
    TempFolder()
    {
        // mkdtemp names and makes the folder in one step, so test processes run
        // side by side never share one.
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zantu-library-test-XXXXXX").getFullPathName().toStdString();
        // mkdtemp writes the final name over the six X characters in place, so it needs this
        // writable buffer. On null there is no folder, and the throw stops the test from working
        // on a path that does not exist.
        if (mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("cannot make a temporary folder from " + pattern);
        dir = juce::File (pattern);
    }
    // A copy of this object would delete the same folder when it goes, so pass it by reference.
    ~TempFolder() { dir.deleteRecursively(); }

    juce::File touch (const juce::String& name, juce::int64 modifiedMs = 0) const
    {
        // Joined as text so that a name starting with a slash stays inside the folder;
        // getChildFile would take it for an absolute path.
        auto f = juce::File (dir.getFullPathName() + "/" + name);
        f.replaceWithText ("x");
        // Set after the write, which changes the time itself; 0 keeps the time of the write.
        if (modifiedMs != 0)
            f.setLastModificationTime (juce::Time (modifiedMs));
        return f;
    }

    juce::File dir;
};

struct FakeHost : PlayerLib::LibraryHost
{
    juce::File playerFolder() override { return folder; }
    void setStatus (const juce::String& text) override { status.add (text); }
    void syncKaraoke() override { ++karaokeSyncs; }
    void enqueueWaveform (const juce::File& f) override { waveforms.add (f.getFullPathName()); }
    void startTagReading() override { ++tagStarts; }
    // Path "a.mp3" is noted as "a.mp3 play" when play is true, else as "a.mp3".
    void startStream (const juce::String& path, bool play) override { streams.add (path + (play ? " play" : "")); }
    bool takesRecording() override { return recording; }
    void songListChanged() override { ++songListUpdates; }
    void selectSongRow (int row) override { selectedRow = row; }
    juce::StringArray selectedFiles() override { return selection; }
    void selectSongFiles (const juce::StringArray& files) override { selection = files; }
    void askName (const juce::String& title, const juce::String&, const juce::String& text,
                  std::function<void (const juce::String&)> onOk) override
    {
        askedTitle = title;
        askedText = text;
        // Kept, not called: a test answers the prompt by calling answer with a name.
        answer = std::move (onOk);
    }
    void chooseFile (const PlayerLib::FileRequest& r, std::function<void (const juce::File&)> onChosen) override
    {
        request = r;
        chosen = std::move (onChosen);
    }
    void readListFile (const juce::File& f, bool musicLibrary) override { readFiles.add (f.getFileName() + (musicLibrary ? " xml" : "")); }
    void writePlaylistFile (const juce::File& f, const std::vector<PlayerLib::PlaylistEntry>& e) override
    {
        written = f;
        entries = e;
    }
    void chooseFolders (const juce::String& name) override { folderChoices.add (name); }
    void importFolder() override { ++folderImports; }

    juce::File folder;
    bool recording = false;
    juce::StringArray status, waveforms, streams, selection, readFiles, folderChoices;
    int folderImports = 0, karaokeSyncs = 0, tagStarts = 0, songListUpdates = 0, selectedRow = -1;
    juce::String askedTitle, askedText;
    std::function<void (const juce::String&)> answer;
    PlayerLib::FileRequest request;
    std::function<void (const juce::File&)> chosen;
    juce::File written;
    std::vector<PlayerLib::PlaylistEntry> entries;
};
} // namespace librarytest
