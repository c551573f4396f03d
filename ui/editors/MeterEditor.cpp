/*
 * Shows the loudness, level, stereo and correlation readings that a MeterEffect publishes in
 * atomics, with two parameter knobs and a reset button. A 30 Hz timer drives the display:
 * timerCallback collects peaks, applies fall and hold times, extends the loudness histories,
 * brings the knobs in line, plots new samples into a lasting scope image and then asks for a
 * repaint. The paint methods read that prepared state and load the slower readings straight from
 * the effect, without changing either. Throughout, -100 stands for no reading, and values of -99
 * or less are shown as minus infinity.
 */
#include "ui/editors/MeterEditor.h"

#include "effects/core/SharedSamples.h"
#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr juce::uint32 scopeBackground = 0xFF0D0D10;

// Keeps NaN and infinity out of the drawing arithmetic and, above all, out of values carried from
// tick to tick: a single NaN in the smoothed correlation would never leave it.
float finiteOr (float v, float fallback)
{
    return std::isfinite (v) ? v : fallback;
}

/** The shortest general form: "-14", "-23.5". */
juce::String shortNumber (float v)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", (double) v);
    return text;
}

// A NaN would pass the comparison and be printed, so callers run their reading through finiteOr
// first.
juce::String numberText (float v)
{
    return v <= -99.0f ? juce::String ("-inf") : juce::String (v, 1);
}

// Drops the oldest value once the list is over length. drawHistory counts on this limit: a longer
// list would start left of the graph.
void pushHistory (std::vector<float>& history, float value)
{
    history.push_back (value);
    if (history.size() > (size_t) MeterEditor::historyLength)
        history.erase (history.begin());
}

/** -60 dBFS at the bottom of a bar, 0 at the top. */
float barPosition (float db)
{
    // -15 dB gives 45 / 60 = 0.75. Anything below -60, including the -100 used for a non-finite
    // reading, gives an empty bar.
    return juce::jlimit (0.0f, 1.0f, (finiteOr (db, -100.0f) + 60.0f) / 60.0f);
}

// The graph spans 50 dB: in one 100 pixels high, -20 has level 0.6 and lies 60 pixels above the
// bottom. Values outside the span stick to the nearer edge.
float graphY (juce::Rectangle<float> graph, float v)
{
    const float level = v <= -99.0f ? 0.0f : juce::jlimit (0.0f, 1.0f, (v + 50.0f) / 50.0f);
    return graph.getBottom() - level * graph.getHeight();
}

// The opacity is limited before the conversion, since a value above 255 would wrap round in eight
// bits. An opacity of 0.4 becomes 102.
juce::Colour alphaOf (juce::uint32 colour, float a)
{
    const auto alpha = (juce::uint8) (a <= 0.0f ? 0 : a >= 1.0f ? 255
                                                                : (int) std::lround (a * 255.0f));
    return juce::Colour (colour).withAlpha (alpha);
}

void setMeterGradient (juce::Rectangle<float> bar, juce::Graphics& g, float a)
{
    // The gradient spans the whole bar, not the filled part, so a colour belongs to a level and
    // not to the height of the fill. Over 60 dB the stop at 0.1 puts yellow at -6 dB, and the one
    // at 0.25 puts green from -15 dB down.
    juce::ColourGradient gradient (alphaOf (meterRed, a), 0.0f, bar.getY(), alphaOf (meterGreen, a), 0.0f, bar.getBottom(), false);
    gradient.addColour (0.1, alphaOf (meterYellow, a));
    gradient.addColour (0.25, alphaOf (meterGreen, a));
    g.setGradientFill (gradient);
}

// Takes its row off the caller's area, so successive calls stack downwards. When the area runs
// out, the row shrinks to what is left.
void drawValueRow (juce::Rectangle<float>& area, juce::Graphics& g, const juce::String& label, const juce::String& value, juce::Colour valueColour)
{
    auto row = area.removeFromTop (std::min (15.0f, area.getHeight()));
    g.setFont (juce::Font (9.5f).withTypefaceStyle ("Bold"));
    g.setColour (juce::Colour (textDim));
    g.drawText (label, row.removeFromLeft (std::min (row.getWidth(), 90.0f)), juce::Justification::centredLeft, true);
    g.setFont (juce::Font (12.0f).withTypefaceStyle ("Bold"));
    g.setColour (valueColour);
    g.drawText (value, row, juce::Justification::centredRight, true);
}

void drawHistory (juce::Rectangle<float> graph, juce::Graphics& g, const std::vector<float>& values, juce::Colour colour, float thickness)
{
    const auto n = values.size();
    if (n < 2)
        return;
    const float step = graph.getWidth() / (float) (MeterEditor::historyLength - 1);
    // The newest value sits at the right edge and older ones move left. A history that is not yet
    // full starts part of the way in; a full one starts exactly at the left edge.
    const float x0 = graph.getRight() - (float) (n - 1) * step;
    juce::Path path;
    for (size_t j = 0; j < n; ++j)
    {
        const juce::Point<float> p (x0 + (float) j * step, graphY (graph, finiteOr (values[j], -100.0f)));
        if (j == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace

MeterEditor::MeterEditor (MeterEffect& e) : effect (e)
{
    setSize (819, 278);
    // The 18 pixels between scope and correlation bar hold the bar's caption, which
    // paintCorrelation draws 12 pixels above it.
    scopeRect = { scopeArea.getX() + (scopeArea.getWidth() - 200) / 2, scopeArea.getY() + 18, 200, 200 };
    correlationRect = { scopeRect.getX(), scopeRect.getBottom() + 18, 200, 12 };
    // This image outlives a tick: plotScope fades it rather than clearing it. It starts opaque so
    // that the translucent fades settle on a solid ground.
    scopeImage = juce::Image (juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g (scopeImage);
        g.fillAll (juce::Colour (scopeBackground));
    }
    // Sized once for the largest plot; plotScope limits its count to the same constant before
    // copying into them.
    scopeL.resize (maxScopePoints);
    scopeR.resize (maxScopePoints);

    for (int i = 0; i < 2; ++i)
    {
        // The knobs stand for parameters 1 and 2. Parameter 0 has no knob and is written by
        // resetStatistics.
        const int p = i + 1;
        const int x0 = controlArea.getX() + 7 + 62 * i;
        const auto& info = *effect.paramInfo (p);
        auto* cell = knobs.add (new KnobBank::Cell (info, p));
        // Set silently and before the callback is attached, so that opening the editor does not
        // write the parameter.
        cell->knob.setValue (effect.getParam (p), juce::dontSendNotification);
        cell->knob.onValueChange = [this, cell]
        {
            const double v = cell->knob.getValue();
            const auto* d = effect.paramInfo (cell->param);
            effect.params[(size_t) cell->param].store (juce::jlimit (d->min, d->max, (float) v), std::memory_order_relaxed);
            cell->valueLabel.setText (EffectUi::formatParamValue (*d, v), juce::dontSendNotification);
            repaint();
        };
        addAndMakeVisible (cell->knob);

        cell->valueLabel.setText (EffectUi::formatParamValue (info, effect.getParam (p)), juce::dontSendNotification);
        cell->valueLabel.setJustificationType (juce::Justification::centred);
        cell->valueLabel.setFont (juce::Font (10.0f).withTypefaceStyle ("Semibold"));
        cell->valueLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
        cell->valueLabel.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (cell->valueLabel);

        cell->nameLabel.setText (juce::String (info.name).toUpperCase(), juce::dontSendNotification);
        cell->nameLabel.setJustificationType (juce::Justification::centred);
        cell->nameLabel.setFont (juce::Font (9.0f).withTypefaceStyle ("Bold"));
        cell->nameLabel.setColour (juce::Label::textColourId, EffectUi::readableOnSection (juce::Colour (textDim), bodyTextContrast));
        cell->nameLabel.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (cell->nameLabel);

        cell->knob.setBounds (x0 + 9, controlArea.getY() + 22, 44, 44);
        cell->valueLabel.setBounds (x0, controlArea.getY() + 68, 62, 13);
        cell->nameLabel.setBounds (x0, controlArea.getY() + 81, 62, 12);
    }

    resetButton.setButtonText (tr ("RESET"));
    resetButton.setBounds (controlArea.getX() + 10, controlArea.getBottom() - 30, controlArea.getWidth() - 20, 22);
    resetButton.setTooltip (tr ("Reset Integrated / LRA / max values / true peak"));
    resetButton.onClick = [this]
    { resetStatistics(); };
    addAndMakeVisible (resetButton);

    // This rate fixes the speeds in timerCallback: a fall of 1 dB a tick is 30 dB a second.
    startTimerHz (30);
}

MeterEditor::~MeterEditor()
{
    // Stopped before the members that the callback works on are destroyed.
    stopTimer();
}

void MeterEditor::resetStatistics()
{
    // Parameter 0 carries the reset request to the effect, as a 1 held to the parameter's range.
    // The lines after it clear what the editor itself accumulates. peakBar is left alone because
    // it falls back by itself, and the next tick restarts the hold, since no level is below -100.
    const auto* d = effect.paramInfo (0);
    effect.params[0].store (juce::jlimit (d->min, d->max, 1.0f), std::memory_order_relaxed);
    for (int c = 0; c < 2; ++c)
        peakHold[c] = peakMax[c] = -100.0f;
    momentaryHistory.clear();
    shortTermHistory.clear();
}

// Puts the main readings into one sentence, which timerCallback sets as the component's accessible
// description.
juce::String MeterEditor::describe() const
{
    const float tp = finiteOr (effect.truePeakDb.load(), -100.0f);
    return tr ("Integrated ") + numberText (finiteOr (effect.integratedLufs.load(), -100.0f)) + tr (" LUFS, momentary ")
           + numberText (finiteOr (effect.momentaryLufs.load(), -100.0f)) + tr (", short term ")
           + numberText (finiteOr (effect.shortTermLufs.load(), -100.0f)) + tr (", true peak ")
           + (tp <= -99.0f ? juce::String ("minus infinity") : juce::String (tp, 1) + tr (" dBTP"));
}

juce::Colour MeterEditor::integratedColour (float integrated, float target)
{
    // Written as a negation so that a NaN is dimmed along with a missing reading.
    if (! (integrated > -99.0f))
        return juce::Colour (textDim);
    // With a target of -14, a reading of -14.6 is green, -12.5 yellow and -10 red, while -18 stays
    // white: too quiet is not coloured as a warning. Red must be tested before yellow, whose
    // condition it also meets.
    const float d = integrated - target;
    if (std::abs (d) <= 1.0f)
        return juce::Colour (meterGreen);
    if (d > 3.0f)
        return juce::Colour (meterRed);
    if (d > 1.0f)
        return juce::Colour (meterYellow);
    return juce::Colours::white;
}

void MeterEditor::plotScope()
{
    juce::Graphics g (scopeImage);
    // A fill of about 22 percent opacity darkens the earlier traces a little each tick, which
    // makes the afterglow: after five ticks some 29 percent of a trace is left.
    g.fillAll (juce::Colour (0x380D0D10));
    lastScopePoints = 0;

    // The count runs on past 2^31 as an unsigned number: take it as one and mask.
    const auto count = (uint32_t) effect.stereoWriteCount.load (std::memory_order_acquire);
    // The unsigned difference stays right when the counter wraps: from 4294967290 to 5 it is 11.
    // If more samples arrived than the buffers hold, only the newest are drawn and the older ones
    // are skipped.
    const uint32_t n = std::min<uint32_t> (count - scopeReadCount, (uint32_t) maxScopePoints);
    // A line needs two points. The count is still marked as read, so the next tick starts from
    // here.
    if (n < 2)
    {
        scopeReadCount = count;
        return;
    }
    const auto& left = effect.stereoRing[0];
    const auto& right = effect.stereoRing[1];
    // Rings without their full, equal length are not read. scopeReadCount then keeps its value, so
    // these samples still count as new on the next tick.
    if (left.size() != (size_t) MeterEffect::stereoRingLength || right.size() != left.size())
        return;
    SharedSamples::copyNewest (left, count, scopeL.data(), (int) n);
    SharedSamples::copyNewest (right, count, scopeR.data(), (int) n);
    scopeReadCount = count;

    const float h = (float) scopeImage.getWidth() * 0.5f;
    const float zoom = finiteOr (effect.getParam (2), 0.0f);
    // Zoom is in decibels. The last factor is one over the square root of two, which makes the
    // sums and differences in point a pure 45-degree turn. At 0 dB on this 200-pixel image k is
    // about 65, so a full-scale sample in the left channel alone lands near (35, 35), 92 pixels
    // from the centre.
    const float k = std::pow (10.0f, zoom / 20.0f) * h * 0.92f * 0.70710677f;
    const auto point = [&] (uint32_t j)
    {
        const float l = scopeL[j], r = scopeR[j];
        // Equal channels cancel in x and draw a vertical line; opposite ones draw a horizontal
        // line. The sum is negated because y grows downwards. Loud samples are held at the image's
        // edge.
        return juce::Point<float> (juce::jlimit (0.0f, 2.0f * h, (r - l) * k + h), juce::jlimit (0.0f, 2.0f * h, -(l + r) * k + h));
    };
    g.setColour (juce::Colour (0x8C50FF90));
    auto previous = point (0);
    for (uint32_t j = 1; j < n; ++j)
    {
        const auto p = point (j);
        g.drawLine (juce::Line<float> (previous, p), 1.0f);
        previous = p;
    }
    lastScopePoints = (int) n;
}

void MeterEditor::timerCallback()
{
    for (int c = 0; c < 2; ++c)
    {
        // Reads the peak and empties the slot in one atomic step, so that a peak stored in between
        // cannot be lost, as it could with a separate load and store.
        const float p = effect.peakHold[(size_t) c].exchange (0.0f);
        // The threshold equals -100 dB, the no-reading value, and keeps zero away from the
        // logarithm. A peak of 0.5 gives about -6.
        const float d = p > 0.00001f && std::isfinite (p) ? 20.0f * std::log10 (p) : -100.0f;
        // Rises at once and falls by 1 dB a tick.
        peakBar[c] = std::max (peakBar[c] - 1.0f, d);
        peakMax[c] = std::max (peakMax[c], d);
        // A peak that reaches or passes the held one restarts the wait of 60 ticks, two seconds.
        // After that the mark falls 1 dB a tick, but not below the bar.
        if (d >= peakHold[c])
        {
            peakHold[c] = d;
            holdTicks[c] = 60;
        }
        else if (holdTicks[c] < 1)
            peakHold[c] = std::max (peakHold[c] - 1.0f, peakBar[c]);
        else
            --holdTicks[c];
    }
    // Closes a quarter of the gap each tick: a jump from 0 to 1 shows as 0.25, 0.44, 0.58 and so
    // on.
    correlation += (finiteOr (effect.correlation.load(), 0.0f) - correlation) * 0.25f;

    // The histories gain a point every eighth tick, just under four a second. The description is
    // looked at about once a second and set only when its text differs, which spares screen
    // readers needless change notices.
    if (++tickCount % 8 == 0)
    {
        if (tickCount % 32 == 0)
            if (const auto text = describe(); text != getDescription())
            {
                setTitle (tr ("Loudness meter"));
                setDescription (text);
            }
        pushHistory (momentaryHistory, finiteOr (effect.momentaryLufs.load(), -100.0f));
        pushHistory (shortTermHistory, finiteOr (effect.shortTermLufs.load(), -100.0f));
    }

    // Target and Zoom changed by a preset, undo or a learned control: the knobs follow
    // without writing back.
    for (auto* cell : knobs)
    {
        const float v = effect.getParam (cell->param);
        // Compared with a tolerance because the knob holds a double and the parameter a float.
        // Without it, rounding alone could reset the knob and its label on every tick.
        if (std::isfinite (v) && std::abs (cell->knob.getValue() - v) > 1e-6)
        {
            cell->knob.setValue (v, juce::dontSendNotification);
            cell->valueLabel.setText (EffectUi::formatParamValue (*effect.paramInfo (cell->param), v), juce::dontSendNotification);
        }
    }

    // Plotted here and not in paint, which may also run when a window is uncovered: each extra run
    // would fade the traces further and use up samples.
    plotScope();
    repaint();
}

void MeterEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (stripAreaBg));
    EffectUi::drawSection (g, loudnessArea, tr ("LOUDNESS (LUFS)"), false);
    EffectUi::drawSection (g, levelArea, tr ("LEVEL (dBFS)"), false);
    EffectUi::drawSection (g, scopeArea, tr ("PHASE SCOPE"), false);
    EffectUi::drawSection (g, controlArea, tr ("CONTROL"), false);
    paintLoudness (g);
    paintLevels (g);
    paintScope (g);
    paintCorrelation (g);
}

void MeterEditor::paintLoudness (juce::Graphics& g)
{
    // A is what remains of the section. Each block below cuts its part off the top, so their order
    // is their order on screen.
    auto A = juce::Rectangle<float> ((float) loudnessArea.getX() + 8.0f, (float) loudnessArea.getY() + 18.0f, (float) loudnessArea.getWidth() - 16.0f,
                                     (float) loudnessArea.getHeight() - 20.0f);
    const float T = finiteOr (effect.getParam (1), -14.0f);
    const float I = finiteOr (effect.integratedLufs.load(), -100.0f);
    const juce::Colour dim (textDim), bright (textNormal);

    g.setFont (juce::Font (9.0f).withTypefaceStyle ("Bold"));
    g.setColour (dim);
    g.drawText (tr ("INTEGRATED"), A.removeFromTop (12.0f), juce::Justification::centredLeft, true);

    auto big = A.removeFromTop (40.0f);
    // The state colours are the meters' own; on a light theme's section they darken until they read.
    g.setColour (EffectUi::readableOnSection (integratedColour (I, T), captionTextContrast));
    g.setFont (juce::Font (36.0f).withTypefaceStyle ("Bold"));
    // The figure gets at most 150 pixels; the unit and the target share the strip to its right.
    g.drawText (numberText (I), big.withWidth (std::min (big.getWidth(), 150.0f)), juce::Justification::centredLeft, true);
    auto rest = big.withTrimmedLeft (150.0f);
    g.setColour (dim);
    g.setFont (juce::Font (11.0f).withTypefaceStyle ("Bold"));
    g.drawText (tr ("LUFS"), rest.removeFromLeft (std::min (rest.getWidth(), 40.0f)), juce::Justification::bottomLeft, true);
    g.setFont (juce::Font (9.0f));
    g.drawText (tr ("target ") + shortNumber (T), rest, juce::Justification::bottomRight, true);

    drawValueRow (A, g, tr ("MOMENTARY"), numberText (finiteOr (effect.momentaryLufs.load(), -100.0f)), bright);
    drawValueRow (A, g, tr ("SHORT-TERM"), numberText (finiteOr (effect.shortTermLufs.load(), -100.0f)), bright);
    const float lra = finiteOr (effect.loudnessRange.load(), 0.0f);
    // Zero, which also replaces a non-finite reading, is shown as dashes and not as a range of
    // 0.0.
    drawValueRow (A, g, tr ("LRA"), lra > 0.0f ? juce::String (lra, 1) + " LU" : juce::String ("--"), bright);
    drawValueRow (A, g, tr ("MAX M / S"),
                  numberText (finiteOr (effect.maxMomentaryLufs.load(), -100.0f)) + " / " + numberText (finiteOr (effect.maxShortTermLufs.load(), -100.0f)),
                  bright);
    const float P = finiteOr (effect.truePeakDb.load(), -100.0f);
    // The limits are exclusive: -0.5 is red, -2 is yellow and exactly -3 keeps the normal colour.
    drawValueRow (A, g, tr ("TRUE PEAK"), P <= -99.0f ? juce::String ("-inf") : juce::String (P, 1) + tr (" dBTP"),
                  EffectUi::readableOnSection (P > -1.0f ? juce::Colour (meterRed) : P > -3.0f ? juce::Colour (meterYellow)
                                                                                               : bright,
                                               bodyTextContrast));

    A.removeFromTop (std::min (4.0f, A.getHeight()));
    // The graph takes the height left over after the 131 pixels of heading, figure, five rows and
    // gap.
    const auto G = A;
    g.setColour (juce::Colour (scopeBackground));
    g.fillRoundedRectangle (G, 3.0f);
    g.setFont (juce::Font (8.0f));
    // The graph stays dark in every theme: a light theme's dim text turns light on it. Well above
    // the rule: each 8 px number sits just under its grid line, which lightens the rows around
    // it, and a dark text turned only as light as the rule asks showed at 3.2:1.
    const auto graphText = readableOn (dim, juce::Colour (scopeBackground), bodyTextContrast + 2.5);
    for (int v : { 0, -10, -20, -30, -40 })
    {
        const int y = (int) graphY (G, (float) v);
        if (G.getWidth() > 0.0f)
        {
            g.setColour (juce::Colour (sectionBorder).brighter (0.25f));
            g.fillRect (juce::Rectangle<float> (G.getX(), (float) y, G.getWidth(), 1.0f));
        }
        g.setColour (graphText);
        g.drawText (juce::String (v), (int) G.getX() + 2, y + 1, 22, 9, juce::Justification::centredLeft, true);
    }
    g.setColour (juce::Colour (0xCC70A0E0));
    // A target outside the graph's span is drawn on its nearer edge. The line comes before the
    // curves, so they pass over it.
    g.fillRect (juce::Rectangle<float> (G.getX(), (float) (int) graphY (G, T), G.getWidth(), 1.0f));
    {
        juce::Graphics::ScopedSaveState saved (g);
        // Thick strokes and their mitred corners can reach past the graph, so they are clipped to
        // it; the saved state lifts the clip afterwards.
        g.reduceClipRegion (G.toNearestInt());
        drawHistory (G, g, momentaryHistory, dim, 1.0f);
        drawHistory (G, g, shortTermHistory, juce::Colour (meterGreen), 1.6f);
    }
}

void MeterEditor::paintLevels (juce::Graphics& g)
{
    const auto L = levelArea;
    const auto r = juce::Rectangle<int> (L.getX() + 6, L.getY() + 22, L.getWidth() - 12, L.getHeight() - 22);
    // The 62 pixels below the bars hold the three text lines of each channel and the caption at
    // the section's foot.
    const int h = std::max (r.getHeight() - 62, 0);
    const int s = std::min (r.getWidth(), 24);
    // After the scale column and the 6-pixel gap the two bars share the width: in a section 120
    // wide, r is 108 and each bar gets (108 - 24 - 6) / 2 = 39.
    const int w = (r.getWidth() - s - 6) / 2;
    const int y = L.getY() + 22;
    const float rms[2] = { finiteOr (effect.rmsDb[0].load(), -100.0f), finiteOr (effect.rmsDb[1].load(), -100.0f) };
    for (int c = 0; c < 2; ++c)
    {
        const int x = L.getX() + 6 + s + c * (w + 6);
        const juce::Rectangle<float> bar ((float) x, (float) y, (float) w, (float) h);
        g.setColour (juce::Colour (0xFF101014));
        g.fillRect (bar);
        if (const int H1 = (int) (barPosition (peakBar[c]) * (float) h); H1 > 0)
        {
            // The peak bar is faint and full width; the RMS bar is painted over it, opaque and
            // half as wide, so both can be read at once.
            setMeterGradient (bar, g, 0.4f);
            g.fillRect (x, y + h - H1, w, H1);
        }
        if (const int H2 = (int) (barPosition (rms[c]) * (float) h); H2 > 0)
        {
            setMeterGradient (bar, g, 1.0f);
            g.fillRect (x + w / 4, y + h - H2, w / 2, H2);
        }
        g.setColour (peakHold[c] > -1.0f ? juce::Colour (meterRed) : juce::Colours::white);
        // Keeps the mark on the bar: at height 100 an empty reading would put it at y + 100, one
        // row below, and it is held to y + 99. The inner maximum keeps the limits in order when
        // the height is 0.
        const int top = juce::jlimit (y, std::max (y, y + h - 1), y + h - (int) (barPosition (peakHold[c]) * (float) h));
        g.fillRect (x, top, w, 2);
        g.setColour (juce::Colour (sectionBorder));
        g.drawRect (bar, 1.0f);

        int ty = y + h + 2;
        g.setColour (juce::Colour (textDim));
        g.setFont (juce::Font (9.0f).withTypefaceStyle ("Bold"));
        g.drawText (c == 0 ? "L" : "R", x - 3, ty, w + 6, 12, juce::Justification::centred, true);
        ty += 12;
        g.setColour (juce::Colour (textNormal));
        g.setFont (juce::Font (10.0f).withTypefaceStyle ("Semibold"));
        // This is the highest peak since opening or the last reset; the mark on the bar is the
        // falling hold value.
        g.drawText (numberText (peakMax[c]), x - 3, ty, w + 6, 13, juce::Justification::centred, true);
        ty += 13;
        g.setColour (juce::Colour (textDim));
        g.setFont (juce::Font (9.0f));
        g.drawText (numberText (rms[c]), x - 3, ty, w + 6, 12, juce::Justification::centred, true);
    }
    g.setColour (juce::Colour (textDim));
    g.setFont (juce::Font (8.5f));
    // The positions repeat barPosition's mapping, (dB + 60) / 60, so -12 stands at 0.8. A change
    // of range there must be made here too.
    const std::pair<const char*, float> scale[] = { { "0", 1.0f }, { "-6", 0.9f }, { "-12", 0.8f }, { "-18", 0.7f }, { "-24", 0.6f }, { "-36", 0.4f }, { "-48", 0.2f }, { "-60", 0.0f } };
    for (const auto& [text, position] : scale)
        g.drawText (text, L.getX() + 6, (int) ((float) (y + h) - position * (float) h) - 5, s - 3, 10, juce::Justification::centredRight, true);
    g.setFont (juce::Font (8.0f));
    g.drawText (tr ("PEAK max / RMS"), L.getX() + 2, L.getBottom() - 12, L.getWidth() - 4, 10, juce::Justification::centred, true);
}

void MeterEditor::paintScope (juce::Graphics& g)
{
    const auto S = scopeRect.toFloat();
    const float cx = S.getCentreX(), cy = S.getCentreY(), hw = S.getWidth() / 2.0f;
    // The image holds only the traces. Circles and axes are drawn over it on every paint, so they
    // do not fade with it.
    g.drawImageAt (scopeImage, scopeRect.getX(), scopeRect.getY());
    g.setColour (juce::Colour (0x24FFFFFF));
    for (float radius : { 0.95f * hw, 0.475f * hw })
        g.drawEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, 1.0f);
    g.drawLine (cx, S.getY(), cx, S.getBottom(), 1.0f);
    g.drawLine (S.getX(), cy, S.getRight(), cy, 1.0f);
    g.setColour (juce::Colour (0x1AFFFFFF));
    // The diagonals are the paths of a signal in one channel only, because plotScope turns the
    // plane by 45 degrees.
    g.drawLine (S.getX(), S.getY(), S.getRight(), S.getBottom(), 1.0f);
    g.drawLine (S.getRight(), S.getY(), S.getX(), S.getBottom(), 1.0f);
    g.setColour (juce::Colour (sectionBorder));
    g.drawRect (S, 1.0f);
    // 9 px bold letters show their thin strokes paler than their colour: the colour stands well
    // above the small-text ratio.
    const auto labelColour = readableOn (juce::Colour (textDim), juce::Colour (scopeBackground), bodyTextContrast + 1.5);
    g.setFont (juce::Font (9.0f).withTypefaceStyle ("Bold"));
    // Each axis name stands on a plate of the scope's ground, so the circles and diagonals pass
    // under its letter rather than through it.
    const auto label = [&g, labelColour] (const char* name, juce::Rectangle<int> box, juce::Justification justification)
    {
        // Measured in the font set above, so the plate fits the letter. The plate follows the
        // justification, ending at the box's right edge for right-aligned names.
        const auto width = g.getCurrentFont().getStringWidthFloat (name);
        const auto letter = juce::Rectangle<float> (width, g.getCurrentFont().getHeight())
                                .withCentre (box.toFloat().getCentre())
                                .withX (justification.testFlags (juce::Justification::right) ? (float) box.getRight() - width
                                                                                             : (float) box.getX());
        g.setColour (juce::Colour (scopeBackground));
        g.fillRoundedRectangle (letter.expanded (1.5f, 0.0f), 1.5f);
        g.setColour (labelColour);
        g.drawText (name, box, justification, true);
    };
    label ("L", { (int) S.getX() + 2, (int) S.getY() + 3, 12, 11 }, juce::Justification::centredLeft);
    label ("R", { (int) S.getRight() - 15, (int) S.getY() + 3, 12, 11 }, juce::Justification::centredRight);
    label ("M", { (int) cx + 3, (int) S.getY() + 3, 12, 11 }, juce::Justification::centredLeft);
    label ("S", { (int) S.getRight() - 12, (int) cy + 2, 10, 11 }, juce::Justification::centredLeft);
}

void MeterEditor::paintCorrelation (juce::Graphics& g)
{
    const auto B = correlationRect.toFloat();
    // Limited for the bar only; the caption prints the smoothed value itself.
    const float k = juce::jlimit (-1.0f, 1.0f, correlation);
    const float cx = B.getX() + B.getWidth() * 0.5f;
    g.setColour (juce::Colour (scopeBackground));
    g.fillRoundedRectangle (B, 3.0f);
    g.setColour (juce::Colour (k < 0.0f ? meterRed : k < 0.3f ? meterYellow
                                                              : meterGreen)
                     .withAlpha ((juce::uint8) 0xD9));
    // Maps -1 to the left end and +1 to the right. On a 200-pixel bar, 0.5 gives 150 and fills
    // from 100 to 150, while -0.25 gives 75 and fills from 75 to 100; the minimum and the absolute
    // difference let one rectangle serve both signs.
    const float p = B.getX() + (k * 0.5f + 0.5f) * B.getWidth();
    g.fillRect (juce::Rectangle<float> (std::min (p, cx), B.getY() + 2.0f, std::abs (p - cx), B.getHeight() - 4.0f));
    g.setColour (juce::Colours::white);
    // Keeps the value visible at zero, where the fill has no width.
    g.fillRect (juce::Rectangle<float> (p - 1.0f, B.getY(), 2.0f, B.getHeight()));
    g.setColour (juce::Colour (sectionBorder));
    g.drawRoundedRectangle (B.getX() + 0.5f, B.getY() + 0.5f, std::max (B.getWidth() - 1.0f, 0.0f), std::max (B.getHeight() - 1.0f, 0.0f), 3.0f, 1.0f);
    if (B.getHeight() > 0.0f)
        g.fillRect (juce::Rectangle<float> ((float) (int) cx, B.getY(), 1.0f, B.getHeight()));
    g.setColour (juce::Colour (textDim));
    g.setFont (juce::Font (9.0f).withTypefaceStyle ("Bold"));
    g.drawText ("-1", juce::Rectangle<float> (B.getX(), B.getBottom() + 1.0f, 20.0f, 10.0f), juce::Justification::centredLeft, true);
    g.drawText ("0", juce::Rectangle<float> (B.getX() + B.getWidth() / 2.0f - 10.0f, B.getBottom() + 1.0f, 20.0f, 10.0f), juce::Justification::centred, true);
    g.drawText ("+1", juce::Rectangle<float> (B.getRight() - 20.0f, B.getBottom() + 1.0f, 20.0f, 10.0f), juce::Justification::centredRight, true);
    g.drawText (tr ("CORRELATION  ") + juce::String (correlation, 2), juce::Rectangle<float> (B.getX(), B.getY() - 12.0f, B.getWidth(), 11.0f),
                juce::Justification::centred, true);
}
