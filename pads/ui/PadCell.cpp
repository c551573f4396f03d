/*
 * Shows one pad of the kit and turns mouse, file drop, knob and accessibility input into changes
 * to that pad or calls to the owner. The pad's own data is read afresh from the shared kit at each
 * paint, while selection, level and hover are flags of the cell. A mouse press selects and then
 * triggers at once; it becomes a drag only past a threshold, and from then on the owner gets
 * screen positions until the release. Selecting, moving and loading are left to the owner's
 * callbacks, each of which may be unset.
 */
#include "pads/ui/PadCell.h"

#include "pads/PadKitJson.h"
#include "pads/PadPalette.h"
#include "pads/PadSampleLoading.h"
#include "pads/ui/PadFace.h"
#include "ui/controls/FaderMidi.h"
#include "ui/controls/HelpText.h"
#include "ui/controls/Mods.h"
#include "ui/look/Cursors.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace
{
// A level at or below this draws no bar.
constexpr float levelFloor = 0.002f;
// An empty pad's fill, dark in every theme.
constexpr juce::uint32 emptyPadFill = 0xff212126;
constexpr int knobSize = 22, knobInset = 30;

// The name of a loaded pad: white over a dark shadow a pixel lower, in up to two lines.
constexpr float nameMinScale = 0.9f;
constexpr int nameLines = 2;
constexpr juce::uint32 lightPadText = 0xffededed, darkPadText = 0xff1a1a1c;

bool isAudioFile (const juce::File& f)
{
    // A link with a sound file's name whose target is gone is taken too: the drop says why it
    // cannot be read, as it does for a file of that name that holds no audio.
    const bool there = f.existsAsFile() || (f.isSymbolicLink() && ! f.exists());
    // Only the extension is matched and nothing is decoded, which keeps the test cheap while a
    // drag hovers; a file accepted here can still be refused when it is loaded.
    return there && PadLoading::formats().findFormatForFileExtension (f.getFileExtension()) != nullptr;
}

juce::String keyText (int key)
{
    return juce::KeyPress (key).getTextDescription();
}
} // namespace

juce::Array<juce::File> collectAudioFiles (const juce::StringArray& paths)
{
    juce::Array<juce::File> files;
    // The absolute-path test comes before a juce::File is built, because that class expects a full
    // path. The order of the drop is kept.
    for (const auto& path : paths)
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && isAudioFile (juce::File (path)))
            files.add (juce::File (path));
    return files;
}

juce::Array<juce::File> collectFolders (const juce::StringArray& paths)
{
    juce::Array<juce::File> folders;
    for (const auto& path : paths)
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
            folders.add (juce::File (path));
    return folders;
}

bool holdsPadFiles (const juce::StringArray& paths)
{
    return ! collectAudioFiles (paths).isEmpty() || ! collectFolders (paths).isEmpty();
}

juce::String padNoteName (int note)
{
    // Sharps are used and middle C counts as octave 3, so note 60 reads C3.
    return juce::MidiMessage::getMidiNoteName (note, true, true, 3);
}

PadCell::PadCell (SamplePads& p, int i) : pads (p), index (i), gainKnob (-96.0f, 6.0f, 0.0f)
{
    gainKnob.setTitle (tr ("Pad ") + padLabel (index) + tr (" volume"));
    gainKnob.setTooltip (helpText ("h.pad.gain"));
    addAndMakeVisible (gainKnob);

    gainKnob.onValueChange = [this] (float v)
    {
        // While syncingGain is set, a value change only repaints; the pad is not written and the
        // kit's change callback does not run.
        if (! syncingGain)
        {
            auto& pad = pads.pads[(size_t) index];
            pad.gain = v;
            // The pad keeps the gain twice, in decibels and as a linear factor, so both have to be
            // updated together.
            pad.gainLinear.exchange (PadKitJson::gainFromDb (v));
            if (pads.onChange)
                pads.onChange();
        }
        repaint();
    };
    gainKnob.onUserDelta = [this] (float d)
    {
        if (onGainDelta)
            onGainDelta (index, d);
    };
    gainKnob.onResetToDefault = [this]
    {
        if (onGainReset)
            onGainReset (index);
    };
    // The control's name ends in the zero-based index, so pad A1 is "pads/gain0".
    gainKnob.onPopupMenu = [this]
    { FaderMidi::showMenuAtMouse ("pads/gain" + juce::String (index)); };
    updateDescription();
}

// Clears the flag that alive points to, so code holding that flag can tell that the cell is gone.
PadCell::~PadCell()
{
    *alive = false;
}

// The accessibility counterpart of a plain click: it selects with no modifier keys and then
// triggers the pad if it holds a sample.
void PadCell::press()
{
    if (onSelect)
        onSelect (index, juce::ModifierKeys());
    auto& pad = pads.pads[(size_t) index];
    if (pad.sample.load() != nullptr)
        pad.trigger.exchange (1.0f);
}

void PadCell::mouseDown (const juce::MouseEvent& e)
{
    // A press above the cell's top edge is remembered, so that the drag following it is ignored as
    // well as the press itself.
    downOutside = e.position.y < 0.0f;
    if (downOutside)
        return;
    // Selection comes before the popup test, so the owner has already been told of this pad when
    // the menu opens.
    if (onSelect)
        onSelect (index, e.mods);
    if (Mods::popupClick (e))
    {
        showMenu();
        return;
    }
    dragging = false;
    auto& pad = pads.pads[(size_t) index];
    // The sample is triggered on the press, without waiting to see whether a drag follows; an
    // empty pad gets no trigger.
    if (pad.sample.load() != nullptr)
        pad.trigger.exchange (1.0f);
}

void PadCell::mouseDrag (const juce::MouseEvent& e)
{
    if (Mods::popupClick (e) || downOutside)
        return;
    // The threshold counts only until it is first reached. After that, moving back near the
    // starting point does not end the drag.
    if (! dragging)
    {
        if (juce::roundToInt (e.mouseDownPosition.getDistanceFrom (e.position)) < dragThresholdPx)
            return;
        dragging = true;
        setMouseCursor (ZantuLook::draggingHandCursor());
    }
    // Screen coordinates let the owner find a target outside this cell.
    if (onDragMove)
        onDragMove (index, localPointToGlobal (e.position).roundToInt());
}

void PadCell::mouseUp (const juce::MouseEvent& e)
{
    // A plain click stops here, so onDragEnd runs only after a drag that passed the threshold.
    if (! dragging)
        return;
    dragging = false;
    setMouseCursor (juce::MouseCursor::ParentCursor);
    if (onDragEnd)
        onDragEnd (index, localPointToGlobal (e.position).roundToInt());
}

void PadCell::paint (juce::Graphics& g)
{
    updateDescription();
    const auto& pad = pads.pads[(size_t) index];
    // Read once, so the whole paint agrees on whether the pad is loaded even if its sample changes
    // meanwhile.
    const bool hasSample = pad.sample.load() != nullptr;
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto colour = juce::Colour (padPalette()[(size_t) padColourIndex (index, pad.colour)].argb);
    const auto accent = juce::Colour (accentBlue);
    const auto dim = juce::Colour (textDim);

    // Marks a selected pad. The primary one gets an opaque, thicker line, the others one at about
    // 65 % opacity (0xa6 of 0xff).
    const auto outline = [&] (float corner)
    {
        g.setColour (accent.withAlpha ((juce::uint8) (primary ? 0xff : 0xa6)));
        g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), corner, primary ? 1.8f : 1.4f);
    };

    juce::Colour textColour;
    juce::Font numberFont (13.0f);
    // The number is the place within the bank, so pad 17 shows 2.
    const auto number = juce::String (index % 16 + 1);
    // The key of a loaded pad is near-white or near-black, whichever reads better on both the
    // glossed top and the shaded middle of the pad's colour; an empty pad's texts lie on its
    // fixed dark fill.
    const PadFace face (colour, sounding, w, h);
    const auto padBody = face.body;
    const auto padLight = padBody.interpolatedWith (juce::Colours::white, 0.28f), padDark = padBody.interpolatedWith (juce::Colours::black, 0.15f);
    // An empty pad adjusts the light colour until it reads on the dark fill. A loaded pad rates
    // each candidate by its poorer contrast against the two tones, so a colour that vanishes on
    // one of them cannot win on the strength of the other; a tie goes to the light one. minRatio
    // matters only for the empty pad.
    const auto onPad = [&] (juce::Colour light, double minRatio)
    {
        if (! hasSample)
            return readableOn (light, juce::Colour (emptyPadFill), minRatio);
        const juce::Colour dark (darkPadText);
        const auto worst = [&] (juce::Colour c)
        { return std::min (colourContrast (c, padLight), colourContrast (c, padDark)); };
        return worst (light) >= worst (dark) ? light : dark;
    };
    const auto readableDim = onPad (dim, bodyTextContrast);
    if (! hasSample)
    {
        g.setColour (juce::Colour (emptyPadFill));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 7.0f);
        if (! selected)
        {
            juce::Path border, dashed;
            border.addRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), 7.0f);
            const float dashes[] = { 4.0f, 4.0f };
            // The dashes come back as a shape rather than a line, which is why they are filled and
            // not stroked.
            juce::PathStrokeType (1.0f).createDashedStroke (dashed, border, dashes, 2);
            g.setColour (juce::Colour (0xff3d3d46));
            g.fillPath (dashed);
        }
        else
            outline (7.0f);
        textColour = readableDim;
    }
    else
    {
        const auto& bodyRect = face.rect;
        // Layers go from back to front: dark base, shadow, face gradient, gloss, top highlight and
        // bottom shade. The selection outline follows them, so none of them covers it.
        g.setColour (juce::Colour (0xff0b0b0c));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);
        if (! sounding)
        {
            g.setColour (juce::Colour (0x73000000));
            g.fillRoundedRectangle (bodyRect.translated (0.0f, 2.0f), 9.0f);
        }
        g.setGradientFill (juce::ColourGradient (face.top, 0.0f, bodyRect.getY(), face.bottom, 0.0f, bodyRect.getBottom(), false));
        g.fillRoundedRectangle (bodyRect, 9.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (face.glossAlpha), face.glossCentre(),
                                                 juce::Colours::white.withAlpha (0.0f), face.glossEdge(), true));
        g.fillRoundedRectangle (bodyRect, 9.0f);
        g.setColour (juce::Colour (0x47ffffffu));
        g.drawLine (10.5f, bodyRect.getY() + 1.0f, bodyRect.getWidth() - 7.5f, bodyRect.getY() + 1.0f, 1.0f);
        // A gradient keeps its end colours beyond its end points, so although the whole body is
        // filled, only the lowest shadeHeight pixels darken.
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.0f), 0.0f, bodyRect.getBottom() - PadFace::shadeHeight,
                                                 juce::Colours::black.withAlpha (face.shadeAlpha), 0.0f, bodyRect.getBottom(), false));
        g.fillRoundedRectangle (bodyRect, 9.0f);
        if (selected)
            outline (10.0f);
        // The number reads at the small-text contrast: near-white or near-black, over a plate of
        // the pad's hue where the gloss leaves neither reading (a mid blue, a lit red).
        numberFont = juce::Font (13.0f, juce::Font::bold);
        // This has to start at the same point (14, 7) as the drawText call below, or the contrast
        // and the plate would be worked out for the wrong spot.
        const juce::Rectangle<float> numberLine (14.0f, 7.0f, numberFont.getStringWidthFloat (number), numberFont.getHeight());
        const juce::Colour candidates[] { juce::Colour (lightPadText), juce::Colour (darkPadText) };
        const auto numberPaint = padTextPaint (face, { &numberLine, 1 }, candidates);
        if (numberPaint.plate.has_value())
        {
            g.setColour (*numberPaint.plate);
            g.fillRoundedRectangle (padTextPlateArea ({ &numberLine, 1 }), 4.0f);
        }
        textColour = numberPaint.text;
    }

    g.setColour (textColour);
    g.setFont (numberFont);
    g.drawText (number, juce::Rectangle<float> (14.0f, 7.0f, std::max (w - 28.0f, 0.0f), std::max (h - 14.0f, 0.0f)),
                juce::Justification::topLeft, true);

    // A key of 0 means that none is assigned, and no badge is drawn.
    if (pad.key != 0)
    {
        const auto text = keyText (pad.key);
        const juce::Font keyFont (12.0f);
        // Short texts share a minimum width: a key 7 pixels wide counts as 12, giving a badge of
        // 22, which in a cell 100 wide starts at x = 69.
        const float kw = std::max (12.0f, std::ceil (keyFont.getStringWidthFloat (text)));
        const float badgeWidth = kw + 10.0f, x = w - 9.0f - badgeWidth;
        g.setColour (juce::Colour (hasSample ? 0x73ffffffu : 0xff4a4a54u));
        g.drawRoundedRectangle (x + 0.5f, 8.5f, badgeWidth - 1.0f, 18.0f, 4.0f, 1.0f);
        g.setColour (hasSample ? onPad (juce::Colour (0xffe0e0e0), bodyTextContrast) : readableDim);
        g.setFont (keyFont);
        g.drawText (text, juce::roundToInt (x), 8, juce::roundToInt (badgeWidth), 19, juce::Justification::centred);
    }

    if (hasSample)
    {
        const juce::Font nameFont (nameFontHeight, juce::Font::bold);
        // The name starts 14 pixels in and ends 40 before the right edge, which leaves 10 pixels
        // free before the knob.
        const int boxWidth = std::max (getWidth() - 54, 0);
        // The name stays white on every pad; where the lower face is too light for it (yellow,
        // a lit teal), a plate of the pad's own hue, deepened the least step, lies under it.
        juce::GlyphArrangement layout;
        // One layout serves the contrast test, the plate, the shadow and the text, so all of them
        // share the same line breaks and scaling.
        layout.addFittedText (nameFont, pad.name, 14.0f, h - 48.0f, (float) boxWidth, 38.0f, juce::Justification::bottomLeft, nameLines, nameMinScale);
        const auto lines = padTextLines (layout);
        const juce::Colour nameColour[] { juce::Colours::white };
        if (const auto plate = padTextPaint (face, lines, nameColour).plate)
        {
            g.setColour (*plate);
            g.fillRoundedRectangle (padTextPlateArea (lines), 4.0f);
        }
        g.setColour (juce::Colour (0x8c000000u));
        layout.draw (g, juce::AffineTransform::translation (0.0f, 1.0f));
        g.setColour (juce::Colours::white);
        layout.draw (g);
    }
    else
    {
        g.setColour (readableDim);
        g.setFont (13.0f);
        g.drawText (tr ("Drop sample"), 0, 0, getWidth(), getHeight(), juce::Justification::centred);
    }

    if (level > levelFloor)
    {
        // A level above 1 fills the bar without overrunning it. In a cell 120 wide the full bar is
        // 100 pixels, so a level of 0.5 draws 50.
        const float l = std::clamp (level, 0.0f, 1.0f);
        g.setColour (hasSample ? juce::Colour (0xd9ffffffu) : padLightened (colour, 5.0f / 7.0f));
        g.fillRect (10.0f, h - 5.0f, l * std::max (w - 20.0f, 0.0f), 2.0f);
    }
}

// Drawn after the child components, so the drop outline and the hover tint also lie over the gain
// knob.
void PadCell::paintOverChildren (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    if (dropTarget)
    {
        g.setColour (juce::Colour (accentBlue));
        g.drawRoundedRectangle (1.0f, 1.0f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f), 6.0f, 3.0f);
    }
    if (fileHover)
    {
        g.setColour (juce::Colour (accentBlue).withAlpha ((juce::uint8) 0x59));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);
    }
}

void PadCell::resized()
{
    // The inset is measured from the knob's left and top edges: 30 less the size of 22 leaves 8
    // pixels at the right and the bottom.
    gainKnob.setBounds (getWidth() - knobInset, getHeight() - knobInset, knobSize, knobSize);
}

std::unique_ptr<juce::AccessibilityHandler> PadCell::createAccessibilityHandler()
{
    juce::AccessibilityActions actions;
    // Without these actions a screen reader could neither play the pad nor open its menu, since
    // both otherwise depend on mouse events.
    actions.addAction (juce::AccessibilityActionType::press, [this]
                       { press(); });
    actions.addAction (juce::AccessibilityActionType::showMenu, [this]
                       { showMenu(); });
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::button, std::move (actions));
}

// Builds the texts a screen reader speaks, such as "Pad A1, empty" with "MIDI note 60 C3, CC 0".
// Unset values differ by field: a negative note or CC, but 0 for the key and the choke group, so
// CC 0 is still announced.
void PadCell::updateDescription()
{
    const auto& pad = pads.pads[(size_t) index];
    const bool hasSample = pad.sample.load() != nullptr;
    const auto title = tr ("Pad ") + padLabel (index) + (hasSample ? ", " + pad.name : tr (", empty"));

    const int note = pad.note.load(), cc = pad.cc.load(), choke = pad.choke.load();
    juce::String description = note < 0 ? tr ("No MIDI note") : tr ("MIDI note ") + juce::String (note) + " " + padNoteName (note);
    if (cc >= 0)
        description << ", CC " << cc;
    if (pad.key != 0)
        description << ", key " << keyText (pad.key);
    if (choke > 0)
        description << tr (", choke group ") << choke;
    if (selected)
        description << tr (", selected");

    // Each paint comes through here, so the component is told only of texts that have changed.
    if (title != getTitle())
        setTitle (title);
    if (description != getDescription())
        setDescription (description);
}

juce::String PadCell::getTooltip()
{
    return helpText ("h.pad.cell");
}

bool PadCell::isInterestedInFileDrag (const juce::StringArray& paths)
{
    return holdsPadFiles (paths);
}

void PadCell::filesDropped (const juce::StringArray& paths, int, int)
{
    const auto folders = collectFolders (paths);
    // Folders take precedence: in a drop that mixes both, only the folders are passed on and the
    // loose files are ignored.
    if (! folders.isEmpty())
    {
        if (onImportFolders)
            onImportFolders (index, folders);
    }
    else if (onFilesDropped)
        onFilesDropped (index, collectAudioFiles (paths));
    // The hover tint is cleared here too, so it does not depend on fileDragExit being called after
    // a drop.
    fileHover = false;
    repaint();
}

void PadCell::fileDragEnter (const juce::StringArray&, int, int)
{
    fileHover = true;
    repaint();
}

void PadCell::fileDragExit (const juce::StringArray&)
{
    fileHover = false;
    repaint();
}
