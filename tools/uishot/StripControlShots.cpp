// Shots of the strip's controls on their own: the fader with its readout and
// nudge buttons (and as a knob), the pan control in both views and modes, the
// filter knobs with an open entry and the sidechain chips, the slot boxes in
// their states, the glass popup in its three styles, a strip with its
// name editor open, and a strip with its Pan section lifted over the Output.

#include "platform/JuceCompat.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/controls/GlassPopup.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"

namespace
{
using uishot::Placement;

/** Controls on the section background with small captions. */
class Board : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (sectionBg));
        g.setColour (juce::Colour (textDim));
        g.setFont (juce::Font (juce::FontOptions (10.0f)));
        for (const auto& [text, area] : captions)
            g.drawText (text, area, juce::Justification::centred, true);
    }

    void caption (const juce::String& text, juce::Rectangle<int> area) { captions.emplace_back (text, area); }

private:
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions;
};

class FaderBoard : public Board
{
public:
    FaderBoard()
    {
        for (auto* f : { &fader, &knob })
        {
            f->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            f->setValue (-4.5, juce::dontSendNotification);
            addAndMakeVisible (*f);
        }
        fader.setSliderStyle (juce::Slider::LinearVertical);
        knob.knobMode = true;
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setValue (-12.0, juce::dontSendNotification);
        for (auto* c : std::initializer_list<juce::Component*> { &box, &knobBox, &down, &up, &learning })
            addAndMakeVisible (*c);
        box.refresh();
        knobBox.refresh();
        learning.learnWaiting = true;
        learning.refresh();

        fader.setBounds (20, 20, 40, 246);
        box.setBounds (14, 272, 52, 18);
        down.setBounds (14, 296, 24, 20);
        up.setBounds (42, 296, 24, 20);
        knob.setBounds (100, 40, 64, 64);
        knobBox.setBounds (106, 110, 52, 18);
        learning.setBounds (106, 150, 52, 18);
        caption ("fader", { 0, 320, 80, 14 });
        caption ("knob", { 90, 130, 84, 14 });
        caption ("learning", { 90, 170, 84, 14 });
    }

private:
    FaderSection::FaderSlider fader, knob;
    FaderSection::FaderValueBox box { fader }, knobBox { knob }, learning { knob };
    FaderSection::GlyphButton down { juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) }, up { "+" };
};

/** The pan control drawn in both views: "Pan as Slider" is program-wide, so each control is drawn
    with the view it stands for. */
class PanBoard : public Board
{
public:
    PanBoard()
    {
        for (size_t i = 0; i < knobs.size(); ++i)
        {
            auto& k = knobs[i];
            const bool slider = i >= 2, stereo = i % 2 == 1;
            k.widthMode = stereo;
            k.pan = stereo ? 20.0f : -30.0f;
            k.width = stereo ? 40.0f : 100.0f;
            if (slider)
                k.setBounds (20 + (int) (i - 2) * 110, 110, 96, 34);
            else
            {
                k.setBounds (20 + (int) i * 110, 10, 96, 76);
                k.knobAreaHeight = 56;
                k.knobTop = 2;
            }
            caption ((slider ? "slider, " : "knob, ") + juce::String (stereo ? "Stereo Pan" : "Balance"),
                     { k.getX() - 5, k.getBottom() + 1, 106, 12 });
        }
    }

    void paint (juce::Graphics& g) override
    {
        Board::paint (g);
        const auto before = panSlider2;
        for (size_t i = 0; i < knobs.size(); ++i)
        {
            panSlider2 = i >= 2;
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (knobs[i].getPosition());
            knobs[i].paintEntireComponent (g, false);
        }
        panSlider2 = before;
    }

private:
    std::array<PanKnob, 4> knobs;
};

class FilterBoard : public Board
{
public:
    FilterBoard()
    {
        for (auto* k : { &hpf, &lpf })
        {
            k->setRange (20.0, 20000.0, 0.0);
            k->setSkewFactor (std::log (0.5) / std::log ((1000.0 - 20.0) / (20000.0 - 20.0)));
            k->setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
            addAndMakeVisible (*k);
        }
        hpf.setValue (120.0, juce::dontSendNotification);
        lpf.setValue (12500.0, juce::dontSendNotification);
        lpf.getProperties().set ("arcFromEnd", true);
        hpf.setBounds (30, 20, 40, 40);
        lpf.setBounds (110, 20, 40, 40);
        lit.isActive = []
        { return true; };
        dim.isActive = []
        { return false; };
        addAndMakeVisible (lit);
        addAndMakeVisible (dim);
        lit.setBounds (36, 70, 28, 14);
        dim.setBounds (116, 70, 28, 14);
        caption ("HPF, entry open, SC lit", { 0, 88, 100, 12 });
        caption ("LPF, SC dim", { 90, 88, 80, 12 });
        lpf.beginEdit();
    }

private:
    FilterKnob hpf, lpf;
    ChannelStrip::ScChip lit, dim;
};

/** The slot boxes of a strip in each of their states. */
class SlotBoard : public Board
{
public:
    SlotBoard()
    {
        const juce::String texts[] = { tr ("- Empty -"), "Compressor", "Reverb", "Aux 1", "EQ", "Tape Echo" };
        const char* captions[] = { "empty", "filled", "bypassed", "muted send", "selected", "loading" };
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            auto& b = boxes[i];
            b.addItem (texts[i], i == 0 ? 1 : 2 + (int) i);
            b.setSelectedItemIndex (0, juce::dontSendNotification);
            b.setBounds (10, 10 + (int) i * 34, 92, 20);
            addAndMakeVisible (b);
            caption (captions[i], { 104, 10 + (int) i * 34, 70, 20 });
        }
        boxes[2].getProperties().set ("slotOff", 1);
        boxes[3].getProperties().set ("slotOff", 2);
        boxes[4].getProperties().set ("slotSel", true);
        boxes[1].getProperties().set ("fxOpen", true);
        // A plug-in that is loading shows its name faded, as the strip draws it until it arrives.
        boxes[5].setAlpha (0.55f);
        boxes[5].setTooltip (tr ("Loading plug-in"));
    }

private:
    std::array<ChannelStrip::InsertSlotBox, 6> boxes;
};

/** Glass popups in the three menu styles: plain (no blur hook, as on this system), and modes 1 and
    2 with a stand-in hook; the style is program-wide, so each popup is drawn with its own. */
class GlassBoard : public Board
{
public:
    GlassBoard()
    {
        for (auto& p : popups)
        {
            auto content = std::make_unique<juce::Label> ("", "Glass popup");
            content->setJustificationType (juce::Justification::centred);
            content->setColour (juce::Label::textColourId, juce::Colour (textNormal));
            content->setSize (110, 48);
            p = GlassPopup::makeUnlaunched (std::move (content));
        }
    }

    void paint (juce::Graphics& g) override
    {
        // A striped backdrop stands for what a blur would show through the glass.
        g.fillAll (juce::Colour (sectionBg));
        for (int x = 0; x < getWidth(); x += 16)
        {
            g.setColour (juce::Colour (x % 32 == 0 ? accentBlue : monoOrange).withAlpha (0.6f));
            g.fillRect (x, 0, 8, getHeight());
        }
        const auto hookBefore = menuBackdropHook;
        const auto styleBefore = menuStyle;
        for (size_t i = 0; i < popups.size(); ++i)
        {
            menuBackdropHook = i == 0 ? nullptr : std::function<void (juce::Component&, int, bool)> ([] (juce::Component&, int, bool) {});
            menuStyle = (int) i;
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin ({ 10 + (int) i * 134, 14 });
            popups[i]->paintEntireComponent (g, false);
            // Each caption on a plate of the section colour, so it reads over the stripes.
            const juce::Rectangle<int> captionArea (0, 64, popups[i]->getWidth(), 14);
            g.setColour (juce::Colour (sectionBg));
            g.fillRect (captionArea);
            g.setColour (readableOn (juce::Colour (textNormal), juce::Colour (sectionBg)));
            g.setFont (juce::Font (juce::FontOptions (10.0f)));
            g.drawText ("mode " + juce::String ((int) i), captionArea, juce::Justification::centred);
        }
        menuBackdropHook = hookBefore;
        menuStyle = styleBefore;
    }

private:
    std::array<std::unique_ptr<GlassPopup>, 3> popups;
};

std::unique_ptr<juce::Component> nameEditorStrip()
{
    stripWidth = 100;
    auto strip = std::make_unique<ChannelStrip> (ChannelStrip::Audio, 1);
    strip->setChannelName ("Lead Vocal");
    strip->setSize (100, 800);
    StripInternals::of (*strip).editors.showNameEditor();
    return strip;
}

/** The Pan section held until it lifted, then dragged up over the Output section. */
std::unique_ptr<juce::Component> liftedSectionStrip()
{
    stripWidth = 100;
    auto strip = std::make_unique<ChannelStrip> (ChannelStrip::Audio, 1);
    strip->setChannelName ("Lead Vocal");
    strip->setSize (100, 800);
    StripInternals::of (*strip).presses.pressedSection = 7;
    StripInternals::of (*strip).presses.liftSection (StripInternals::of (*strip).bands.panArea.getCentreY());
    StripInternals::of (*strip).presses.liftMouseY = StripInternals::of (*strip).bands.outputArea.getY() + 4;
    StripInternals::of (*strip).presses.dropBeforeSection = 6;
    return strip;
}

const uishot::Registration fader ({ "strip-fader", { 200, 340 }, Placement::fill, []
                                    { return std::make_unique<FaderBoard>(); } });
const uishot::Registration pan ({ "strip-pan", { 250, 170 }, Placement::fill, []
                                  { return std::make_unique<PanBoard>(); } });
const uishot::Registration filters ({ "strip-filter-knobs", { 180, 110 }, Placement::fill, []
                                      { return std::make_unique<FilterBoard>(); } });
const uishot::Registration slots ({ "strip-slot-boxes", { 180, 210 }, Placement::fill, []
                                    { return std::make_unique<SlotBoard>(); } });
const uishot::Registration glass ({ "glass-popup-modes", { 420, 100 }, Placement::fill, []
                                    { return std::make_unique<GlassBoard>(); } });
const uishot::Registration nameEditor ({ "strip-name-editor", { 100, 800 }, Placement::fill, nameEditorStrip });
const uishot::Registration lifted ({ "strip-section-lifted", { 100, 800 }, Placement::fill, liftedSectionStrip });
} // namespace
