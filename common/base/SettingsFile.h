#pragma once

// A settings file that is written whole or not at all. The framework's own save writes a
// temporary file whose short write (a full disk, a size limit) it never notices and moves it
// over the settings, deleting them first; this class takes over every write: the framework's
// file is told never to save itself, and each change is written at once through
// platform::writeTextFile, which replaces the file only when every byte reached the disk.
//
// Callers keep the framework's interface: a change marks the file unsaved
// (needsToBeSaved) until a write succeeds, and saveIfNeeded then answers false while a
// write fails, so the one who tells the user that the settings could not be saved reads it
// as before. A failed write leaves the old file as it was; the next change, the next look of
// the file's timer (every millisecondsBeforeSaving, 3 s by default, which also writes a file
// marked unsaved without a change, as setNeedsToBeSaved does) or closing the file tries again. The temporary file is the writer's hidden one beside the settings,
// which the start-up clean-up removes when a kill left it behind.
//
// Any thread, as the framework's property set (its lock is held while writing).

#include <juce_data_structures/juce_data_structures.h>

class SettingsFile : public juce::PropertiesFile
{
public:
    /** Reads the file as the framework does; saves is false for a file that must never be
        written (another program holds its folder, or it could not be set aside). */
    SettingsFile (const juce::File& file, const juce::PropertiesFile::Options& options);
    ~SettingsFile() override;

    /** Writes the settings now when a change is unsaved; false when that write failed (or the
        file is never saved). The framework's saveIfNeeded on this file answers the same. */
    bool writeIfNeeded();

    /** The text the settings are saved as: the framework's own form, so older builds read it. */
    juce::String documentText();

protected:
    void propertyChanged() override;

private:
    const bool saves;

    struct Retry : juce::Timer
    {
        explicit Retry (SettingsFile& f) : file (f) {}
        void timerCallback() override { file.writeIfNeeded(); }
        SettingsFile& file;
    };
    Retry retry { *this };

    static juce::PropertiesFile::Options framework (juce::PropertiesFile::Options options);

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
