/*
 * Turns an effect's output peaks into two falling bars and a held peak number. Each timer tick
 * takes the peaks, converts them to dB, updates the stored display values and asks for a repaint
 * when the picture would change. Painting works from those stored values and does not touch the
 * effect's peaks. The OutMeter functions hold the level arithmetic and the bar drawing and keep no
 * state between calls.
 */
#include "ui/controls/OutLevelMeter.h"

#include "ui/controls/EffectSection.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
constexpr float scaleDb[] = { -60.0f, -50.0f, -40.0f, -30.0f, -20.0f, -15.0f, -10.0f, -6.0f, -3.0f, 0.0f };
// Paired by index with scaleDb, so both tables need the same length and ascending order. The
// spacing is uneven: the top 20 dB take 58 % of the bar.
constexpr float scaleFraction[] = { 0.0f, 0.05f, 0.11f, 0.22f, 0.42f, 0.54f, 0.65f, 0.77f, 0.88f, 1.0f };

struct ScaleLabel
{
    const char* text;
    float fraction;
};
// Listed from the top down, an order scaleRows() relies on. Each fraction repeats the
// scaleFraction entry of its level, so change them together.
constexpr ScaleLabel scaleLabels[] = { { "0", 1.0f }, { "-10", 0.65f }, { "-20", 0.42f }, { "-30", 0.22f }, { "-40", 0.11f } };
constexpr int scaleRowHeight = 10;
} // namespace

namespace OutMeter
{
float fraction (float levelDb)
{
    // A NaN would pass the clamp, fail every comparison below and come out as a full bar.
    if (! std::isfinite (levelDb))
        return 0.0f;
    const auto d = juce::jlimit (-60.0f, 0.0f, levelDb);
    for (size_t i = 1; i < std::size (scaleDb); ++i)
    {
        if (d <= scaleDb[i])
        {
            // Linear between neighbouring points: -8 dB lies halfway from -10 to -6, so the result
            // is 0.65 + 0.5 * 0.12 = 0.71.
            const auto t = (d - scaleDb[i - 1]) / (scaleDb[i] - scaleDb[i - 1]);
            return scaleFraction[i - 1] + t * (scaleFraction[i] - scaleFraction[i - 1]);
        }
    }
    return 1.0f;
}

float peakToDb (float peak)
{
    // Written as a negated comparison so that NaN lands here too.
    if (! (peak > 0.00001f) || ! std::isfinite (peak))
        return -100.0f;
    return std::max (-100.0f, 20.0f * std::log10 (peak));
}

juce::String peakText (float peakDb)
{
    return peakDb <= -60.0f ? juce::String ("-inf") : juce::String (peakDb, 1);
}

std::vector<ScaleRow> scaleRows (int bottom, int fullHeight)
{
    std::vector<ScaleRow> rows;
    for (const auto& label : scaleLabels)
    {
        // With bottom 100 and height 64 the rows start at 31, 53, 68 and 80; -40 would start at
        // 87, before 90, and is skipped.
        const auto y = (int) ((float) bottom - label.fraction * (float) fullHeight) - scaleRowHeight / 2;
        if (rows.empty() || y >= rows.back().y + scaleRowHeight)
            rows.push_back ({ label.text, y });
    }
    return rows;
}

juce::uint32 readoutColour()
{
    return isLightTheme() ? textNormal : 0xFFFFFFFFu;
}

void paintBars (juce::Graphics& g, juce::Rectangle<int> box, float leftDb, float rightDb, int scaleX, int scaleWidth)
{
    g.setColour (juce::Colour (meterBg));
    g.fillRoundedRectangle (box.toFloat(), 2.0f);
    g.setColour (juce::Colour (sectionBorder));
    g.drawRoundedRectangle ((float) box.getX() + 0.5f, (float) box.getY() + 0.5f, (float) std::max (box.getWidth() - 1, 0),
                            (float) std::max (box.getHeight() - 1, 0), 2.0f, 1.0f);

    // A box 26 px wide gives bars of 10 px, with 2 px at each side and between them. Widths of 7
    // px or less give 0 or -1, which the loop skips.
    const auto barW = (std::max (box.getWidth(), 4) - 6) / 2;
    const auto fullH = std::max (box.getHeight(), 8) - 8;
    const auto top = box.getY() + 4;
    const auto bottom = top + fullH;
    const auto x0 = box.getX() + 2;
    const auto x1 = x0 + barW + 2;

    for (const auto& [x, level] : { std::pair { x0, leftDb }, std::pair { x1, rightDb } })
    {
        if (barW <= 0 || fullH <= 0)
            continue;
        g.setColour (juce::Colour (0xFF101014u));
        g.fillRect (x, top, barW, fullH);
        const auto lit = (int) (fraction (level) * (float) fullH);
        if (lit > 0)
        {
            // The gradient spans the whole bar, not the lit part, so a colour stands for a fixed
            // level and a low bar shows just its green end.
            juce::ColourGradient gradient (juce::Colour (meterRed), (float) x, (float) top, juce::Colour (meterGreen),
                                           (float) x, (float) bottom, false);
            gradient.addColour (0.15, juce::Colour (meterRed));
            gradient.addColour (0.3, juce::Colour (meterYellow));
            g.setGradientFill (gradient);
            g.fillRect (x, bottom - lit, barW, lit);
        }
    }

    g.setColour (EffectUi::readableOnSection (juce::Colour (textDim), bodyTextContrast));
    g.setFont (ZantuLook::font (9.0f, "Regular"));
    for (const auto& row : scaleRows (bottom, fullH))
        g.drawText (row.text, scaleX, row.y, std::max (scaleWidth - 3, 0), scaleRowHeight, juce::Justification::centredRight, true);
}
} // namespace OutMeter

OutLevelMeter::OutLevelMeter (InsertEffect& e) : effect (e)
{
    startTimerHz (30);
}

OutLevelMeter::~OutLevelMeter()
{
    stopTimer();
}

void OutLevelMeter::timerCallback()
{
    const auto leftDb = OutMeter::peakToDb (effect.outPeakL.exchange (0.0f));
    const auto rightDb = OutMeter::peakToDb (effect.outPeakR.exchange (0.0f));

    const auto oldLeft = displayLeft, oldRight = displayRight;
    displayLeft = OutMeter::fallen (displayLeft, leftDb);
    displayRight = OutMeter::fallen (displayRight, rightDb);
    peakDb = std::max ({ peakDb, leftDb, rightDb });

    const auto text = OutMeter::peakText (peakDb);
    // Comparing the text instead of the number keeps the spoken description still while the
    // readout shows the same decimal.
    if (text != peakText)
    {
        peakText = text;
        setTitle (tr ("Output level"));
        setDescription (tr ("Peak ") + (text == "-inf" ? juce::String ("minus infinity") : text + " dB")
                        + tr (". Click to reset."));
        repaint();
    }
    else if (std::abs (displayLeft - oldLeft) > 0.01f || std::abs (displayRight - oldRight) > 0.01f)
    {
        repaint();
    }
}

void OutLevelMeter::mouseDown (const juce::MouseEvent& e)
{
    if (e.y > 35)
        return;
    // The bars are left alone and go on falling; the next poll starts the held peak afresh.
    peakDb = -100.0f;
    peakText = "-inf";
    repaint();
}

void OutLevelMeter::paint (juce::Graphics& g)
{
    const auto W = getWidth(), H = getHeight();
    EffectUi::drawSection (g, getLocalBounds(), tr ("OUT"), false);

    // For a 60 by 200 meter: a is 52, the labels get 22, the box is 26 wide at x 30, and it runs
    // from y 32 to 196.
    const auto a = std::max (W - 8, 0);
    const auto textH = std::min (std::max (H - 24, 0), 12);
    const auto labelW = std::min (a, 22);
    const auto boxW = std::min (a - labelW, 26);
    const auto boxX = a + 4 - boxW;
    const auto boxY = textH + 20;
    const auto boxH = std::max (H - 24, 0) - textH;

    g.setColour (juce::Colour (peakDb >= 0.0f ? 0xFFFF2A2Au : OutMeter::readoutColour()));
    g.setFont (ZantuLook::font (9.0f, "Bold"));
    g.drawText (peakText, a + 4 - std::min (a, 26), 20, std::min (a, 26), textH, juce::Justification::centred, true);

    OutMeter::paintBars (g, { boxX, boxY, boxW, boxH }, displayLeft, displayRight, 4, labelW);
}
