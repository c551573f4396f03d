/*
 * Runs a channel's high-pass and low-pass cutoff knobs with their frequency labels and sidechain
 * chips, filter 0 being the high-pass and 1 the low-pass throughout. The constructor sets the
 * controls up silently, and wireControls() then connects them to the host. A knob's change goes to
 * the host as an edit first, and then through filterChanged(), which renews the label, starts a
 * hold time and keeps the two cutoffs from crossing. layOut() works in the band's own coordinates
 * and hands the strip its rectangles, while paint() draws in the strip's. filterLive decides for
 * each filter whether its label or its painted caption fills the shared place.
 */
#include "ui/strip/sections/FilterSection.h"

#include "ui/strip/sections/ControlIds.h"

#include "platform/JuceCompat.h"

#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/TextHelpers.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/sections/SectionPaint.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
using Rect = juce::Rectangle<int>;
using namespace SectionPaint;

// Skew that puts 1000 Hz at the middle of the knob's travel: the slider raises the value's share
// of the range to this power, and 980 / 19980 to the power of about 0.23 is 0.5.
double filterSkew()
{
    return std::log (0.5) / std::log ((1000.0 - 20.0) / (20000.0 - 20.0));
}
} // namespace

FilterSection::FilterSection (Host& hostIn, ChannelModel& modelIn, const Rect& hpfTextAreaIn, const Rect& lpfTextAreaIn)
    : host (hostIn), model (modelIn), hpfTextArea (hpfTextAreaIn), lpfTextArea (lpfTextAreaIn)
{
    // The band itself lets clicks through to what lies behind it; its knobs and chips still take
    // theirs.
    setInterceptsMouseClicks (false, true);

    // The high- and low-pass filter knobs and their labels.
    for (auto* knob : { &hpfKnob, &lpfKnob })
    {
        const bool high = knob == &hpfKnob;
        knob->setSliderStyle (juce::Slider::RotaryHorizontalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob->setRange (20.0, 20000.0, 0.0);
        knob->setSkewFactor (filterSkew());
        // Each filter starts at the end of the range where it cuts least, which is also its
        // double-click value. No notification is sent.
        knob->setValue (high ? 20.0 : 20000.0, juce::dontSendNotification);
        // Angles run clockwise from the top, so the knob turns 270 degrees, from 225 to 495, and
        // stops at its ends.
        knob->setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
        knob->setDoubleClickReturnValue (true, high ? 20.0 : 20000.0);
        knob->textFromValueFunction = [high] (double hz)
        { return FilterKnob::valueText (hz, ! high); };
    }
    lpfKnob.getProperties().set ("arcFromEnd", true);
    hpfKnob.setComponentID (ControlIds::hpf);
    lpfKnob.setComponentID (ControlIds::lpf);
    hpfLabel.setComponentID (ControlIds::hpfLabel);
    lpfLabel.setComponentID (ControlIds::lpfLabel);
    hpfScChip.setComponentID (ControlIds::hpfSidechain);
    lpfScChip.setComponentID (ControlIds::lpfSidechain);
    for (auto* label : { &hpfLabel, &lpfLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setFont (juce::Font (juce::FontOptions (9.0f)));
        label->setColour (juce::Label::textColourId, juce::Colour (::textDim));
    }
    addAndMakeVisible (hpfKnob);
    addAndMakeVisible (lpfKnob);

    // The filters' sidechain chips.
    for (int f = 0; f < 2; ++f)
    {
        auto& chip = f == 0 ? hpfScChip : lpfScChip;
        const juce::String x = f == 0 ? "HPF" : "LPF";
        chip.setTitle (tr (x) + tr (" sidechain"));
        chip.setDescription (tr ("Opens the ") + tr (x) + tr (" sidechain panel: the cutoff follows the level of another channel"));
        chip.setTooltip (tr (x)
                         + tr (" sidechain: the cutoff follows the level of another channel (orange = on). Right-click the knob "
                               "for the menu."));
        chip.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (chip);
    }
    addAndMakeVisible (hpfLabel);
    addAndMakeVisible (lpfLabel);
}

std::unique_ptr<juce::AccessibilityHandler> FilterSection::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

void FilterSection::wireControls()
{
    // The second argument takes in the knob's child components too, so the pointer over one of
    // them also reaches the hover listener.
    hpfKnob.addMouseListener (&filterHoverListeners[0], true);
    lpfKnob.addMouseListener (&filterHoverListeners[1], true);
    // A knob's change is an edit of the model's cutoff (which takes the other filter along past
    // it): a gesture's reaches the linked channels on the mixer model's linked law, a change set
    // beside the knob this channel alone; the knobs follow their models (showModel).
    hpfKnob.onValueChange = [this]
    { takeKnobValue (0); };
    lpfKnob.onValueChange = [this]
    { takeKnobValue (1); };
    hpfScChip.isActive = [this]
    { return host.filterFollowsKey (0); };
    lpfScChip.isActive = [this]
    { return host.filterFollowsKey (1); };
    hpfScChip.onClick = [this]
    { host.showFilterScPanel (0); };
    lpfScChip.onClick = [this]
    { host.showFilterScPanel (1); };
    for (int f = 0; f < 2; ++f)
        filterHoverListeners[(size_t) f].callback = [this, f] (bool inside)
        {
            filterHovered[(size_t) f] = inside;
            isLiveFeedbackDue();
        };
    // Called directly and not through takeKnobValue(), so the labels are filled in without sending
    // an edit to the host.
    filterChanged (0);
    filterChanged (1);
    // Must follow the two calls above, which may each start a hold; cleared here, the section does
    // not begin as though a knob had just been moved.
    filterHoldUntilMs = {};
    isLiveFeedbackDue();
}

void FilterSection::takeKnobValue (int filter)
{
    const auto& knob = filter == 0 ? hpfKnob : lpfKnob;
    const auto reach = knob.userGesture ? ChannelEdit::Reach::linked : ChannelEdit::Reach::alone;
    host.applyEdit (ChannelEdit::set (filter == 0 ? "hpf" : "lpf", knob.getValue(), 0, reach));
    filterChanged (filter);
}

// Brings the section into line with a moved knob. The hold runs 1500 ms from the latest change, so
// a change at 10000 ms holds until 11500, and a later one pushes that on. Values that arrive while
// the host is applying settings start no hold.
void FilterSection::filterChanged (int filter)
{
    constexpr double filterHoldMs = 1500.0;
    auto& knob = filter == 0 ? hpfKnob : lpfKnob;
    auto& other = filter == 0 ? lpfKnob : hpfKnob;
    setFilterLabel (filter);
    if (! host.applyingSettings())
        filterHoldUntilMs[(size_t) filter] = filterClockMs() + filterHoldMs;
    isLiveFeedbackDue();
    // The knob just moved wins and pushes the other along: the high-pass turned to 3000 Hz with
    // the low-pass at 2000 takes the low-pass to 3000. Equal cutoffs are allowed.
    if (hpfKnob.getValue() > lpfKnob.getValue())
    {
        // Silent, since a notification would send a second edit through the other knob's
        // takeKnobValue(). Its label therefore has to be renewed by hand on the next line.
        other.setValue (knob.getValue(), juce::dontSendNotification);
        setFilterLabel (1 - filter);
    }
}

// Held in a replaceable function. Whatever is assigned must count in milliseconds, because
// filterChanged() adds its hold time to the result.
std::function<double()> FilterSection::filterClockMs = []
{ return juce::Time::getMillisecondCounterHiRes(); };

void FilterSection::setFilterLabel (int filter)
{
    auto& knob = filter == 0 ? hpfKnob : lpfKnob;
    auto& label = filter == 0 ? hpfLabel : lpfLabel;
    const auto hz = knob.getValue();
    // "Off" begins slightly inside the ends of the range, so a knob at 20.3 Hz already reads as
    // off while one at 21 Hz shows its frequency.
    const bool off = filter == 0 ? hz <= 20.5 : hz >= 19950.0;
    label.setText (off ? tr ("off") : formatFrequency (hz), juce::dontSendNotification);
}

juce::String FilterSection::badgeText (int filter) const
{
    const auto& sc = filter == 0 ? model.settings().hpfSc : model.settings().lpfSc;
    // A source with an amount of exactly zero gives no badge, as if no source were chosen.
    if (sc.src <= 0 || sc.amount == 0.0)
        return {};
    int kind = 0, n = 0;
    // Sources come in blocks of 100 up to 599 and in blocks of 300 from 600, where the numbers go
    // on from 100. Both ranges give the same kinds: 150 and 950 are both kind 1, letter "I". Kinds
    // other than 1 and 2 get no letter.
    if (sc.src <= 599)
    {
        kind = (sc.src - 1) / 100;
        n = (sc.src - 1) % 100;
    }
    else
    {
        kind = (sc.src - 600) / 300;
        n = (sc.src - 600) % 300 + 100;
    }
    const juce::String letter = kind == 1 ? "I" : kind == 2 ? "A"
                                                            : "";
    return "SC" + letter + juce::String (n);
}

// The height left below the caption, `below`, picks the arrangement. Under 12 px nothing fits and
// the knobs are parked; from 24 a 10 px text line comes above them; up to 42 a chip may sit beside
// its knob; from 43 the chips get a row underneath. Chips also need a wide band.
void FilterSection::layOut (Rect area, int stripW, bool filterOn, Rect& hpfCell, Rect& lpfCell, Rect& hpfTextAreaOut, Rect& lpfTextAreaOut)
{
    // The band is laid out in its own coordinates; the cells and caption places are handed back
    // in the strip's. The component reaches on to the strip's right edge, as the input band's does.
    bandArea = area.withZeroOrigin();
    // Only the component is widened to the strip's edge; bandArea keeps the given size, and
    // paint() draws the panel from that.
    setBounds (area.isEmpty() ? area : area.withRight (std::max (stripW, area.getRight())));
    const auto origin = area.getPosition();
    const auto W = stripW;
    Rect hpfText, lpfText;
    {
        const auto x = 0, y = 0, h = area.getHeight();
        const auto iw = innerWidth (area);
        const auto cap = captionOf (area);
        const auto below = std::max (h - 4, 0) - cap;
        const bool wide = W >= 58 && iw >= 60;
        int top = y + cap + 2, cellH = below;
        Rect chipRow;
        if (below >= 24)
        {
            const auto m = std::max (iw, 4) - 4;
            hpfText = Rect (x + 6, y + cap + 2, m / 2, 10);
            // The second text takes the odd pixel: with iw at 61, m is 57 and the widths are 28
            // and 29. The cells below are split in the same way.
            lpfText = Rect (x + 6 + m / 2, y + cap + 2, m - m / 2, 10);
            top = y + cap + 12;
            if (below >= 43 && wide)
            {
                chipRow = Rect (x + 4, y + h - 17, iw, 15);
                // Takes off 10 px for the text line and 15 for the chips, so the cells end at h -
                // 17, exactly where the chip row starts.
                cellH = below - 25;
            }
            else
            {
                cellH = below - 10;
            }
        }
        const auto hpf = box (x + 4, top, iw / 2, cellH);
        const auto lpf = box (x + 4 + iw / 2, top, iw - iw / 2, cellH);
        // Just under the band and so outside this component's bounds, where a child is clipped
        // away without being hidden or given an empty size.
        const Rect parked (x, y + h + 2, 10, 10);
        hpfLabel.setBounds (present (hpfText) ? hpfText : parked);
        lpfLabel.setBounds (present (lpfText) ? lpfText : parked);
        for (auto* l : { &hpfLabel, &lpfLabel })
        {
            // Labels lie in front of the other controls, so they must let the mouse through.
            l->setInterceptsMouseClicks (false, false);
            l->toFront (false);
        }
        // These start empty, and a column left empty hides its chip in the loop further down.
        std::array<Rect, 2> chipColumns;
        if (below < 12)
        {
            hpfKnob.setBounds (parked);
            lpfKnob.setBounds (parked);
        }
        else if (below < 43)
        {
            for (int f = 0; f < 2; ++f)
            {
                const auto& cell = f == 0 ? hpf : lpf;
                auto& knob = f == 0 ? hpfKnob : lpfKnob;
                const auto cw = cell.getWidth(), ch = cell.getHeight();
                const auto side = std::min (cw - 4, ch);
                int avail = cw - 4;
                // The chip goes beside the knob only if 24 px remain next to a full-size knob. A
                // cell 60 wide and 20 high has 60 - 4 - 20 = 36 to spare, so the chip column takes
                // 24 and the 20 px knob is centred in the remaining 32.
                if (wide && cw - 4 - side >= 24)
                {
                    chipColumns[(size_t) f] = Rect (cell.getRight() - 26, top, 24, ch);
                    avail = cw - 28;
                }
                const auto kw = std::min (avail, side);
                knob.setBounds (box (cell.getX() + 2 + (avail - kw) / 2, top + (ch - side) / 2, kw, side));
            }
        }
        else
        {
            hpfKnob.setBounds (box (hpf.getX() + 2, top, hpf.getWidth() - 4, hpf.getHeight()));
            lpfKnob.setBounds (box (lpf.getX() + 2, top, lpf.getWidth() - 4, lpf.getHeight()));
            if (wide)
            {
                chipColumns[0] = Rect (x + 4, chipRow.getY(), iw / 2, 15);
                chipColumns[1] = Rect (x + 4 + iw / 2, chipRow.getY(), iw - iw / 2, 15);
            }
        }
        for (int f = 0; f < 2; ++f)
        {
            auto& chip = f == 0 ? hpfScChip : lpfScChip;
            const auto& c = chipColumns[(size_t) f];
            if (below < 12 || ! present (c))
            {
                chip.setBounds ({});
                chip.setVisible (false);
                continue;
            }
            // A chip is 30 px wide, or 2 px less than a column under 32: the 24 px column gives
            // 22.
            const auto s = c.getWidth() < 32 ? c.getWidth() - 2 : 30;
            chip.setBounds (box (c.getX() + (c.getWidth() - s) / 2, c.getY() + (c.getHeight() - 13) / 2, s, 13));
            chip.setVisible (filterOn);
            chip.toFront (false);
        }
        hpfKnob.setVisible (filterOn);
        lpfKnob.setVisible (filterOn);
        // Must come before the labels' visibility and the returned areas are set: emptying both
        // texts here hides the labels and also stops paint() from drawing captions.
        if (! filterOn || hpfText.getBottom() > area.getHeight())
            hpfText = lpfText = {};
        // Shown only while the filter is live; paint() skips the caption in exactly that case, so
        // the two never overlap.
        hpfLabel.setVisible (filterOn && filterLive[0] && present (hpfText));
        lpfLabel.setVisible (filterOn && filterLive[1] && present (lpfText));
        hpfCell = hpf + origin;
        lpfCell = lpf + origin;
    }
    hpfTextAreaOut = hpfText.isEmpty() ? Rect() : hpfText + origin;
    lpfTextAreaOut = lpfText.isEmpty() ? Rect() : lpfText + origin;
}

void FilterSection::paint (juce::Graphics& g)
{
    // Drawn from the strip's origin, in the strip's coordinates, as the input band is.
    g.setOrigin (-getPosition());
    const auto filterArea = bandArea + getPosition();
    sectionPanel (g, filterArea, host.filterCaption());

    // Filter captions.
    if (present (hpfTextArea) && present (lpfTextArea))
    {
        g.setFont (boldFont (9.0f));
        for (int f = 0; f < 2; ++f)
        {
            if (filterLive[(size_t) f])
                continue;
            const auto badge = badgeText (f);
            const auto& textArea = f == 0 ? hpfTextArea : lpfTextArea;
            // A taken-over filter's orange is moved where it does not read on the section's glass
            // as small text.
            g.setColour (badge.isNotEmpty() ? readableOnGlassIn (juce::Colour (0xffff9f1c), bodyTextContrast + 0.2, filterArea, textArea)
                                            : juce::Colour (textNormal));
            const auto text = tr (f == 0 ? "HPF" : "LPF") + (badge.isNotEmpty() ? " " + badge : juce::String());
            // One pixel kept free at each side, so the two captions of a narrow strip never touch.
            g.drawFittedText (text, textArea.reduced (1, 0), juce::Justification::centred, 1);
        }
    }
}

void FilterSection::ScChip::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // A chip whose isActive has not been set yet is drawn as off.
    const bool on = isActive != nullptr && isActive();
    // Half a pixel of inset keeps the 1 px outline inside the bounds and on whole pixels; the
    // lower limit of 0 covers a chip with empty bounds.
    const juce::Rectangle<float> r (0.5f, 0.5f, (float) std::max (0, getWidth() - 1), (float) std::max (0, getHeight() - 1));

    const auto chipBase = juce::Colour (textBright);
    // Off, the tint grows from about 7% opacity at rest to 14% under the mouse and 20% when
    // pressed. An active chip changes only when pressed.
    const auto offTint = chipBase.withAlpha ((juce::uint8) (down ? 0x33 : highlighted ? 0x24
                                                                                      : 0x12));
    g.setColour (on ? juce::Colour (down ? 0xf2e8963au : 0xd9e8963au) : offTint);
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (juce::Colour (on ? 0xffe8963au : 0xff5a5a64u));
    g.drawRoundedRectangle (r, 3.0f, 1.0f);

    // Off, the text keeps to the theme's secondary colour on a light panel and to a light grey on
    // a dark one, moved where it would not read as small text on the faint chip over the glass.
    const auto lightPanel = perceivedBrightness (juce::Colour (sectionBg)) > 0.6f;
    // The glass varies from top to bottom, so the text is checked against its top, middle and
    // bottom colours, each under the current tint. One ground that fails is enough to have the
    // colour adjusted.
    const juce::Colour chipGrounds[] = { glassPanelTopColour().overlaidWith (offTint), juce::Colour (sectionBg).overlaidWith (offTint),
                                         glassPanelBottomColour().overlaidWith (offTint) };
    const auto offText = lightPanel ? juce::Colour (textDim) : juce::Colour (0xffb0b0b8u);
    const auto offReads = std::all_of (std::begin (chipGrounds), std::end (chipGrounds), [offText] (juce::Colour ground)
                                       { return colourContrast (offText, ground) >= bodyTextContrast + 0.1; });
    g.setColour (on ? juce::Colour (0xff201408u) : offReads ? offText
                                                            : readableOnAll (offText, chipGrounds, bodyTextContrast));
    g.setFont (juce::Font (juce::FontOptions (10.0f, juce::Font::bold)));
    g.drawText ("SC", getLocalBounds(), juce::Justification::centred, false);
}
