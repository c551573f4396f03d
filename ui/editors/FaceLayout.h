#pragma once

// The face layout loader. A layout named N is the file "N.zantumixui" in the
// folder ZANTUMIX_LAYOUT_DIR names, when that is a regular file of at most
// 4 MB, else the compiled-in resource "N_zantumixui". The text must be a
// JSON object of the format "zantumixui", version 1, with a "window" object
// whose size lies within 1..8000 x 1..4000 pixels; a layout that fails a
// check, or whose parts or decor record a problem, is refused: the caller
// gets the effect's generic editor and the reason goes to the log. A layout
// is read every time its editor is made, so an edited file shows at the next
// opening. Message thread.

#include "effects/core/InsertEffect.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace FaceLayout
{
inline constexpr int maxWidth = 8000, maxHeight = 4000;
inline constexpr size_t maxFileBytes = 4 * 1024 * 1024;

/** The layout text for the name: the override file when it may be read, else the compiled-in
    layout, else empty. A file that is there but refused is skipped with a log line. */
juce::String layoutText (const juce::String& name);

/** The document of a layout text when it passes the checks, else void with the reason. */
struct Checked
{
    juce::var document;
    juce::String diagnostic;
};
Checked check (const juce::String& text);

/** The window's "w" and "h" (600 x 400 when missing), limited to the accepted range. */
int windowWidth (const juce::var& window);
int windowHeight (const juce::var& window);
} // namespace FaceLayout

/** The editor the named face layout builds for the effect, or the effect's generic editor
    when the layout is refused (the reason is logged). Never null. */
std::unique_ptr<juce::Component> createLayoutEditor (InsertEffect& effect, const juce::String& layoutName);
