// The fader section's controls (their own classes: the round switches, the fader and its
// value box, the step buttons and the meter overlay), how they are made and added to the strip,
// where they go in the section's bands, and the fader band's scale, meter well and VCA tags; the
// fader's gestures are FaderSlider.cpp's.

#include "ui/strip/sections/FaderSection.h"

#include "ui/strip/sections/ControlIds.h"

#include "platform/JuceCompat.h"

#include "mixer/ChannelEdit.h"
#include "mixer/MeterLaw.h"
#include "platform/A11y.h"
#include "ui/controls/HelpText.h"
#include "ui/controls/Mods.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/KeyFill.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/sections/SectionPaint.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace
{
using Rect = juce::Rectangle<int>;

constexpr juce::uint32 armColour = 0xffe5352b;

using SectionPaint::darkenBy;
using SectionPaint::lightenBy;

using SectionPaint::box;
using SectionPaint::captionOf;
using SectionPaint::innerWidth;
using SectionPaint::present;

juce::Font boldFont (float height)
{
    return juce::Font (juce::FontOptions (height, juce::Font::bold));
}

juce::Font plainFont (float height)
{
    return juce::Font (juce::FontOptions (height));
}

// Half a pixel in from the edge and one pixel smaller, so that a one-pixel line covers whole
// pixels and is not blurred across two.
void strokeOutline (juce::Graphics& g, const Rect& r, float corner, float thickness)
{
    g.drawRoundedRectangle ((float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) std::max (0, r.getWidth() - 1),
                            (float) std::max (0, r.getHeight() - 1), corner, thickness);
}

/** The fader drawn as a rotary knob or as a vertical fader. */
void styleFader (FaderSection::FaderSlider& fader, bool knobs)
{
    fader.knobMode = knobs;
    fader.setSliderStyle (knobs ? juce::Slider::RotaryHorizontalVerticalDrag : juce::Slider::LinearVertical);
}
} // namespace

//==================================================================================================
FaderSection::FaderSection()
    : muteButton ("M", ::muteRed), soloButton ("S", ::soloYellow), safeButton ("SAFE", ::safeBlue), armButton ("R", armColour)
{
    meterOverlay.setInterceptsMouseClicks (false, false);
    const std::pair<juce::Component*, const char*> ids[] = { { &panKnob, ControlIds::pan },
                                                             { &fader, ControlIds::fader },
                                                             { &faderValueBox, ControlIds::faderValue },
                                                             { &faderUpButton, ControlIds::faderUp },
                                                             { &faderDownButton, ControlIds::faderDown },
                                                             { &peakLabel, ControlIds::peak },
                                                             { &muteButton, ControlIds::mute },
                                                             { &soloButton, ControlIds::solo },
                                                             { &safeButton, ControlIds::safe },
                                                             { &armButton, ControlIds::arm } };
    for (const auto& [control, id] : ids)
        control->setComponentID (id);
}

// Connects the controls' callbacks to the host. The host and the model are kept as plain pointers
// and the callbacks capture them, so both must outlive the use of these controls. Until this has
// run, setPan, setPanWidth and setPanMode do nothing.
void FaderSection::wireControls (Host& hostIn, ChannelModel& modelIn)
{
    auto* const h = &hostIn;
    host = &hostIn;
    model = &modelIn;
    // Each pan control gesture says its change once: the value a drag, a wheel, a key, a typed
    // entry or an assistive set moved (the model's step of it reaches the linked channels), or
    // the reset or mode operation it made; the control shows the model's values after it.
    const auto edit = [this, h] (const ChannelEdit& change)
    {
        h->applyEdit (change);
        showPan (model->settings());
    };
    // A drag of a Stereo Pan edge moves the width and the pan at once: each value the control
    // holds and the model not yet is its own edit, both read before the first, since the
    // control shows its model's values as each is taken.
    const auto sendMoved = [this, h] (float)
    {
        const auto pan = panKnob.pan, width = panKnob.width;
        // The control holds floats and the model doubles, so the model's value is narrowed first:
        // a double such as 0.1 would otherwise differ from its own float copy and send an edit for
        // a value that had not moved.
        const bool widthMoved = width != (float) model->settings().panWidth, panMoved = pan != (float) model->settings().panValue;
        if (widthMoved)
            h->applyEdit (ChannelEdit::set ("panWidth", width));
        if (panMoved)
            h->applyEdit (ChannelEdit::set ("pan", pan));
        showPan (model->settings());
    };
    // Both callbacks share one function, which ignores the delta it is given and compares the
    // control with the model, so either of them can send both values.
    panKnob.onPanDelta = sendMoved;
    panKnob.onWidthDelta = sendMoved;
    panKnob.onReset = [edit] (bool withWidth)
    { edit (ChannelEdit::panReset (withWidth)); };
    panKnob.onModeOperation = [edit] (int operation)
    { edit (ChannelEdit::panModeOperation (operation)); };
    // The fader's level, whose step the linked channels take on the fader's law; Option sets
    // this fader and every linked one to 0 dB.
    fader.onValueChange = [this, h]
    {
        h->applyEdit (ChannelEdit::set ("fader", fader.getValue()));
        faderValueBox.repaint();
    };
    fader.onMenu = [h]
    { h->showFaderMenu(); };
    fader.onOptionClick = [h] (const juce::MouseEvent&)
    { h->applyEdit (ChannelEdit::set ("fader", 0.0, 0, ChannelEdit::Reach::sameValue)); };
    fader.onDoubleClick = [this]
    { faderValueBox.startEdit(); };
    faderDownButton.onClick = [this]
    { stepFader (-0.1); };
    faderUpButton.onClick = [this]
    { stepFader (0.1); };

    struct ToggleInfo
    {
        RoundToggle FaderSection::*member;
        const char* word;
        const char* title;
    };
    for (const auto& t : { ToggleInfo { &FaderSection::muteButton, "mute", "Mute" }, ToggleInfo { &FaderSection::soloButton, "solo", "Solo" },
                           ToggleInfo { &FaderSection::safeButton, "safe", nullptr }, ToggleInfo { &FaderSection::armButton, "arm", "Record arm" } })
    {
        // The toggle is reached through a member pointer, which the modified click and the paint
        // drag pass on, so that the host can find the same toggle on other strips.
        auto& toggle = this->*(t.member);
        const auto member = t.member;
        // A click's state is the channel's switch, which the linked channels take.
        toggle.onClick = [h, &toggle, word = t.word]
        { h->applyEdit (ChannelEdit::switchTo (word, toggle.getToggleState())); };
        // The safe toggle has no title and so gets no onModifiedClick; a Command or Option click
        // on it goes on as an ordinary click in RoundToggle::mouseUp. For the others the title is
        // translated at the click, in the language then in use.
        if (t.title != nullptr)
        {
            const juce::String title (t.title);
            toggle.onModifiedClick = [h, member, title] (const juce::MouseEvent& e)
            { return h->exclusiveToggle (member, e, tr (title)); };
        }
        toggle.onPaintDrag = [h, member] (const juce::MouseEvent& e, bool target)
        { h->applyToggleToStripsUnder (member, e, target); };
    }
}

void FaderSection::setPan (float pan) { setPanAlone ("pan", pan); }

void FaderSection::setPanWidth (float width) { setPanAlone ("panWidth", width); }

void FaderSection::setPanMode (bool stereo) { setPanAlone ("panMode", stereo ? 1.0 : 0.0); }

// Reach::alone sets the value on this channel without the linked ones, where the knob's own
// gestures use the edit's default reach. The control is then redrawn from the model, so it shows
// what the model holds and not what was asked for.
void FaderSection::setPanAlone (const char* id, double value)
{
    if (host != nullptr && model != nullptr)
    {
        host->applyEdit (ChannelEdit::set (id, value, 0, ChannelEdit::Reach::alone));
        showPan (model->settings());
    }
}

void FaderSection::showPan (const ChannelSettings& s)
{
    if (auto& k = panKnob; k.pan != s.panValue || k.width != s.panWidth || k.widthMode != (s.panMode > 0))
    {
        k.widthMode = s.panMode > 0;
        k.width = (float) s.panWidth;
        k.pan = (float) s.panValue;
        k.repaint();
    }
}

// The tooltip and the accessible description change with the style, since the gestures they
// explain differ between a knob and a fader.
void FaderSection::showFaderAsKnob (bool knobs)
{
    styleFader (fader, knobs);
    const auto help = helpText (knobs ? "h.s.faderKnob" : "h.s.fader");
    fader.setTooltip (help);
    fader.setDescription (help);
}

void FaderSection::addControlsTo (juce::Component& strip, bool knobs)
{
    // The pan knob.
    strip.addAndMakeVisible (panKnob);

    // The fader (a knob when faders show as knobs) and its value box.
    styleFader (fader, knobs);
    // The slider's own text box is off because faderValueBox shows and edits the level. The
    // starting 0 dB is set without notification, so that building a strip sends no edit to its
    // channel.
    fader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    fader.setValue (0.0, juce::dontSendNotification);
    strip.addAndMakeVisible (fader);
    strip.addAndMakeVisible (faderValueBox);

    // The fader's 0.1 dB down and up buttons, repeating while held.
    faderDownButton.setRepeatSpeed (400, 60, -1);
    faderUpButton.setRepeatSpeed (400, 60, -1);
    for (auto* b : { &faderDownButton, &faderUpButton })
    {
        // The keyboard can reach the step buttons, but a mouse click on one leaves the focus where
        // it was.
        b->setWantsKeyboardFocus (true);
        b->setMouseClickGrabsKeyboardFocus (false);
    }
    faderDownButton.setTitle (tr ("Fader down 0.1 dB"));
    faderDownButton.setTooltip (tr ("Fader down 0.1 dB"));
    faderUpButton.setTitle (tr ("Fader up 0.1 dB"));
    faderUpButton.setTooltip (tr ("Fader up 0.1 dB"));
    strip.addAndMakeVisible (faderDownButton);
    strip.addAndMakeVisible (faderUpButton);

    // The peak readout and the mute, solo, safe and record-arm buttons.
    peakLabel.setJustificationType (juce::Justification::centred);
    peakLabel.setFont (juce::Font (juce::FontOptions (9.0f, juce::Font::bold)));
    peakLabel.setColour (juce::Label::textColourId, juce::Colour (0xffd0d0d0));
    peakLabel.setText ("-inf", juce::dontSendNotification);
    strip.addAndMakeVisible (peakLabel);
    strip.addAndMakeVisible (muteButton);
    strip.addAndMakeVisible (soloButton);
    // Added without being shown, unlike its neighbours; layout keeps it hidden as well.
    strip.addChildComponent (safeButton);
    strip.addAndMakeVisible (armButton);
}

// Putting the hold at -100 also ends the clip colour, because MeterOverlay::paint draws the figure
// red from a hold of 0 dB upwards. The overlay is repainted since it draws the label's text
// itself.
void FaderSection::resetPeakHold()
{
    peakHold = -100.0f;
    peakHoldTicks = 0;
    peakLabel.setText ("-inf", juce::dontSendNotification);
    meterOverlay.repaint();
}

// Remembers the key the text was made for and returns whether the text changed, so a caller can
// leave out a repaint when a new level rounds to the same figure. The key -1000000 stands for no
// level and gives "-inf" whatever the hold is.
bool FaderSection::renewPeakText (juce::int64 key)
{
    shownPeakKey = key;
    const auto peakText = key == -1000000 ? juce::String ("-inf") : juce::String ((double) peakHold, 1);
    if (peakText == peakLabel.getText())
        return false;
    peakLabel.setText (peakText, juce::dontSendNotification);
    return true;
}

void FaderSection::renewFaderText (juce::int64 key)
{
    shownFaderKey = key;
    // Compared as text, so a move too small to change the shown decimal costs no repaint.
    if (const auto shown = faderValueBox.displayText(); shown != faderValueBox.shownText)
    {
        faderValueBox.shownText = shown;
        faderValueBox.repaint();
    }
}

void FaderSection::stepFader (double delta)
{
    // Rounded to whole tenths so that repeated steps do not gather binary fractions, and clamped
    // to the fader's range: at 6.0 a step up stays at 6.0.
    const auto v = std::clamp (std::round ((fader.getValue() + delta) * 10.0) / 10.0, -96.0, 6.0);
    // The synchronous notification runs onValueChange, and with it the channel's edit, before the
    // announcement reads the value.
    fader.setValue (v, juce::sendNotificationSync);
    A11y::announce (faderValueBox.displayText() + " dB");
}

//==================================================================================================
void FaderSection::layout (const Bands& bands)
{
    // Kept for MeterOverlay::paint, which needs the whole band to find where on the panel's
    // shading its peak figure lies.
    faderBand = bands.fader;

    // Pan.
    {
        // The pan control is at most 96 wide and centred. As a knob it leaves up to 14 for the
        // caption and is at least 31 high: a section of 65 gives a control of 51 with a knob area
        // of 34.
        const auto x = bands.pan.getX(), y = bands.pan.getY(), h = bands.pan.getHeight();
        const auto iw = innerWidth (bands.pan);
        const auto pw = std::max (std::min (iw, 100) - 4, 0);
        const auto px = x + 4 + (iw - pw) / 2;
        int areaHeight = 0, knobTop = 0;
        if (bands.panSlider)
        {
            const auto rest = std::max (h - 4, 0) - captionOf (bands.pan);
            const auto ph = std::max (rest, 32) - 2;
            panKnob.setBounds (px, y + captionOf (bands.pan) + 2 + (rest - ph) / 2, pw, ph);
        }
        else
        {
            const auto cap = std::min (h, 14);
            const auto ph = std::max (h - cap, 31);
            panKnob.setBounds (px, y + cap, pw, ph);
            areaHeight = ph - 17;
            knobTop = 5;
        }
        // The knob's inner measures can change while its bounds do not, and then setBounds alone
        // would not repaint it.
        if (panKnob.knobAreaHeight != areaHeight || panKnob.knobTop != knobTop)
        {
            panKnob.knobAreaHeight = areaHeight;
            panKnob.knobTop = knobTop;
            panKnob.repaint();
        }
        panKnob.setVisible (present (bands.pan));
    }

    // Fader.
    {
        const bool folder = bands.folder;
        if (! present (bands.fader))
        {
            meterArea = peakArea = {};
            for (juce::Component* c : { (juce::Component*) &faderDownButton, (juce::Component*) &faderUpButton,
                                        (juce::Component*) &fader, (juce::Component*) &faderValueBox })
                c->setVisible (false);
        }
        else
        {
            const auto x = bands.fader.getX(), y = bands.fader.getY(), w = bands.fader.getWidth(), h = bands.fader.getHeight();
            const auto iw = std::max (w - 8, 0);
            // The band is cut into a head of 12, a foot of 18 for the value box and the fader's
            // height between them. For a band 300 high the inner height is 292 and the fader gets
            // 262, starting 16 below the band's top. Each part is limited to what is left, so a
            // low band gives zero and not a negative height.
            const auto ih = std::max (h - 8, 0);
            const auto cap = std::min (ih, 12);
            const auto fh = ih - cap - std::min (ih - cap, 18);
            const auto ft = y + 4 + cap;
            const auto bw = std::min (iw, 44);
            const Rect valueBox (x + 4 + (iw - bw) / 2, y + cap + fh + 4 + (std::min (ih - cap, 18) - 16) / 2, bw, 16);
            faderValueBox.setBounds (valueBox);
            // The step buttons need 14 spare on each side of the 44-wide value box. In a band 84
            // wide the inner width is 76, which leaves 16 a side: each button is 14 wide with a
            // gap of 2 to the box.
            const bool steps = iw - bw >= 28 && ! folder;
            faderDownButton.setVisible (steps);
            faderUpButton.setVisible (steps);
            if (steps)
            {
                const auto b = std::min ((iw - 44) / 2, 20);
                faderDownButton.setBounds (box (valueBox.getX() - b, valueBox.getY(), b - 2, 16));
                faderUpButton.setBounds (box (valueBox.getX() + 44 + 2, valueBox.getY(), b - 2, 16));
            }
            // The fader's width from the room between scale and meter: 16 below 22, then the room
            // less 6, up to 24. A band 84 wide has 26 there and gets a fader of 20.
            auto f = [] (int v)
            { return v < 22 ? 16 : std::min (v, 30) - 6; };
            int margin = 0, meterW = 14, faderW = 12;
            // The width steps 50, 62 and 84, with their scale margins and meter widths, appear
            // again in paintScaleAndMeterWell (as inner widths 42, 54 and 76) and in meterColumn.
            // The three must change together, or the controls, the painted well and the moving
            // bars no longer line up.
            if (w >= 84)
            {
                margin = 24;
                meterW = 26;
                faderW = f (iw - 50);
            }
            else if (w >= 62)
            {
                margin = 18;
                meterW = 20;
                faderW = f (iw - 38);
            }
            else if (w >= 50)
            {
                margin = 10;
                meterW = 16;
                faderW = 16;
            }
            margin = std::min (margin, iw);
            meterW = std::min (meterW, iw - margin);
            meterArea = box (x + 4 + iw - meterW, ft, meterW, fh);
            peakArea = box (x + 4 + iw - meterW, ft, meterW, std::min (fh, 14));
            if (! folder)
            {
                if (bands.knobs)
                {
                    // A knob has no scale painted beside it, so it may use the scale's margin too.
                    // In a band 84 wide the room is 76 - 26 - 4 = 46, and the knob becomes a
                    // square of 46, centred in the fader's height.
                    auto room = iw - margin - meterW > 0 && fh > 0 ? iw - meterW : margin;
                    room = std::max (room - 4, 0);
                    const auto side = std::clamp (std::min (std::max (fh, 0), room), 16, 72);
                    fader.setBounds (x + 4 + (room - side) / 2 + 2, ft + (fh - side) / 2, side, side);
                }
                else
                {
                    const auto cap = faderCapSize (bands.stripWidth, fh);
                    // The handle's size travels as component properties, so that the code drawing
                    // the slider can read it without knowing the strip's width.
                    fader.getProperties().set ("faderHandleW", cap.getWidth());
                    fader.getProperties().set ("faderHandleH", cap.getHeight());
                    fader.setBounds (box (x + 4 + margin + (iw - margin - meterW - faderW) / 2, ft, faderW, fh));
                }
            }
            // A folder's strip keeps its meter area but shows neither the fader nor its value box.
            fader.setVisible (! folder);
            faderValueBox.setVisible (! folder);
        }
    }

    // Control.
    safeButton.setVisible (false);
    if (! present (bands.control))
    {
        muteButton.setVisible (false);
        soloButton.setVisible (false);
        armButton.setVisible (false);
    }
    else
    {
        const auto x = bands.control.getX(), y = bands.control.getY(), h = bands.control.getHeight();
        const auto iw = innerWidth (bands.control);
        // Record arm gets a place only in a strip at least 72 wide, with a channel type from 0 to
        // 4, that is not a folder; otherwise mute and solo share the width.
        const auto n = bands.stripWidth >= 72 && bands.channelType >= 0 && bands.channelType <= 4 && ! bands.folder ? 3 : 2;
        const auto cap = std::min (h, 16);
        // The largest circle that fits the height and the width with gaps of 6, up to 26. Three
        // buttons in an inner width of 72 are 20 each: 3 * 20 + 2 * 6 = 72.
        const auto s = std::max (0, std::min ({ h - cap - std::min (h - cap, 4), (iw - 6 * n + 6) / n, 26 }));
        const auto fx = x + 4 + (iw - n * (s + 6) + 6) / 2;
        muteButton.setBounds (fx, y + cap, s, s);
        soloButton.setBounds (fx + s + 6, y + cap, s, s);
        muteButton.setVisible (true);
        soloButton.setVisible (true);
        armButton.setVisible (n == 3);
        if (n == 3)
            armButton.setBounds (fx + 2 * s + 12, y + cap, s, s);
    }
}

void FaderSection::paintScaleAndMeterWell (juce::Graphics& g, juce::Rectangle<int> faderBand, bool knobs, bool folder) const
{
    const auto x = faderBand.getX(), y = faderBand.getY(), fw = faderBand.getWidth(), fh = faderBand.getHeight();
    const auto innerW = std::max (0, fw - 8), innerH = std::max (0, fh - 8), headH = std::min (innerH, 12);
    const auto rest = innerH - headH - std::min (innerH - headH, 18);
    const auto peakH = std::min (rest, 14);
    const auto b = innerW < 42 ? 0 : innerW < 54 ? 10
                                 : innerW < 76   ? 18
                                                 : 24;
    const auto a = innerW < 42 ? 14 : innerW < 54 ? 16
                                  : innerW < 76   ? 20
                                                  : 26;
    const auto bp = std::min (b, innerW);
    const auto ap = std::min (innerW - bp, a);
    // Margins under 8 have no room for a number, and the knob and folder views have no vertical
    // fader for the marks to point at.
    if (bp >= 8 && ! knobs && ! folder)
    {
        static const std::pair<double, const char*> marks[] = { { 6.0, "6" }, { 3.0, "3" }, { 0.0, "0" }, { -3.0, "-3" }, { -6.0, "-6" }, { -10.0, "-10" }, { -15.0, "-15" }, { -20.0, "-20" }, { -30.0, "-30" }, { -40.0, "-40" } };
        constexpr int zeroMark = 2;
        std::vector<float> centres;
        for (const auto& mark : marks)
            centres.push_back ((float) fader.getY() + (float) fader.getPositionOfValue (mark.first));
        const auto yInf = (float) fader.getY() + (float) fader.getPositionOfValue (-96.0);
        // "-inf" goes in last because scaleLabelsShown takes the last centre as the foot of the
        // scale and gives it first choice. That is also why its label is drawn further down
        // without a look at shown.
        centres.push_back (yInf);
        const auto shown = scaleLabelsShown (centres, zeroMark, 10.0f);
        g.setFont (plainFont (8.0f));
        // The scale lies on the fader section's glass panel: each number reads on the band of
        // its shading where it sits (the top marks on the panel's lightest band). Numbers of
        // Px show a good deal lighter than their colour (aimed half a step above the rule,
        // they showed at 4.41-4.49:1), so they aim a whole step above it.
        const auto scaleTextAt = [&] (Rect box, double aim)
        { return readableOnGlassIn (juce::Colour (textDim), aim, faderBand, box); };
        for (size_t k = 0; k < std::size (marks); ++k)
        {
            const auto ym = centres[k];
            if (shown[k])
            {
                const Rect box (x + 4, (int) ym - 5, bp - 4, 10);
                g.setColour (scaleTextAt (box, bodyTextContrast + 1.0));
                g.drawText (marks[k].second, box, juce::Justification::centredRight, true);
            }
            // The tick is drawn for every mark, including those whose number was left out for lack
            // of room.
            g.setColour (juce::Colour (textDim).withAlpha ((juce::uint8) 0x80));
            g.drawLine ((float) (x + 4 + bp - 3), ym, (float) (x + 4 + bp), ym, 1.0f);
        }
        g.setFont (plainFont (9.0f));
        const Rect infBox (x + 4, (int) yInf - 5, bp - 4, 10);
        // The foot of the scale has the darkest band of the glass below it, and a VCA
        // member's dark tag just under it: "-inf" aims higher still (it showed at 3.7-3.9:1).
        g.setColour (scaleTextAt (infBox, bodyTextContrast + 2.5));
        g.drawText (tr ("-inf"), infBox, juce::Justification::centredRight, true);
    }
    const auto mx = x + 4 + innerW - ap, my = y + 4 + headH + peakH, mh = rest - peakH;
    g.setColour (juce::Colour (meterBg));
    g.fillRoundedRectangle ((float) mx, (float) my, (float) ap, (float) std::max (mh, 0), 2.0f);
    g.setColour (juce::Colour (sectionBorder));
    strokeOutline (g, Rect (mx, my, ap, std::max (mh, 0)), 2.0f, 1.0f);
    // The two dark grooves lie where MeterOverlay::paint puts its bars: for a column 26 wide both
    // get 10-wide channels at 2 and 14 from its left edge, starting 4 below the peak figure. A
    // change to one belongs in the other.
    const auto cw = (std::max (0, ap - 4) - 2) / 2;
    const auto ch = std::max (0, mh - 8);
    g.setColour (juce::Colour (meterDark));
    g.fillRect (mx + 2, my + 4, cw, ch);
    g.fillRect (mx + cw + 4, my + 4, cw, ch);
}

void FaderSection::paintVcaMarks (juce::Graphics& g, juce::Rectangle<int> faderBand, std::optional<double> memberLevelDb, bool folderHead,
                                  juce::Colour tagColour, juce::Colour tagText) const
{
    if (memberLevelDb.has_value() && present (faderBand))
    {
        // The tag ends before the meter column: the meter bars are drawn over the strip.
        const auto meter = meterColumn (faderBand);
        const auto right = meter.getWidth() > 0 ? meter.getX() - 2 : faderBand.getRight() - 4;
        // The member tag ends 21 above the band's bottom, where the folder tag below begins, so a
        // folder that is also a member shows both without overlap.
        const Rect r (faderBand.getX() + 4, faderBand.getBottom() - 34, std::max (0, right - faderBand.getX() - 4), 13);
        g.setColour (tagColour);
        g.fillRoundedRectangle (r.toFloat(), 3.0f);
        g.setColour (juce::Colour (0xffe0c040));
        g.setFont (boldFont (9.0f));
        g.drawText ("VCA " + juce::String (*memberLevelDb, 1), r, juce::Justification::centred, false);
    }
    if (folderHead && present (faderBand))
    {
        const Rect r (faderBand.getX() + 6, faderBand.getBottom() - 21, faderBand.getWidth() - 12, 15);
        g.setColour (tagColour);
        g.fillRoundedRectangle (r.toFloat(), 3.0f);
        g.setColour (tagText);
        g.setFont (boldFont (9.5f));
        g.drawText (tr ("FOLDER"), r, juce::Justification::centred, false);
    }
}

juce::Rectangle<double> FaderSection::faderCapSize (int stripW, int faderH)
{
    const auto w = stripW < 58 ? 14.0 : stripW < 72 ? 20.0
                                                    : 30.0;
    const auto h = stripW < 58 ? 22.0 : stripW < 72 ? 30.0
                                                    : 46.0;
    // The track is the fader's height less 12; a cap longer than a fifth of it hides the scale.
    const auto track = std::max (faderH - 12, 0);
    // For a strip 80 wide, a fader 112 high has a track of 100 and a cap of 20, while one 262 high
    // would give 50 and is held to 46. The lower limit of 6 keeps a cap to grab on a very short
    // fader.
    return { 0.0, 0.0, w, std::clamp ((double) (track / 5), 6.0, h) };
}

// Decides which numbers fit by going through them in order of importance: "-inf", then 0, then the
// rest from the first on. Each is kept only if it lies at least labelHeight from all those kept
// before. With centres 0, 6, 12, 30, zeroIndex 2 and a height of 10, the numbers at 30, 12 and 0
// stay and the one at 6 goes.
std::vector<bool> FaderSection::scaleLabelsShown (const std::vector<float>& centres, int zeroIndex, float labelHeight)
{
    std::vector<bool> shown (centres.size(), false);
    if (centres.empty())
        return shown;
    std::vector<size_t> order;
    order.push_back (centres.size() - 1); // "-inf"
    // The test leaves out a zero index that is the last entry, which is already in the list.
    if (zeroIndex >= 0 && (size_t) zeroIndex + 1 < centres.size())
        order.push_back ((size_t) zeroIndex);
    for (size_t k = 0; k + 1 < centres.size(); ++k)
        if ((int) k != zeroIndex)
            order.push_back (k);
    std::vector<float> kept;
    for (auto k : order)
    {
        const auto y = centres[k];
        // A position that is not finite is skipped before it can enter kept, where comparisons
        // with it would be meaningless.
        if (! std::isfinite (y))
            continue;
        const bool touches = std::any_of (kept.begin(), kept.end(), [y, labelHeight] (float other)
                                          { return std::abs (other - y) < labelHeight; });
        if (touches)
            continue;
        kept.push_back (y);
        shown[k] = true;
    }
    return shown;
}

// The place of peak figure and bars within the band, in the same coordinates as the band. A band
// 84 by 300 gives a column 26 wide and 262 high, 54 from the left and 16 from the top. An empty
// band gives an empty rectangle, which placeMeterOverlay and paintVcaMarks test for.
juce::Rectangle<int> FaderSection::meterColumn (juce::Rectangle<int> faderBand)
{
    Rect column;
    const auto x = faderBand.getX(), y = faderBand.getY(), w = faderBand.getWidth(), h = faderBand.getHeight();
    if (w > 0 && h > 0)
    {
        const auto innerW = w >= 9 ? w - 8 : 0;
        const auto innerH = std::max (0, h - 8);
        const auto headH = std::min (innerH, 12);
        const auto rest = innerH - headH - std::min (innerH - headH, 18);
        const auto a = std::min (w < 50 ? 14 : w < 62 ? 16
                                           : w < 84   ? 20
                                                      : 26,
                                 innerW);
        column = Rect (x + std::max (w, 8) - 4 - a, y + 4 + headH, a, rest);
    }
    return column;
}

// The overlay is a sibling of the strip and not its child, so the strip's position is added to the
// column. This has to run again after the strip moves, is shown or hidden, or gets another parent.
void FaderSection::placeMeterOverlay (const juce::Component& strip, juce::Rectangle<int> faderBand)
{
    const auto column = meterColumn (faderBand);
    meterOverlay.setBounds (column + strip.getPosition());
    meterOverlay.setVisible (strip.isVisible() && column.getWidth() > 0 && column.getHeight() > 0
                             && meterOverlay.getParentComponent() != nullptr);
}

// Moves the overlay to the strip's parent, in front of the children there; null only takes it out
// of the old one. Its visibility is not settled here, so placeMeterOverlay has to follow.
void FaderSection::followStripParent (juce::Component* parent)
{
    if (meterOverlay.getParentComponent() != parent)
    {
        if (auto* old = meterOverlay.getParentComponent())
            old->removeChildComponent (&meterOverlay);
        if (parent != nullptr)
            parent->addChildComponent (meterOverlay, -1);
    }
}

//==================================================================================================
FaderSection::RoundToggle::RoundToggle (const juce::String& text, juce::uint32 onColourIn) : juce::Button (text), onColour (onColourIn)
{
    setClickingTogglesState (true);
}

void FaderSection::RoundToggle::mouseDown (const juce::MouseEvent& e)
{
    paintDragActive = false;
    // The press fixes the value a paint drag will give: the opposite of this toggle's state, read
    // before the button handles the press. Every strip the drag passes gets this value instead of
    // flipping its own.
    paintTarget = ! getToggleState();
    juce::Button::mouseDown (e);
}

void FaderSection::RoundToggle::mouseDrag (const juce::MouseEvent& e)
{
    juce::Button::mouseDrag (e);
    if (Mods::popupClick (e) || onPaintDrag == nullptr)
        return;
    if (! paintDragActive)
    {
        // Only sideways movement counts, because the strips lie side by side; a vertical slip of
        // the hand remains a click.
        if (std::lround (std::abs (e.position.x - e.mouseDownPosition.x)) < paintDragThreshold)
            return;
        paintDragActive = true;
        // The toggle takes the target as soon as the drag begins, and onClick is called by hand
        // since the silent state change does not call it. The channel's edit is therefore made
        // once, before the strips beside get theirs.
        if (getToggleState() != paintTarget)
        {
            setToggleState (paintTarget, juce::dontSendNotification);
            if (onClick != nullptr)
                onClick();
        }
    }
    onPaintDrag (e, paintTarget);
}

void FaderSection::RoundToggle::mouseUp (const juce::MouseEvent& e)
{
    // The base class must not see this release: over the button it would count as a click and flip
    // the toggle back from the painted state. Its pressed look is therefore ended by hand.
    if (paintDragActive)
    {
        paintDragActive = false;
        setState (juce::Button::buttonNormal);
        repaint();
        return;
    }
    const bool modified = Mods::command (e.mods) || Mods::option (e.mods);
    // A modified click counts only when released inside the button. If the handler returns true
    // the toggle does not flip itself; without a handler, or on false, the release goes on as an
    // ordinary click.
    if (! Mods::popupClick (e) && modified && onModifiedClick != nullptr && e.x >= 0 && e.x < getWidth() && e.y >= 0
        && e.y < getHeight() && onModifiedClick (e))
    {
        setState (juce::Button::buttonNormal);
        repaint();
        return;
    }
    juce::Button::mouseUp (e);
}

// The button has already flipped when this runs, so the announcement gives the new state. The
// switch made at the start of a paint drag does not pass through here.
void FaderSection::RoundToggle::clicked()
{
    A11y::announce (getTitle() + (getToggleState() ? tr (" on") : tr (" off")));
}

void FaderSection::RoundToggle::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto circle = getLocalBounds().toFloat().reduced (1.0f);
    juce::Colour fill;
    if (getToggleState())
    {
        fill = juce::Colour (onColour);
        if (down)
            fill = darkenBy (fill, 1.15f);
        else if (highlighted)
            fill = lightenBy (fill, 1.1f);
    }
    else
    {
        fill = darkenBy (juce::Colour (buttonBg), 1.15f);
        if (down)
            fill = lightenBy (fill, 1.15f);
        else if (highlighted)
            fill = lightenBy (fill, 1.1f);
    }
    // The letter is small and bold: its key's fill gives way (keeping its hue) where the letter
    // would not read on it as small text.
    const auto letter = getToggleState() ? juce::Colours::black : juce::Colour (textNormal);
    if (colourContrast (letter, fill) < bodyTextContrast)
        fill = keyFillUnder (fill, letter);
    if (circle.getWidth() > 0.0f && circle.getHeight() > 0.0f)
    {
        g.setColour (fill);
        g.fillEllipse (circle);
    }
    const auto outline = getLocalBounds().toFloat().reduced (1.5f);
    g.setColour (juce::Colour (sectionBorder));
    g.drawEllipse (outline, 1.0f);

    // A letter in a small key is set smaller until its figure clears the ring (a 13-point "M"
    // reaches into the ring of a 14-pixel key).
    auto font = juce::Font (juce::FontOptions (getButtonText().length() == 1 ? 13.0f : 9.0f, juce::Font::bold));
    const auto ringInside = 0.5f * std::min (outline.getWidth(), outline.getHeight()) - 1.0f;
    // Half a point less in each step, at most eight times, so a letter goes from 13 down to 9 at
    // the smallest. The test takes the half diagonal of the drawn ink, the distance of its corner
    // from the centre. "SAFE" has more than one letter and keeps its 9.
    for (int step = 0; step < 8 && ringInside > 0.0f && getButtonText().length() == 1; ++step)
    {
        juce::GlyphArrangement figure;
        figure.addLineOfText (font, getButtonText(), 0.0f, 0.0f);
        const auto ink = figure.getBoundingBox (0, -1, true);
        if (std::hypot (0.5f * ink.getWidth(), 0.5f * ink.getHeight()) <= ringInside)
            break;
        font = font.withHeight (font.getHeight() - 0.5f);
    }
    g.setFont (font);
    g.setColour (letter);
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);

    // The mark is a component property, and setting one does not repaint by itself, so whoever
    // changes it also has to ask for a repaint.
    if ((bool) getProperties().getWithDefault ("safeMark", false))
    {
        g.setColour (juce::Colour (safeBlue));
        g.drawEllipse (outline, 2.2f);
    }
}

//==================================================================================================
FaderSection::FaderSlider::FaderSlider()
{
    // The three functions ignore the range ends they are handed: the first two map between
    // position and dB by the fader's law, and the third snaps to tenths within -96..6, so 0.26
    // becomes 0.3.
    juce::NormalisableRange<double> law (
        -96.0, 6.0, [] (double, double, double p)
        { return faderPositionToDb (p); },
        [] (double, double, double db)
        { return faderDbToPosition (db); },
        [] (double, double, double db)
        { return std::clamp (std::round (db * 10.0) / 10.0, -96.0, 6.0); });
    // Set separately, because a range built from functions has an interval of 0, and the slider
    // takes its step from this field.
    law.interval = 0.1;
    setNormalisableRange (law);
    // Double-click must not reset the level, since wireControls uses it to open the value box's
    // editor.
    setDoubleClickReturnValue (false, 0.0);
}

FaderSection::FaderValueBox::FaderValueBox (FaderSlider& f) : fader (f)
{
    setFont (juce::Font (juce::FontOptions (10.0f, juce::Font::bold)));
    setJustificationType (juce::Justification::centred);
    setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    lookAndFeelChanged();
    refresh();
}

// The colours are copied into the label, so they are set again whenever the look changes; the
// constructor calls this for the first set.
void FaderSection::FaderValueBox::lookAndFeelChanged()
{
    juce::Label::lookAndFeelChanged();
    setColour (juce::Label::backgroundColourId, juce::Colour (topbarBg));
    setColour (juce::Label::textColourId, juce::Colour (textNormal));
}

juce::String FaderSection::FaderValueBox::displayText() const
{
    if (learnWaiting)
        return "CC?";
    const auto v = fader.getValue();
    // Everything that would round to -96.0, the bottom of the range, reads "-inf".
    return v <= -95.95 ? juce::String ("-inf") : juce::String (v, 1);
}

// The fader's figure even while learnWaiting is set, when displayText gives "CC?" instead.
juce::String FaderSection::FaderValueBox::editText() const
{
    const auto v = fader.getValue();
    return v <= -95.95 ? juce::String ("-inf") : juce::String (v, 1);
}

void FaderSection::FaderValueBox::refresh()
{
    setText (displayText(), juce::dontSendNotification);
}

void FaderSection::FaderValueBox::paint (juce::Graphics& g)
{
    // While the editor is open nothing is painted beneath it. Otherwise the text is read from the
    // fader at each paint and not from the label, so a repaint is enough to bring it up to date.
    if (isBeingEdited())
        return;
    const juce::Rectangle<float> box (0.5f, 0.5f, (float) std::max (getWidth() - 1, 0), (float) std::max (getHeight() - 1, 0));
    g.setColour (juce::Colour (sectionBg).darker (0.4f));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (juce::Colour (textDim).withMultipliedAlpha (0.5f));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);
    g.setColour (juce::Colour (textBright));
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (displayText(), box, juce::Justification::centred, true);
}

void FaderSection::FaderValueBox::startEdit()
{
    setText (editText(), juce::dontSendNotification);
    if (onStartEdit != nullptr)
        onStartEdit();
    refresh();
    showEditor();
}

void FaderSection::GlyphButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The glyph alone, one pixel higher than the bounds so that "+" and the minus sign sit on the
    // optical centre of the button.
    const auto alpha = down ? 1.0 : highlighted ? 0.95
                                                : 0.7;
    g.setColour (juce::Colour (textBright).withAlpha ((juce::uint8) std::lround (255.0 * alpha)));
    g.setFont (juce::Font (juce::FontOptions (15.0f, juce::Font::bold)));
    // The glyph is the button's name; the title set in addControlsTo gives assistive technology
    // the words and does not change what is drawn.
    g.drawText (getName(), juce::Rectangle<int> (0, -1, getWidth(), getHeight()), juce::Justification::centred, false);
}

//==================================================================================================
FaderSection::MeterOverlay::MeterOverlay (const FaderSection& s) : owner (s)
{
    setInterceptsMouseClicks (false, false);
}

void FaderSection::MeterOverlay::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto peakH = std::min (h, 14);
    // The peak figure sits near the top of the fader section's glass panel, which lies under this
    // overlay, and reads there as small text (its figures are bold, but small). The bright text
    // is moved until it does on that band of the panel's shading; the clip red keeps its hue,
    // moved no further than a caption's rule asks.
    const auto panel = owner.faderBand - meterColumn (owner.faderBand).getPosition();
    const bool clip = owner.peakHold >= 0.0f;
    const juce::Rectangle<int> peakBand (0, 0, w, peakH);
    const auto ink = clip ? readableOnGlassIn (juce::Colour (0xffff2a2a), captionTextContrast, panel, peakBand)
                          : readableOnGlassIn (juce::Colour (textBright), bodyTextContrast + 0.2, panel, peakBand);
    const auto font = juce::Font (juce::FontOptions (9.0f, juce::Font::bold));
    // Where the ink does not read on the band with room to spare (the clip red, a steel panel's
    // sheen), the figure stands on a plate of the band's own shade, moved until it does.
    if (leastContrastOnGlassIn (ink, panel, peakBand) < bodyTextContrast + 0.3 && peakH > 2 && w > 2)
    {
        const auto shade = glassPanelColourAt ((float) (peakBand.getCentreY() - panel.getY()) / (float) std::max (1, panel.getHeight()));
        g.setColour (keyFillUnder (shade, ink, bodyTextContrast + 0.3));
        g.fillRoundedRectangle (peakBand.reduced (1).toFloat(), 3.0f);
    }
    g.setColour (ink);
    g.setFont (font);
    g.drawFittedText (owner.peakLabel.getText(), 0, 0, w, peakH, juce::Justification::centred, 1, 0.5f);

    const auto bw = std::max (0, w - 4);
    const auto half = (bw - 2) / 2;
    const auto mh = std::max (0, h - peakH - 8);
    const auto top = peakH + 4;
    const auto bottom = top + mh;
    // Draws one channel's bar up from the bottom; a level too low for a whole pixel draws nothing.
    auto bar = [&] (float levelDb, int x)
    {
        const auto barH = (int) (dbToMeterPosition (levelDb) * mh);
        if (barH <= 0 || half <= 0)
            return;
        // The gradient spans the whole meter and not the bar, so a colour belongs to a level: a
        // short bar shows just the green end. With bars up to 240 high, the top 36 pixels are red,
        // and yellow is reached 72 below the top.
        juce::ColourGradient grad (juce::Colour (meterRed), (float) x, (float) top, juce::Colour (meterGreen), (float) x, (float) bottom,
                                   false);
        grad.addColour (0.15, juce::Colour (meterRed));
        grad.addColour (0.3, juce::Colour (meterYellow));
        g.setGradientFill (grad);
        g.fillRect (x, bottom - barH, half, barH);
    };
    bar (owner.meterLevelL, 2);
    bar (owner.meterLevelR, half + 4);
}
