#pragma once

// The recording core of contrastdump and fitdump: draws a uishot shot through a graphics
// context that paints as the software renderer does and records every text it draws.
//
// The framework's graphics context is handed glyph numbers, not characters, so the recorder
// maps each glyph back to its character through the typeface's own character map, and groups
// the glyphs of one line, font and colour into one run. What lies under a glyph is read from
// the picture just before the glyph is painted. The framework's drawText and drawFittedText
// are wrapped at link time (the linker's --wrap, see CMakeLists.txt), so a run also knows the
// whole text it was asked to show and the box it was given.
//
// Message thread only; one recording at a time.

#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/ZantuMixLookAndFeel.h"

#include <string>
#include <vector>

namespace textcheck
{
/** How a text reached the graphics context. */
enum class TextCall
{
    other, // glyphs drawn directly (single-line text, a glyph arrangement, a text editor)
    text, // Graphics::drawText: one line, cut at the box (with "..." when asked)
    fittedText // Graphics::drawFittedText: squeezed, wrapped, then cut with "..."
};

/** One line of glyphs of one font and colour, as drawn. Coordinates are the picture's pixels. */
struct DrawnRun
{
    juce::String text; // the glyphs' characters, spaces where the glyphs stand apart
    int callId = 0; // the same for every run of one drawText/drawFittedText call; 0 for none
    TextCall call = TextCall::other;
    juce::String callText; // the text that call was given
    bool ellipsis = false; // drawText was asked to end a cut text with "..."
    juce::Rectangle<float> box; // the box that call was given (empty for none)
    juce::Rectangle<float> ink; // where the glyphs' outlines lie
    juce::Rectangle<int> clip; // the clip's bounds when the run began
    bool cut = false; // some glyph's outline reaches past the clip its own component or paint asked for
    bool hidden = false; // some glyph lies past what an enclosing component shows (scrolled or covered)
    bool disabled = false; // drawn by (or inside) a component that is disabled: an inactive control's text
    juce::Colour colour; // the text colour, opaque, as laid over the background
    juce::Colour background; // the mean of what was painted under the glyphs before them
    bool colourKnown = false; // false for a text filled with an image
    float heightPx = 0; // the font's height in picture pixels
    bool bold = false;
    float horizontalScale = 1.0f;
};

/** Draws a shot at its default size (growing to fit) at that scale, in the look and language
    set now, and returns every run it drew. A run is marked disabled when the deepest visible
    component under the middle of its glyphs is disabled itself or lies inside one. */
std::vector<DrawnRun> recordShot (const uishot::Shot& shot, float scale);

/** What is wrong with the fit of one call's runs, of the calls that drew one text in one box,
    or of one run drawn outside a call:
    "wider" (past the box it was given), "squeezed" (narrowed below 0.8 of its width), "cut"
    (characters lost without "...", or cut off by the clip its own component or paint asked
    for), or null. A text whole in its component but only partly in view is not cut. */
const char* fitFindingOf (const std::vector<const DrawnRun*>& runs);

/** The contrast ratio of two opaque colours (1 to 21). */
double contrastRatio (juce::Colour a, juce::Colour b);

/** Text with line feeds and tabs written as \n and \t, so a finding stays on one line. */
std::string oneLine (const juce::String& text);

/** Lines "shot<TAB>text<TAB>reason" of a list of findings kept on purpose; '#' starts a
    comment. Each line needs all three fields (a reason is not optional). */
struct ExceptionList
{
    /** Reads the list; a line without a reason is reported on stderr and makes ok false. */
    explicit ExceptionList (const juce::File& file);
    bool covers (const juce::String& shot, const juce::String& text) const;
    bool ok = true;

private:
    std::vector<std::pair<juce::String, juce::String>> entries;
};

/** Sets up the process as uishot does (X, the framework, the effect editors, the look) and
    runs body; returns body's result. The look and language may be changed inside. */
int runWithShots (const std::function<int (ZantuMixLookAndFeel&)>& body);
} // namespace textcheck
