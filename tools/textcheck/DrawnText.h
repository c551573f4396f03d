#pragma once

// The recording core of contrastdump and fitdump: draws a uishot shot through a graphics
// context that paints as the software renderer does and records every text it draws.
//
// The framework's graphics context is handed glyph numbers, not characters, so the recorder
// maps each glyph back to its character through the typeface's own character map, and groups
// the glyphs of one line, font and colour into one run. What lies under a glyph is read from
// the picture just before the glyph is painted, and again from the finished picture where its
// outline lies, so a veil, an opacity or anything painted over the text later counts. The
// framework's drawText and drawFittedText are wrapped at link time (the linker's --wrap, see
// CMakeLists.txt), so a run also knows the whole text it was asked to show and the box it was
// given; so is the graphics context made on an image, so a text drawn into a cached picture,
// a component's buffer or a window's snapshot (a menu, a dialog) is recorded there and follows
// that image onto the picture wherever it is drawn.
//
// Message thread only; one recording at a time.

#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/ZantuMixLookAndFeel.h"

#include <functional>
#include <optional>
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

/** Where a run's glyphs were painted. */
enum class DrawnOn
{
    picture, // straight onto the shot's picture
    layer, // into a transparency layer (a component drawn at reduced opacity)
    image // into another image (a cache, a buffer, a snapshot) later drawn onto the picture
};

/** One line of glyphs of one font and colour, as drawn. Coordinates are the picture's pixels. */
struct DrawnRun
{
    juce::String text; // the glyphs' characters, spaces where the glyphs stand apart
    int callId = 0; // the same for every run of one drawText/drawFittedText call; 0 for none
    TextCall call = TextCall::other;
    juce::String callText; // the text that call was given
    juce::String shortenedFrom; // the text the look shortened to callText to fit its width (empty: none)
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
    // Painted at an alpha under 0.05 (a colour given without its alpha byte, a fade at its end):
    // asked for, and shown to nobody. Not judged for contrast, fit or crossings; contrastdump
    // reports it as drawn invisible.
    bool invisible = false;
    // The copy of an alert's title and message the framework paints transparent in a label of
    // its own for screen readers: invisible by design, not a finding.
    bool forScreenReaders = false;
    float alpha = 1.0f; // the fill's alpha with the opacity, as painted
    float heightPx = 0; // the font's height in picture pixels
    bool bold = false;
    float horizontalScale = 1.0f; // the least width over height of its glyphs, by the font and by the transform
    DrawnOn drawnOn = DrawnOn::picture;
    struct Glyph
    {
        int number = 0;
        juce::Font font;
        juce::AffineTransform toPicture;
    };
    std::vector<Glyph> glyphs; // as drawn, to paint them again as the renderer did (their coverage)
    struct Covered
    {
        int x = 0, y = 0; // a pixel of the picture
        float share = 0; // how much of it the glyph painted (0..1)
    };
    std::vector<Covered> coverage; // as read while the glyphs were painted (empty inside a layer)
    // As the finished picture shows the text: the ink read where the glyphs cover pixels
    // (least squares against the coverage, so anti-aliased edges count at their share) and the
    // ground read around it. shown is false when no pixel of the glyphs is in the picture.
    bool shown = false;
    juce::Colour shownColour, shownBackground;
    bool underImage = false; // another image (a window's picture) was drawn over it later
    bool underText = false; // a later text of the same surface, on a ground of its own, lies over its glyphs
    bool groundOpaque = true; // what lay under its glyphs as drawn was opaque (not a see-through buffer)
    bool paintedOver = false; // something opaque painted later covers its glyphs whole (where the picture shows them at 1.1:1 or less)
    int order = 0; // when it began, among every run and shape of the shot
    int surface = 0; // what it was painted on: 0 the picture, else one image (a cache, a snapshot)
    struct Landing
    {
        int surface = 0, order = 0;
    };
    // Where the image it was painted into was drawn, in turn: on which surface, and when (the
    // surface's own shapes painted after that lie over it as its own do after order).
    std::vector<Landing> landings;
};

/** A filled or stroked path, a rectangle, a line or an image, as painted. */
struct DrawnShape
{
    juce::Path path; // in the user coordinates toPicture maps (empty for an image)
    juce::Image image; // for an image: its alpha is the shape
    juce::AffineTransform toPicture;
    juce::Rectangle<float> bounds; // where it lies in the picture, within the clip
    juce::Rectangle<int> clip; // the clip's bounds when it was painted
    juce::Colour colour; // the fill as painted, with its alpha
    bool colourKnown = false; // false for an image or an image fill
    int order = 0, surface = 0; // as a run's
    DrawnOn drawnOn = DrawnOn::picture;
    bool underImage = false; // another image (a window's picture) was drawn over it later
    // Found once the shot is drawn: the key (a button, a combo box) it is painted inside as an
    // icon (a shape well inside the key, not its face or rim), and whether that key is enabled.
    juce::String key;
    int keyIndex = -1; // one number per key of the shot; -1 for no key
    bool disabled = false;
};

/** The icon a key paints inside itself (a glyph, a transport symbol, an arrow, a lamp), as the
    finished picture shows it: of its parts of one colour each, the one that stands out most. */
struct DrawnIcon
{
    juce::String key; // the key's title, text or name
    juce::Rectangle<float> bounds;
    juce::Colour colour; // as painted (opaque), where known
    bool colourKnown = false;
    bool disabled = false;
    bool shown = false; // false when none of its pixels is in the picture
    juce::Colour shownColour, shownBackground;
};

/** What a recording saw beside the runs. */
struct RecordingStats
{
    int textCalls = 0; // drawText and drawFittedText calls with a visible character, painted in software
    bool withShapes = false; // set before recordShot: hand back the shapes painted too, and find the icons
    std::vector<DrawnShape> shapes; // every shape painted onto the picture, or into an image drawn there
    std::vector<DrawnIcon> icons; // the icons of the shot's keys, read on the finished picture
};

/** Draws a shot at its default size (growing to fit) at that scale, in the look and language
    set now, and returns every run it drew. A run is marked disabled when the deepest visible
    component under the middle of its glyphs is disabled itself or lies inside one. */
std::vector<DrawnRun> recordShot (const uishot::Shot& shot, float scale, RecordingStats* stats = nullptr);

/** How contrast is judged. */
enum class Judging
{
    asShown, // on the finished picture: veils, opacities and what is painted over count
    asDrawn // the colour against what lay under it as drawn (not veils, opacities or see-through buffers)
};

/** The contrast a run is judged by, or none (an image fill; as drawn, a text in a layer).
    As shown: a text drawn straight onto the picture by the lower of its contrast as drawn and
    as the finished picture shows it; a text drawn into a layer (a component at reduced opacity)
    or an image (a cache, a snapshot) by the finished picture; a text painted over by something
    opaque that covers it whole, by another window's picture or by a later text whose box
    holds it (a value bubble over a chooser's name) as drawn. A text the finished picture shows
    at 1.1:1 or less with nothing opaque over it (a veil heavy enough to hide it) is judged as
    shown: it cannot be read. As drawn: a text by
    its colour against what lay under it as it was drawn, on the picture or in an image where its
    ground there was opaque; a text in a layer or on a see-through image's ground not at all. */
std::optional<double> judgedContrastOf (const DrawnRun& run, Judging judging = Judging::asShown);

/** The contrast a run needs: 3:1 for large text (24 px high and more in the picture, or bold
    from 18.66 px), 4.5:1 for any other, bold or not. */
double neededContrastOf (const DrawnRun& run);

/** True when a run judged below needed would pass by its colours (its colour as painted against
    its ground as drawn and as the finished picture shows it) and fails only by the ink the
    picture shows: thin anti-aliased strokes that never reach their colour, not a colour rule. */
bool belowOnlyByItsStrokes (const DrawnRun& run, double needed);

/** True when the run is a text painted invisible (an alpha under 0.05) with no copy of it that
    can be seen within two pixels, before or after it (a faint glow or shadow of a text that is
    there is not a text of its own), and not an alert's copy for screen readers: a text the
    program asked to draw and nobody sees. */
bool isDrawnInvisible (const std::vector<DrawnRun>& runs, size_t index);

/** What is wrong with the fit of one call's runs, of the calls that drew one text in one box,
    or of one run drawn outside a call:
    "wider" (past the box it was given), "squeezed" (narrowed below 0.8 of its width),
    "shortened" (characters lost and "..." put in their place, by the framework or by the look
    before the text was drawn; a shorter form the look chose without "...", as its table's short
    form, reads as the text), "cut" (characters lost without "...", or cut off by the clip its
    own component or paint asked for), or null. A text whole in its component but only partly
    in view is neither. */
const char* fitFindingOf (const std::vector<const DrawnRun*>& runs);

/** The deepest visible component whose bounds hold the point (in component's coordinates),
    whether or not it takes mouse clicks: a key's caption drawn by a child that lets clicks
    through still belongs to that child. */
const juce::Component& deepestAt (const juce::Component& component, juce::Point<float> point);

/** The mean colour (0..1 a channel) of the pixels of shown where mask (of the same size) is fully
    clear: the ground around what the mask covers. False, ground untouched, when no pixel is. */
bool meanGroundOutside (const juce::Image::BitmapData& shown, const juce::Image::BitmapData& mask, double (&ground)[3]);

/** Marks each shape painted well inside a key of root (a button or a combo box: inside its
    bounds, narrower and lower than four fifths of it, so not its face or rim) with that key.
    toPicture maps root's coordinates to the picture's pixels. */
void findKeysOf (std::vector<DrawnShape>& shapes, const juce::Component& root, const juce::AffineTransform& toPicture);

/** The icons of the keys marked, one per key, read on the finished picture: each key's shapes
    of one colour together, the ink by least squares over the pixels they cover and the ground
    around them, and of those the part that stands out most. Shapes another window's picture
    covers are left out. */
std::vector<DrawnIcon> iconsOf (const std::vector<DrawnShape>& shapes, juce::Image& picture);

/** A text whose glyphs another text or a line crosses in the finished picture. */
struct Crossing
{
    size_t run = 0; // the index of the text crossed
    std::optional<size_t> byRun; // the text over it, or none for a line
    bool coveredInPart = false; // not a line: something opaque painted after it hides some of its glyphs
};

/** Each text crossed by the glyphs of another text (not its own shadow or another line of its
    own call), and each text crossed by a line (a thin shape: a line, a curve, a stroked outline;
    or a bar of any thickness with the text's glyphs on both sides of it) painted after the last
    ground that covers the whole text, on the same picture or image or on one its image was
    later drawn onto, after it landed there (a marker the window draws over a strip's cached
    picture): a label standing on a plate of its own is not crossed by the curve under the plate.
    A text part of whose glyphs something opaque painted after it hides (a patch over half a
    caption) is reported too, as covered in part. A shape that meets the glyphs at no more than a
    speck, a ground that ends inside the text's box under it, and texts out of view (covered by
    another window's picture or painted over whole) are not crossings. */
std::vector<Crossing> crossingsOf (const std::vector<DrawnRun>& runs, const std::vector<DrawnShape>& shapes);

/** Marks each run that the finished picture shows at 1.1:1 or less and that something opaque
    painted after it covers whole (DrawnRun::paintedOver). */
void markPaintedOver (std::vector<DrawnRun>& runs, const std::vector<DrawnShape>& shapes);

/** The contrast an icon shows on the finished picture, or none where none of it is shown or
    another window's picture covers it. */
std::optional<double> judgedContrastOf (const DrawnIcon& icon);

/** The contrast ratio of two opaque colours (1 to 21). */
double contrastRatio (juce::Colour a, juce::Colour b);

/** Text with line feeds and tabs written as \n and \t, so a finding stays on one line. */
std::string oneLine (const juce::String& text);

/** Lines "shot<TAB>text<TAB>reason" of a list of findings kept on purpose, or
    "shot<TAB>text<TAB>where<TAB>reason" for one kept only where named: "where" lists, comma
    separated, the places the entry holds in (a theme's name; a language, a zoom, or both as
    "id 125"). Places of one kind are alternatives, the themes and the languages and zooms
    both hold: "Light, Arctic, id" holds in Light or Arctic, in Indonesian. '#' starts a comment. Each line needs every field (a reason is not optional). A
    shot ending in * names every shot starting so. */
using Translator = std::function<juce::String (const juce::String&)>;

struct ExceptionList
{
    /** Reads the list; a line without a reason is reported on stderr and makes ok false. */
    explicit ExceptionList (const juce::File& file);
    /** True (and the entry counted as used) when an entry names that shot and text and holds
        in one of the places (an entry without "where" holds everywhere). Given a translator
        (tr, for a drawing in another language), an entry's text also names its translation. */
    bool covers (const juce::String& shot, const juce::String& text, const juce::StringArray& places = {}, const Translator& translated = {}) const;
    /** Writes "file:line: matches nothing<TAB>entry" for each entry that names a drawn shot and
        holds in a drawn place but that no finding used, and returns how many: an entry that
        hides nothing is stale, and says something untrue of the windows. */
    int reportUnused (std::ostream& out, const std::vector<juce::String>& drawnShots, const juce::StringArray& drawnPlaces = {}) const;
    /** As reportUnused, for a run of several drawings each in its own places (a theme, a
        language and a zoom): an entry is stale when it holds in one of them. */
    int reportUnusedOver (std::ostream& out, const std::vector<juce::String>& drawnShots, const std::vector<juce::StringArray>& drawings) const;
    bool ok = true;

private:
    struct Entry
    {
        juce::String shot, text;
        juce::StringArray places; // empty: everywhere
        juce::String line;
        int lineNumber = 0;
        mutable bool used = false;
    };
    static bool holdsIn (const Entry& entry, const juce::StringArray& places);
    juce::String fileName;
    std::vector<Entry> entries;
};

/** Sets up the process as uishot does (X, the framework, the effect editors, the look) and
    runs body; returns body's result. The look and language may be changed inside. */
int runWithShots (const std::function<int (ZantuMixLookAndFeel&)>& body);
} // namespace textcheck
