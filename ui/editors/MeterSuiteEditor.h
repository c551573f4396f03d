#pragma once

// MeterSuiteEditor: the Meter Suite's editor, 440 wide. Under a row of
// controls (VU / LED, the VU reference, analyser speed, pin to sidebar) it
// stacks the loudness, level, spectrum and stereo field parts; each folds to
// an 18-pixel band (the effect's "Hidden parts" mask) and the height follows
// (744 with every part shown, 144 with all folded). Every setting lives in
// the effect's parameters, so the menus, presets and the compact view change
// the editor on its next 30 Hz tick. A left click on the loudness numbers
// restarts integrated loudness and true peak. Message thread.

#include "effects/metering/MeterSuiteEffect.h"
#include "ui/meters/MeterPaint.h"
#include "ui/meters/MeterSuiteBands.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class MeterSuiteEditor : public juce::Component, public juce::Timer
{
public:
    /** A part's area: draws nothing, carries the tooltip and the accessible text, and (loudness
        only) takes a click. */
    class Area : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        void mouseUp (const juce::MouseEvent& e) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
        std::function<void()> onClick;
    };

    enum Menu
    {
        spectrumMenu,
        levelMenu,
        partsMenu
    };

    explicit MeterSuiteEditor (MeterSuiteEffect& effect);
    ~MeterSuiteEditor() override;

    /** The editor's height for a "Hidden parts" mask. */
    static int heightFor (int mask);

    void setupToggle (juce::TextButton& button, const juce::String& text, int paramIndex, const juce::String& tooltip);
    /** "C", "L 2.5 dB", "R 6.0 dB", or "-" when both channels are silent. */
    juce::String balanceText() const;
    /** The spectrogram colour of a band level in dB. */
    static juce::Colour spectrogramColour (float db);

    /** Moves the spectrogram one column to the left and draws bands into the new right column. */
    void advanceSpectrogram();

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    int lastHiddenMask = -1;
    std::array<juce::Rectangle<int>, 4> foldBands, hideSpots;
    juce::Image spectrogram;
    /** The spectrum part's size the picture was made for: a new size starts a blank one. */
    juce::Rectangle<int> spectrogramPart;
    int tickCount = 0;
    MeterSuiteEffect& effect;
    juce::TextButton vuButton, ledButton;
    juce::ComboBox referenceBox;
    juce::TextButton speedToggle, pinToggle;
    Area loudnessPart, levelPart, spectrumPart, stereoPart;
    MeterSuiteSpectrum spectrum;
    MeterPaint::PeakHold ballistics;
    std::vector<float> bands;
    std::array<float, 1024> stereoL {}, stereoR {};
    int stereoCount = 0;
    int describeTick = 0;

    /** Shows one of the three menus (the suite's own menus; tests replace it). */
    std::function<void (Menu)> showMenu;
    /** Where the mouse is on the screen (the desktop's pointer; tests replace it). */
    std::function<juce::Point<int>()> mousePosition;

private:
    std::array<Area*, 4> parts() { return { &loudnessPart, &levelPart, &spectrumPart, &stereoPart }; }
    int hiddenMask() const;
    void applyHeight();
    void syncControls();
    void menuDone();
    void loudnessClick();
    void describe();
    void setParam (int index, float value);
};

/** The factory's entry for code 115: the generic editor for any other class of effect. */
std::unique_ptr<juce::Component> createMeterSuiteEditor (InsertEffect& effect);
