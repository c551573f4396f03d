#pragma once

// The four-band harmonic saturator's editor: a fixed 960 x 700 panel drawn
// like an engraved hardware unit. BandScreen across the top shows the four
// bands on a log axis with three draggable crossover handles (each with an
// accessible proxy); each band column has a StyleScreen (the style's curve at
// the band's Drive, also the style selector), previous / name / next style
// buttons, Drive, Tone and Level knobs and Mute and Solo; Auto Gain, Mix and
// Output sit along the bottom. The knobs draw with the console EQ face's knob
// skin. A 15 Hz timer follows the parameters. Message thread.

#include "effects/core/InsertEffect.h"
#include "ui/controls/A11yProxy.h"
#include "ui/controls/EffectFader.h"
#include "ui/controls/EffectKnob.h"
#include "ui/controls/FaderMidi.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace SaturatorUi
{
/** The band colours, Low to High. */
juce::uint32 bandColour (int band);

/** The display text of a frequency: "150 Hz" below 1 kHz, "5.00 kHz" from there on. */
juce::String hertzText (float hertz);

/** The illustrated transfer curve of a style at u (input times the drive gain). */
float styleCurve (int style, float u);

/** The 97 curve points a style screen plots for a style value and a drive in dB, not yet
    normalised (Bit Crush is a staircase of the input without the gain). */
std::vector<float> curvePoints (float styleValue, float driveDb);

/** The style index of a value: rounded half away from zero, held to 0 .. 11 (NaN: 0). */
int styleIndex (float value);

class BandScreen : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit BandScreen (InsertEffect& effect);
    ~BandScreen() override;

    class HandleProxy : public A11y::ValueProxy
    {
    public:
        HandleProxy (BandScreen& owner, int index, const juce::String& title, const juce::String& description, A11y::ValueSpec spec);
        ~HandleProxy() override;
        bool keyPressed (const juce::KeyPress& key) override;

        BandScreen& owner;
        const int index;
    };

    /** The one way a crossover changes: kept 1.2 times clear of its neighbours, rounded (ties to
        even) and held to its range. A NaN changes nothing. */
    void setCrossover (int index, float hertz);
    void layoutHandles();
    /** The crossover within 9 pixels of x, the nearer (the lower on a tie); -1 for none. */
    int hitTest (float x) const;
    /** The x of a frequency on the screen's axis. */
    float xOf (float hertz) const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Opens the typed entry of a crossover over its handle. */
    void openEntry (int index);

    std::function<void()> onChange;
    InsertEffect& effect;
    std::array<EffectFader, 3> crossoverFaders;
    juce::OwnedArray<HandleProxy> handleProxies;
    int dragIndex = -1;
    int hoverIndex = -1;
};

class StyleScreen : public juce::Component, public juce::SettableTooltipClient
{
public:
    StyleScreen (InsertEffect& effect, int band);
    ~StyleScreen() override;

    void showMenu();
    /** Moves the style by delta with wrap-around, writes, announces and reports it. */
    void step (int delta);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    std::function<void()> onChange;
    InsertEffect* effect;
    const int band;
    /** Menus opened since construction (tests). */
    int menusShown = 0;

private:
    void choose (int style);
};

/** An EffectKnob whose tooltip may lead with a text of its owner's. */
class TipKnob : public EffectKnob
{
public:
    using EffectKnob::EffectKnob;
    juce::String getTooltip() override { return lead + EffectKnob::getTooltip(); }
    juce::String lead;
};

/** A parameter knob drawn with the shared knob skin, with a name and a value label. */
class Knob
{
public:
    Knob (InsertEffect& effect, int paramIndex, const juce::String& label);
    ~Knob();
    void refresh();

    InsertEffect& effect;
    const int paramIndex;
    TipKnob knob;
    juce::Label nameLabel, valueLabel;
    std::function<void()> onChange;
};

class VazadOzoviEditor : public juce::Component, public juce::Timer
{
public:
    explicit VazadOzoviEditor (InsertEffect& effect);
    ~VazadOzoviEditor() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;
    void refreshAll();
    void refreshStyleNames();

    InsertEffect& effect;
    BandScreen bandScreen;
    juce::OwnedArray<StyleScreen> styleScreens;
    juce::OwnedArray<juce::TextButton> stepButtons;
    juce::Array<juce::TextButton*> styleNameButtons;
    juce::OwnedArray<Knob> knobs;
    juce::OwnedArray<juce::TextButton> bandToggles;
    juce::Array<int> bandToggleParams;
    juce::TextButton autoGainButton;
    FaderMidi::ParamClicker clicker;
    std::vector<float> lastValues;
    /** refreshAll calls since construction (tests). */
    int refreshes = 0;

private:
    void repaintScreens();
    void toggle (juce::TextButton& button, int param, const juce::String& title);
};

/** The editor of the four-band saturator, or the generic editor for any other effect. */
std::unique_ptr<juce::Component> makeVazadOzoviEditor (InsertEffect& effect);
} // namespace SaturatorUi
