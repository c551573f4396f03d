#pragma once

// MeterSuiteCompact: a small self-refreshing picture of one Meter Suite (its
// loudness numbers, level meters, spectrum and stereo field, stacked in a
// narrow space), embedded by the sidebar, the Channels list and the Meter
// Strip. It reads only what the effect publishes; the one value it writes is
// the suite's "Hidden parts", so every view of a suite folds together.
// Message thread (timer at 30 Hz, paint, mouse).

#include "ui/meters/MeterPaint.h"
#include "ui/meters/MeterSuiteBands.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

class MeterSuiteEffect;

class MeterSuiteCompact : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    static constexpr int tickHz = 30;
    static constexpr int stereoLength = 512;

    MeterSuiteCompact();
    ~MeterSuiteCompact() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** What lies under an area of the view (in its coordinates) where its host draws it: that
        part of the host's kept picture, opaque, the area's size; null when the host has none. */
    using Backdrop = std::function<juce::Image (juce::Rectangle<int>)>;
    /** Paints the host's picture under everything else, so the view covers all of its bounds and
        is opaque (a moving reading repaints the view alone, not the host and what lies under
        it); an empty one makes it see-through again. */
    void setBackdrop (Backdrop backdrop);

    /** The effect shown: this one while it lives, or (null) the first suite pinned to the sidebar. */
    MeterSuiteEffect* pinnedEffect();

    /** One refresh (the timer's step): the lookup, then the readings while the view is showing. */
    void tick();
    /** Takes the newest readings of the suite (peaks, spectrum, stereo samples) and repaints
        the parts whose picture they change: a reading that moves by less than a pixel (or a
        tenth where a number shows it) repaints nothing, so a silent input costs no paint. */
    void refreshReadings (MeterSuiteEffect& suite);
    /** The area the last refreshReadings asked to repaint (empty when nothing changed): the
        bounds of lastRepaintRegion. */
    juce::Rectangle<int> lastRepaintArea;
    /** The areas themselves: only the parts of each part's picture that moved. */
    juce::RectangleList<int> lastRepaintRegion;

    MeterSuiteEffect* effect = nullptr;
    /** Parts shown: 1 Loudness, 2 Level meters, 4 Spectrum, 8 Stereo Field. */
    int partsMask = 15;
    bool tallLevelLayout = false;
    bool plainFrames = false;
    std::function<void()> onPresenceChanged;

    // Hit areas of the last paint.
    juce::Rectangle<int> spectrumArea, levelArea, fieldArea;
    std::array<juce::Rectangle<int>, 4> foldArrows, foldedHeaders;
    /** The two bars of the tall LED layout at the last paint (empty otherwise). */
    std::array<juce::Rectangle<float>, 2> tallBars;

    const MeterPaint::PeakHold& levels() const { return peakHold; }
    const std::array<float, MeterSuiteSpectrum::numBands>& spectrumLevels() const { return bands; }
    int stereoSamples() const { return stereoCount; }
    const std::array<float, stereoLength>& stereoLeftSamples() const { return stereoLeft; }

private:
    void timerCallback() override { tick(); }
    /** The picture within the graphics' clip (paint's work, which paint may call per area). */
    void paintParts (juce::Graphics& g);
    bool isSinglePart() const;
    /** The level readings the level part is painted with (those it last asked to show). */
    const MeterPaint::PeakHold& paintedPeaks() const;
    void paintTallLevels (juce::Graphics& g, juce::Rectangle<float> section);

    /** What the parts show, in pixels and shown tenths: a repaint is asked for where it differs. */
    struct Shown
    {
        std::array<int, 10> layout {};
        std::array<int, 8> loudness {};
        std::array<int, 6> level {};
        std::array<int, MeterSuiteSpectrum::numBands> spectrum {};
        /** The band levels the spectrum is painted with: the ones at the last repaint it asked for. */
        std::array<float, MeterSuiteSpectrum::numBands> bands {};
        /** The same for the level part: its bars and marks, and its needles' VU values. */
        MeterPaint::PeakHold peaks;
        std::array<float, 2> vu {};
        std::array<float, stereoLength> left {}, right {};
        int stereoCount = -1, correlation = 0;
    };
    Shown shownNow (MeterSuiteEffect& suite) const;
    void repaintChanged (const Shown& now);

    Backdrop backdrop;
    /** The areas asked to repaint since the last paint. */
    juce::RectangleList<int> pendingRepaint;
    /** The layout inputs and the spectrum's and the field's boxes of the last paint (a box is
        empty when its part was not drawn). */
    std::array<int, 6> paintedLayout {};
    juce::Rectangle<float> paintedSpectrumBox, paintedFieldBox;
    Shown shown;
    bool shownValid = false;
    juce::Rectangle<int> loudnessArea;
    MeterPaint::PanelPicture spectrumBackground, fieldBackground;
    std::array<MeterPaint::BarPicture, 2> barPictures;
    bool hadEffect = false;
    MeterSuiteEffect* watched = nullptr;
    uint64_t watchedSerial = 0;
    MeterSuiteSpectrum spectrum;
    std::array<float, MeterSuiteSpectrum::numBands> bands;
    MeterPaint::PeakHold peakHold;
    /** The suite whose peaks this view reads through a slot of its own (by address and serial),
        and the slot. */
    MeterSuiteEffect* peakReaderSuite = nullptr;
    uint64_t peakReaderSerial = 0;
    int peakReader = 1;
    /** Gives the slot back to its suite while that suite lives. */
    void releasePeakReader();
    std::array<float, stereoLength> stereoLeft {}, stereoRight {};
    uint16_t stereoCount = 0;
    uint32_t tickCount = 0;
};
