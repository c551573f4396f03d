/*
 * Turns peak pairs into a cached picture with a playhead over it, and turns mouse, wheel and key
 * input into a new visible range. An input handler that changes the range takes a copy from
 * view(), changes it with WaveView's arithmetic and hands it to apply(), which marks the cache
 * stale only if the range moved. paint() rebuilds the image when it is stale, then draws the
 * playhead over it and notes its x in lastPlayheadX, from which updatePlayhead() works out what to
 * repaint. The Lcd functions share one colour generation number: choosing a colour raises it, and
 * the next paint() sees that its cache is older.
 */
#include "media/ui/ZoomWave.h"

#include "media/ui/PlayerLib.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <algorithm>
#include <cmath>

namespace PlayerLib
{
namespace
{
// Both the reset and the test that enables the menu's second item use this value, so they agree on
// what counts as the default.
constexpr juce::uint32 defaultWaveColour = 0xff5b8fe0;

// The lower bound wins when lo is above hi, and a NaN v also comes out as lo, because both
// comparisons with it are false.
double clampTo (double v, double lo, double hi)
{
    return std::max (lo, std::min (v, hi));
}

juce::Colour lcdTop(); // the LCD panel's top colour (below, with the panel's other colours)
} // namespace

void WaveView::zoomAt (double f, double factor)
{
    // Writing the test as not above zero also turns away a NaN factor, which would pass a plain
    // factor <= 0 check.
    if (count <= 0.0 || ! (factor > 0.0) || ! std::isfinite (factor))
        return;
    const double newLength = clampTo (viewLength / factor, minLength(), count);
    // The peak under f is taken before the length changes, then the start is placed so that this
    // peak stays under f. With 1000 peaks all shown, f 0.5 and factor 2, the length becomes 500,
    // the anchor is 500 and the start is 250. Near an end of the song the clamp wins and the
    // anchor shifts.
    const double anchor = viewStart + clampTo (f, 0.0, 1.0) * viewLength;
    viewLength = newLength;
    viewStart = clampTo (anchor - clampTo (f, 0.0, 1.0) * newLength, 0.0, count - newLength);
}

void WaveView::scrollBy (double d)
{
    if (count <= 0.0 || ! std::isfinite (d))
        return;
    // One unit is half the visible length, so the step shrinks as the zoom grows: with 500 peaks
    // visible, d = 1 moves the start back by 250.
    viewStart = clampTo (viewStart - d * viewLength * 0.5, 0.0, count - viewLength);
}

void WaveView::dragFrom (double anchor, double dxPixels)
{
    if (count <= 0.0)
        return;
    // The full width stands for the whole song, whatever the zoom: at 400 pixels and 1000 peaks,
    // 40 pixels move the start by 100 peaks.
    viewStart = clampTo (anchor + dxPixels / std::max (1.0, width) * count, 0.0, count - viewLength);
}

void WaveView::showAll()
{
    viewStart = 0.0;
    viewLength = count;
}

juce::String WaveView::zoomText() const
{
    const double zoom = viewLength > 0.0 ? count / viewLength : 1.0;
    if (zoom < 1.05)
        return "whole song";
    if (zoom < 10.0)
        return "x" + juce::String (zoom, 1);
    // Six significant digits at most, without trailing zeros.
    char text[32];
    // The buffer has ample room, as six significant digits with an exponent stay far below 32
    // characters.
    std::snprintf (text, sizeof text, "x%.6g", zoom);
    return text;
}

double WaveView::peakAt (double f) const
{
    return clampTo (f, 0.0, 1.0) * viewLength + viewStart;
}

ZoomWave::ZoomWave()
{
    setTitle (tr ("Waveform"));
    setTooltip (tr ("Waveform: wheel or pinch = zoom at the mouse, Shift + wheel = move, double-click = whole song, click = play from there."));
}

// The width is at least 1 here, so handlers can divide by it even before the component has a size.
WaveView ZoomWave::view() const
{
    WaveView v;
    v.count = peakCount();
    v.width = std::max (1, getWidth());
    v.viewStart = viewStart;
    v.viewLength = viewLength;
    return v;
}

void ZoomWave::apply (const WaveView& v)
{
    // A zoom or scroll that is already at its limit gives back the same numbers, and the cached
    // image is then kept.
    if (v.viewStart == viewStart && v.viewLength == viewLength)
        return;
    viewStart = v.viewStart;
    viewLength = v.viewLength;
    cacheDirty = true;
    repaint();
}

void ZoomWave::setPeaks (std::vector<int8_t> newPeaks, double rate, int64_t frames, int framesPerPeak, int remake)
{
    peaks = std::move (newPeaks);
    // The peaks are read in pairs, so an unpaired last byte is dropped: 5 bytes give 2 pairs.
    if (peaks.size() % 2 != 0)
        peaks.pop_back();
    // A rate of 0 marks the time scale as unknown: the waveform still draws, but clicks do not
    // seek and playheadX reports no playhead.
    sampleRate = std::isfinite (rate) && rate > 0.0 ? rate : 0.0;
    totalFrames = frames;
    samplesPerPeak = std::max (1, framesPerPeak);
    needsRemake = remake;
    ++dataVersion;
    viewStart = 0.0;
    // At least 1, so that an empty set of peaks does not leave a zero length to divide by.
    viewLength = std::max (1, peakCount());
    cacheDirty = true;
    repaint();
}

void ZoomWave::showText (const juce::String& text)
{
    peaks.clear();
    sampleRate = 0.0;
    totalFrames = 0;
    samplesPerPeak = 64;
    needsRemake = 0;
    emptyText = text;
    ++dataVersion;
    cacheDirty = true;
    repaint();
}

void ZoomWave::mouseDown (const juce::MouseEvent& e)
{
    // Every press decides afresh whether it drags the strip.
    dragging = false;
    if (e.mods.isPopupMenu())
    {
        Lcd::showColourMenu (*this);
        return;
    }
    // The strip is tested before the seek, so a press there starts a drag and leaves the playing
    // position alone.
    if (e.y >= getHeight() - stripHeight)
    {
        dragging = true;
        dragAnchor = viewStart;
        return;
    }
    if (peakCount() >= 1 && sampleRate > 0.0 && onSeek)
    {
        const double f = clampTo (e.x / (double) std::max (1, getWidth()), 0.0, 1.0);
        // Peak index times samples per peak gives a sample, and the rate turns it into seconds:
        // peak 7500 at 64 samples per peak and 48000 Hz is 10 s. playheadX does the reverse, so
        // the two must keep the same scale.
        onSeek (samplesPerPeak * view().peakAt (f) / sampleRate);
    }
}

void ZoomWave::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || ! dragging)
        return;
    auto v = view();
    // The distance is counted from the press and added to the start held at the press, so rounding
    // does not build up over a long drag.
    v.dragFrom (dragAnchor, std::round ((double) e.getDistanceFromDragStartX()));
    apply (v);
}

void ZoomWave::mouseDoubleClick (const juce::MouseEvent&)
{
    auto v = view();
    v.showAll();
    apply (v);
}

void ZoomWave::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto v = view();
    // A sideways wheel scrolls without Shift too. With Shift, deltaX is preferred when it is not
    // zero, since some platforms report a Shift wheel as a sideways one.
    if (e.mods.isShiftDown() || std::abs (wheel.deltaX) > std::abs (wheel.deltaY))
        v.scrollBy (wheel.deltaX != 0.0f ? wheel.deltaX : wheel.deltaY);
    else
        v.zoomAt (e.x / v.width, std::pow (2.0, 2.0 * wheel.deltaY));
    apply (v);
}

void ZoomWave::mouseMagnify (const juce::MouseEvent& e, float scaleFactor)
{
    auto v = view();
    v.zoomAt (e.x / v.width, scaleFactor);
    apply (v);
}

bool ZoomWave::keyPressed (const juce::KeyPress& key)
{
    const auto c = key.getTextCharacter();
    if (c != '+' && c != '=' && c != '-')
        return false;
    auto v = view();
    // The equals sign counts as plus, as the two share a key on many layouts. Keys have no mouse
    // position, so they zoom about the middle.
    v.zoomAt (0.5, c == '-' ? 0.5 : 2.0);
    apply (v);
    return true;
}

void ZoomWave::resized()
{
    // The range is held in peaks, not pixels, so the same part of the song stays visible and only
    // the picture has to be drawn anew.
    cacheDirty = true;
}

juce::Colour ZoomWave::dimmedColour() const
{
    const auto c = waveColour();
    const auto s = c.withSaturation (c.getSaturation() * 0.7f);
    // Readability is settled last, because the dimming before it can make the colour too dark for
    // the panel.
    return Lcd::readableText (s.withBrightness (s.getBrightness() * 0.6f));
}

void ZoomWave::drawCache (float pixelScale)
{
    cacheDirty = false;
    cacheColourGeneration = Lcd::colourGeneration();
    const int width = std::max (1, getWidth()), height = std::max (1, getHeight());
    const int pixelsWide = std::max (1, juce::roundToInt ((float) width * pixelScale)), pixelsHigh = std::max (1, juce::roundToInt ((float) height * pixelScale));
    cacheImage = juce::Image (juce::Image::ARGB, pixelsWide, pixelsHigh, true);
    juce::Graphics g (cacheImage);
    // The scale comes from the rounded image size rather than from pixelScale, so the drawing
    // fills the image exactly: 333 wide at 1.25 gives 416 pixels and a factor of 416 / 333. All
    // drawing below is in component units.
    g.addTransform (juce::AffineTransform::scale ((float) pixelsWide / (float) width, (float) pixelsHigh / (float) height));
    g.fillAll (juce::Colour (meterBg));
    // The bottom 10 units belong to the scroll strip. This must match stripHeight, by which
    // mouseDown tells the strip from the waveform.
    const int waveHeight = std::max (getHeight(), 10) - 10;
    Lcd::paintBackground (g, { 0.0f, 0.0f, (float) getWidth(), (float) waveHeight });

    const int count = peakCount();
    const double perPixel = viewLength / std::max (1, getWidth());
    const int centre = waveHeight / 2;
    const float scale = 0.48f * (float) waveHeight;
    juce::RectangleList<float> glow, core;
    for (int x = 0; x < getWidth(); ++x)
    {
        const int a = std::clamp ((int) (x * perPixel + viewStart), 0, count);
        // A column ends where the next begins, so no peak between them is skipped: at 2.5 peaks
        // per pixel the first columns cover 0 to 1 and 2 to 4. Zoomed in, a column spans less than
        // one peak and a + 1 still gives it one. The cap at count comes last and keeps the loop
        // inside peaks.
        const int b = std::min (std::max ((int) ((x + 1) * perPixel + viewStart), a + 1), count);
        int lo = 0, hi = 0;
        for (int i = a; i < b; ++i)
        {
            lo = std::min (lo, (int) peaks[(size_t) (2 * i)]);
            hi = std::max (hi, (int) peaks[(size_t) (2 * i + 1)]);
        }
        // A full-scale byte reaches 0.48 of the height from the centre: at height 100, a pair of
        // -127 and 127 gives a bar from 2 to 99. The extra unit keeps silence visible as a thin
        // line.
        const juce::Rectangle<float> r ((float) x, centre - hi * scale / 127.0f, 1.0f, std::max (1.0f, (hi - lo) * scale / 127.0f + 1.0f));
        core.addWithoutMerging (r);
        glow.addWithoutMerging (r.withY (r.getY() - 1.5f).withHeight (r.getHeight() + 3.0f));
    }
    g.setColour (waveColour().withAlpha ((juce::uint8) 0x38));
    g.fillRectList (glow);
    g.setColour (waveColour().withAlpha ((juce::uint8) 0xe6));
    g.fillRectList (core);

    const float w = (float) getWidth(), h = (float) getHeight();
    const float strip = std::min (h, 10.0f);
    const juce::Rectangle<float> track (2.0f, h - strip + 2.0f, std::max (w - 4.0f, 0.0f), std::max (strip - 4.0f, 0.0f));
    g.setColour (juce::Colour (sectionBorder));
    g.fillRoundedRectangle (track, 3.0f);
    if (count > 0)
    {
        g.setColour (juce::Colour (textDim).withAlpha ((juce::uint8) 0xb2));
        // The thumb shows the visible share of the song: at width 400, start 250 and length 500 of
        // 1000 peaks put it at x 101, 198 wide. The 6 pixel minimum keeps it visible at a deep
        // zoom.
        g.fillRoundedRectangle (track.withX (2.0f + (float) (viewStart / count) * (w - 4.0f))
                                    .withWidth (std::max ((float) (viewLength / count) * (w - 4.0f), 6.0f)),
                                3.0f);
    }

    auto label = view().zoomText();
    if (label == "whole song")
        label = tr ("whole song");
    const juce::Font labelFont (11.0f);
    const juce::Rectangle<float> labelBox (6.0f, 4.0f, std::max (w - 12.0f, 0.0f), std::max (h, 18.0f) - 18.0f);
    // The zoom label stands on a plate of the panel's own top colour, so the waveform does not
    // run through its letters, in its dimmed colour made to read on that plate.
    const float labelWidth = std::min (labelFont.getStringWidthFloat (label), labelBox.getWidth());
    g.setColour (lcdTop());
    g.fillRoundedRectangle (juce::Rectangle<float> (labelBox.getRight() - labelWidth - 4.0f, labelBox.getY() - 3.0f, labelWidth + 8.0f,
                                                    labelFont.getHeight() + 5.0f),
                            2.0f);
    g.setColour (readableOn (dimmedColour(), lcdTop()));
    g.setFont (labelFont);
    g.drawText (label, labelBox, juce::Justification::topRight, false);
}

float ZoomWave::playheadX (double seconds) const
{
    if (sampleRate <= 0.0 || peakCount() == 0 || viewLength <= 0.0 || ! std::isfinite (seconds))
        return -10.0f;
    // At 48000 Hz and 64 samples per peak, 10 s is peak 7500; with 1000 peaks from 7000 shown over
    // 400 pixels, x is 200. Positions out of view give an x below 0 or above the width, which
    // callers must test.
    return (float) ((seconds * sampleRate / samplesPerPeak - viewStart) / (viewLength / std::max (1, getWidth())));
}

void ZoomWave::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    if (peaks.empty())
    {
        Lcd::paintBackground (g, getLocalBounds().toFloat());
        g.setColour (dimmedColour());
        g.setFont (juce::Font (12.0f));
        g.drawText (emptyText, getLocalBounds(), juce::Justification::centred, true);
        return;
    }
    auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    scale = std::isfinite (scale) ? std::clamp (scale, 0.25f, 8.0f) : 1.0f;
    // The size comparison also catches a changed display scale, which does not pass through
    // resized().
    if (cacheDirty || cacheColourGeneration != Lcd::colourGeneration() || cacheImage.getWidth() != juce::roundToInt ((float) getWidth() * scale)
        || cacheImage.getHeight() != juce::roundToInt ((float) getHeight() * scale))
        drawCache (scale);
    g.drawImage (cacheImage, getLocalBounds().toFloat());

    // Cleared first, so that it holds an x only if this paint really draws a playhead.
    lastPlayheadX = -10.0f;
    if (getPosition)
    {
        const float px = playheadX (getPosition());
        const float waveHeight = (float) (std::max (getHeight(), 10) - 10);
        if (px >= 0.0f && px <= (float) getWidth())
        {
            g.setColour (juce::Colour (0x40ffffff));
            g.fillRect (px - 2.0f, 0.0f, 4.5f, waveHeight);
            g.setColour (juce::Colours::white);
            g.fillRect (px - 0.5f, 0.0f, 1.5f, waveHeight);
            lastPlayheadX = px;
        }
    }
}

void ZoomWave::updatePlayhead()
{
    if (! getPosition)
        return;
    const float px = playheadX (getPosition());
    const bool shows = px >= 0.0f && px <= (float) getWidth();
    // Nothing is on screen and nothing is due there, so no repaint is needed.
    if (! shows && lastPlayheadX < 0.0f)
        return;
    if (shows && std::abs (px - lastPlayheadX) < 0.5f)
        return;
    const int waveHeight = std::max (getHeight(), 10) - 10;
    // Clears the playhead where paint() last drew it. The 8 pixel strip covers the whole halo: for
    // x 100.7 the halo runs from 98.7 to 103.2 and the strip from 97 to 105.
    if (lastPlayheadX >= 0.0f)
        repaint ((int) std::floor (lastPlayheadX) - 3, 0, 8, waveHeight);
    if (shows)
        repaint ((int) std::floor (px) - 3, 0, 8, waveHeight);
}

int& Lcd::colourGeneration()
{
    static int generation = 0;
    return generation;
}

namespace
{
juce::Colour lcdBase() { return juce::Colour (0xff10151f).interpolatedWith (juce::Colour (meterBg), 0.25f); }
juce::Colour lcdTop() { return lcdBase().brighter (0.1f); }
juce::Colour lcdBottom()
{
    const auto base = lcdBase();
    return juce::Colour::fromFloatRGBA (base.getFloatRed() * 0.8f, base.getFloatGreen() * 0.8f, base.getFloatBlue() * 0.8f, base.getFloatAlpha());
}
} // namespace

juce::Colour Lcd::readableText (juce::Colour colour)
{
    // The top carries the panel's faint glint as well.
    const auto top = lcdTop().overlaidWith (juce::Colour (0x0dffffff));
    // Fitting the colour to the bottom can spoil its fit to the top, so a second round starts from
    // the first one's result.
    for (int pass = 0; pass < 2; ++pass)
        colour = readableOn (readableOn (colour, top), lcdBottom());
    return colour;
}

void Lcd::paintBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setGradientFill (juce::ColourGradient (lcdTop(), x, y, lcdBottom(), x, y + h, false));
    g.fillRoundedRectangle (area, 3.0f);
    const float midY = y + h / 2.0f;
    const auto c = waveColour();
    g.setColour (c.withAlpha ((juce::uint8) 0x12));
    // Rounded to whole units so that the line stays thin instead of spreading over two rows.
    g.fillRect (x + 2.0f, std::round (midY - h / 4.0f), w - 4.0f, 1.0f);
    g.fillRect (x + 2.0f, std::round (midY + h / 4.0f), w - 4.0f, 1.0f);
    g.setColour (c.withAlpha ((juce::uint8) 0x24));
    g.fillRect (x + 2.0f, std::round (midY), w - 4.0f, 1.0f);
    g.setColour (juce::Colour (0x0dffffff));
    g.fillRoundedRectangle (x + 1.0f, y + 1.0f, std::max (w - 2.0f, 0.0f), std::max (0.45f * h - 2.0f, 0.0f), 3.0f);
    g.setColour (juce::Colour (0x8c000000));
    // The half-unit inset keeps the one-unit stroke inside the area.
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), 3.0f, 1.0f);
}

namespace
{
// Listens to its own changes, so the waveform follows the picker while the user is still choosing.
class Picker : public juce::ColourSelector, private juce::ChangeListener
{
public:
    Picker()
    {
        setName ("Waveform Color");
        setTitle (tr ("Waveform color"));
        setSize (300, 300);
        setColour (juce::ColourSelector::backgroundColourId, juce::Colour (topbarBg));
        // Set silently and before the listener is added, so opening the picker does not itself
        // count as choosing a colour.
        setCurrentColour (waveColour(), juce::dontSendNotification);
        addChangeListener (this);
    }
    ~Picker() override { removeChangeListener (this); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { Lcd::pickColour (getCurrentColour()); }
};
} // namespace

juce::PopupMenu Lcd::colourMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, tr ("Waveform Color"));
    menu.addItem (2, tr ("Default Color"), waveColour() != juce::Colour (defaultWaveColour));
    return menu;
}

void Lcd::resetColour()
{
    // Raised before the colour is handed on, so that code run by chooseWaveColour already finds
    // the new number.
    ++colourGeneration();
    chooseWaveColour (juce::Colour (defaultWaveColour));
}

void Lcd::pickColour (juce::Colour picked)
{
    ++colourGeneration();
    // Transparency is dropped because the drawing code puts its own alpha on this colour for glow,
    // core and guide lines.
    chooseWaveColour (picked.withAlpha (1.0f));
}

void Lcd::showColourMenu (juce::Component& target)
{
    auto menu = colourMenu();
    // The menu returns at once and its answer comes later, when the target may already be gone;
    // the callback checks this pointer before using it.
    juce::Component::SafePointer<juce::Component> safe (&target);
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target).withMousePosition().withStandardItemHeight (30),
                        [safe] (int result)
                        {
                            // Result 0 means the menu was dismissed without a choice.
                            if (safe == nullptr || result == 0)
                                return;
                            if (result == 2)
                            {
                                resetColour();
                                if (auto* h = safe->getAccessibilityHandler())
                                    h->postAnnouncement (tr ("Waveform color reset"), juce::AccessibilityHandler::AnnouncementPriority::medium);
                                return;
                            }
                            // The call-out box takes ownership of the picker. With no parent
                            // component it opens on the desktop, hence the screen coordinates.
                            juce::CallOutBox::launchAsynchronously (std::make_unique<Picker>(), safe->getScreenBounds(), nullptr);
                        });
}
} // namespace PlayerLib
