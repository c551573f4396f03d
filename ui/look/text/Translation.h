#pragma once

// ui/look/text (library zantu_ui_tr): the program's texts without a GUI:
// translation (this header), the Linux key names (KeyNames.h), the controls'
// number and name helpers (TextHelpers.h) and the size-capped JSON reader
// (JsonText.h). Base layer: it links only platform and juce_core, so every
// library above it, with or without a GUI, may show translated text.
//
// Translation of user-visible texts. Every text the program shows is written
// in English where it is used and passed through tr just before it is shown;
// with the interface language set to Indonesian, tr returns the Indonesian
// text from a fixed table, otherwise the text as it came. Either way the key
// names of the original keyboard come out as this platform's (withLinuxKeyNames
// in KeyNames.h); the table keeps the texts as written.
//
// Depends on juce_core only: the lyrics engine calls tr from a worker thread.
// uiLanguage is written on the message thread and read from any thread. The
// table is built once, by the first call that needs it (several threads may
// make that call together; the others wait), and is then only read.
//
// With the environment variable ZANTU_LANGCHECK set and not empty, every text
// that found no translation is written once per run to
// "zantumix-langmiss.txt" in the temporary folder.

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

/** The interface language: 0 English (the value at start), 1 Indonesian. */
extern std::atomic<int> uiLanguage;

/** The text in the interface language; any thread. */
juce::String tr (const juce::String& text);

/** A shorter form of a text as shown (in either language) for a place too narrow for it, or
    empty where the table gives none: a shorter word a reader of that language knows ("Nihil"
    for "Tidak ada", "HW 1-2" for a hardware output pair), never a cut word. Any thread. */
juce::String shortFormOf (const juce::String& shown);

/** Fills the translation table; called only by the one-time build inside tr. */
void fillTranslationTable();

/** Records a text for which tr found no translation; called only by tr. Any thread. */
void logMissingTranslation (const juce::String& text);

namespace TranslationDetail
{
/** Whether the table has been built in this run. */
bool isTableBuilt();

/** The filled table (built if it is not yet), one pair per distinct key, sorted by key bytes. */
std::vector<std::pair<std::string, std::string>> sortedTable();

/** The name of the missing-text log in the temporary folder. */
inline constexpr const char* missLogFileName = "zantumix-langmiss.txt";

/** The missing-text log: each distinct text is appended once, with line feeds
    written as a backslash and "n" and a carriage return and line feed after it.
    The file is opened for appending only, never through a symbolic link, with
    mode 0600 when it is made, and is written only when it is a regular file
    owned by this user; a file that cannot be used is skipped without a
    message. One lock guards the set of written texts and the append. Any thread. */
class MissLog
{
public:
    /** folder: where the file lies; empty means the temporary folder at each write. */
    MissLog (bool enabled, juce::File folder = {});

    void add (const juce::String& text);

    bool isEnabled() const noexcept { return enabled; }

private:
    const bool enabled;
    const juce::File folder;
    std::mutex lock;
    std::set<std::string> written;
};

/** While it lives, logMissingTranslation writes to the given log instead of the
    run's own one (tests). Not nestable across threads: make it before the
    threads that translate start. */
class ScopedMissLogOverride
{
public:
    explicit ScopedMissLogOverride (MissLog& log);
    ~ScopedMissLogOverride();

    ScopedMissLogOverride (const ScopedMissLogOverride&) = delete;
    ScopedMissLogOverride& operator= (const ScopedMissLogOverride&) = delete;

private:
    MissLog* previous;
};
} // namespace TranslationDetail
