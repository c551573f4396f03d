#pragma once

// The help system's pieces that need no main window: the help texts with
// filled-in values, the user manual's private copy on disk and the licences
// window. The main window's Help menu (mainwindow/setup/SetupController.cpp)
// puts them together.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** helpText of the key with every "{v}" replaced by v, then every "{c}" by c (case-sensitive). */
juce::String helpTextWithValues (const char* key, const juce::String& v, const juce::String& c);

namespace HelpManual
{
/** The folder the manual is written to: "Manual" in the program's library folder. */
juce::File folder();

/** The manual's document for the interface language (1 Indonesian), with its file name. */
struct Document
{
    const char* data = nullptr;
    int size = 0;
    const char* fileName = "";
};
Document forLanguage (int language);

/** Puts the bytes into folder/name and returns that file, or an empty File when it cannot.
    The folder is made readable by the user only (0700) and must be a real directory of the
    user; a file already there with the same bytes is kept, anything else at that name (another
    content, a link, a folder) is replaced by a fresh file, created exclusively under a temporary
    name without following links and moved over it. */
juce::File writePrivateCopy (const juce::File& folder, const juce::String& name, const void* data, size_t size);
} // namespace HelpManual

namespace Licences
{
/** The notices of the software this build links, one section per component. */
juce::String text();
/** The read-only, monospaced editor that shows the text (720 x 480). */
std::unique_ptr<juce::TextEditor> makeEditor();
/** Shows a new licences window centred on the component (every call makes a new one). */
void showWindow (juce::Component* centreAround);
} // namespace Licences
