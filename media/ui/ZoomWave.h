#pragma once

// PlayerLib::ZoomWave: the media player's waveform strip. It draws the peak
// pairs its owner hands it (setPeaks) or a text (showText) in an LCD panel,
// zooms at the mouse (wheel, pinch, + and -), scrolls (Shift + wheel, the
// strip at the bottom), shows the whole song on a double-click, seeks on a
// click and draws the playhead from its owner's position callback. The drawn
// waveform is cached in an image until the view, the size or the waveform
// colour changes. The view arithmetic is WaveView, a plain record.
// PlayerLib::Lcd holds the panel painter and the waveform colour menu.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace PlayerLib
{
/** The visible range of a waveform of count peak pairs shown width pixels wide. After every change
    min (width / 8, count) <= viewLength <= count and 0 <= viewStart <= count - viewLength. */
struct WaveView
{
    double count = 0.0, width = 1.0;
    double viewStart = 0.0, viewLength = 1.0;

    double minLength() const { return std::min (width * 0.125, count); }
    /** Zooms by factor (above 1 zooms in) about the fraction f of the width. */
    void zoomAt (double f, double factor);
    /** Moves the start by d visible halves (positive moves back). */
    void scrollBy (double d);
    /** Places the start at anchor + dxPixels of the whole song's scale. */
    void dragFrom (double anchor, double dxPixels);
    void showAll();
    /** "whole song" below a zoom of 1.05 (translated by the caller), else "x2.5", "x10", "x37.2549". */
    juce::String zoomText() const;
    /** The peak index under the fraction f of the width. */
    double peakAt (double f) const;
};

class ZoomWave : public juce::Component, public juce::SettableTooltipClient
{
public:
    ZoomWave();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseMagnify (const juce::MouseEvent& e, float scaleFactor) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    /** New peaks (pairs of low, high bytes): shows the whole song. */
    void setPeaks (std::vector<int8_t> newPeaks, double rate, int64_t frames, int framesPerPeak, int remake = 0);
    /** No peaks: shows text. */
    void showText (const juce::String& text);
    /** Moves the playhead to the owner's position, repainting only the strips that changed. */
    void updatePlayhead();

    int peakCount() const { return (int) (peaks.size() / 2); }
    /** The x of the playhead for a position in seconds, or a value outside 0..width when none shows. */
    float playheadX (double seconds) const;

    std::function<void (double seconds)> onSeek;
    std::function<double()> getPosition;
    juce::String emptyText;
    std::vector<int8_t> peaks;
    double sampleRate = 0.0;
    int64_t totalFrames = 0;
    int samplesPerPeak = 64;
    int needsRemake = 0;
    double viewStart = 0.0, viewLength = 1.0, dragAnchor = 0.0;
    int dataVersion = 0;
    bool dragging = false;
    juce::Image cacheImage;
    int cacheColourGeneration = -1;
    bool cacheDirty = true;
    float lastPlayheadX = -10.0f;

    /** The height of the scroll strip at the bottom. */
    static constexpr int stripHeight = 10;

private:
    WaveView view() const;
    void apply (const WaveView& v);
    /** Draws the cached picture at the scale the display shows its pixels at (the UI zoom), so
        that it is as sharp as the rest of the window. */
    void drawCache (float pixelScale);
    juce::Colour dimmedColour() const;
};

namespace Lcd
{
/** Raised on every change of the waveform colour; views redraw when theirs is older. */
int& colourGeneration();
/** The LCD panel behind a waveform. */
void paintBackground (juce::Graphics& g, juce::Rectangle<float> area);
/** The colour, changed no more than needed, so that a text reads on the LCD panel, top to bottom. */
juce::Colour readableText (juce::Colour colour);
/** The menu: 1 "Waveform Color", 2 "Default Color" (enabled while another colour is set). */
juce::PopupMenu colourMenu();
/** Makes the colour the default again and tells every listener. */
void resetColour();
/** The colour a picker chose, made opaque, as the waveform colour. */
void pickColour (juce::Colour picked);
/** colourMenu at the mouse; item 1 opens a picker in a call-out at target, item 2 resets and announces it. */
void showColourMenu (juce::Component& target);
} // namespace Lcd
} // namespace PlayerLib
