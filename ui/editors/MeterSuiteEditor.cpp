/*
 * Builds, lays out and drives a stack of four foldable meter parts under a row of controls. A 30
 * Hz timer picks up the hidden-parts mask, peak ballistics, spectrum bands and newest stereo
 * samples, brings the controls in line with the parameters and asks for a repaint; paint() then
 * draws from those members and from the effect's atomics. User actions go the other way, through
 * setParam() into the effect. One bit mask in parameter 6 decides what is shown, and heightFor(),
 * resized(), mouseDown() and paint() must agree on its bit order: loudness, level, spectrum,
 * stereo.
 */
#include "ui/editors/MeterSuiteEditor.h"

#include "effects/core/SharedSamples.h"
#include "mixer/MeterLaw.h"
#include "platform/A11y.h"
#include "ui/controls/EffectEditorFactory.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/meters/MeterSuiteMenus.h"

#include <cmath>

namespace
{
constexpr int modeGroup = 24190;
constexpr juce::uint32 historyColour = 0xFF6DFFA6, referenceColour = 0x406DFFA6, belowRange = 0xFF050C0B;

// Replaces NaN and infinities before a reading enters a clamp, a text or a coordinate. Callers
// pass -100 for levels, which counts as silence here, and 0 for correlation and crest.
float finiteOr (float v, float fallback)
{
    return std::isfinite (v) ? v : fallback;
}

// The limit sits just above -100, the value used here for no level, so a cleared maximum reads
// "-inf" and not "-100.0".
juce::String oneDecimal (float v)
{
    return v <= -99.0f ? juce::String ("-inf") : juce::String (v, 1);
}

/** The screen reader's button or image over a part. */
class AreaHandler : public juce::AccessibilityHandler
{
public:
    // Role and press action are fixed when the handler is built, from whether the part has a click
    // handler at that moment. The press still tests onClick when it fires, since the function can
    // have been cleared by then.
    AreaHandler (MeterSuiteEditor::Area& area, bool clickable)
        : juce::AccessibilityHandler (area, clickable ? juce::AccessibilityRole::button : juce::AccessibilityRole::image,
                                      clickable ? juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [&area]
                                                                                          {
                                                                                              if (area.onClick)
                                                                                                  area.onClick(); })
                                                : juce::AccessibilityActions())
    {
    }
};
} // namespace

void MeterSuiteEditor::Area::mouseUp (const juce::MouseEvent& e)
{
    // A right click or Ctrl-click opens a menu in mouseDown(), so its release must not also run
    // the click, which for the loudness part would wipe the integrated reading.
    if (! onClick || e.mods.isPopupMenu() || e.mods.isCtrlDown())
        return;
    // Releasing outside the part cancels the click. A part that the same press has just hidden
    // fails this test too, because JUCE's hit search passes over invisible components.
    if (reallyContains (e.getPosition(), false))
        onClick();
}

std::unique_ptr<juce::AccessibilityHandler> MeterSuiteEditor::Area::createAccessibilityHandler()
{
    return std::make_unique<AreaHandler> (*this, (bool) onClick);
}

// Total height for a mask, and the counterpart of resized(): the first term holds the top margin,
// control row and gap (8 + 24 + 8) plus the loudness part and the gap below it, the others a part
// plus 8. A hidden part keeps an 18 pixel band. With the stereo field hidden, the spectrum grows
// from 190 to 294. Mask 0 gives 166 + 138 + 198 + 242 = 744; mask 8 gives 166 + 138 + 302 + 26 =
// 632. Change a height here and in shownHeights together.
int MeterSuiteEditor::heightFor (int m)
{
    const int a = (m & 1) != 0 ? 66 : 166;
    const int b = (m & 2) != 0 ? 26 : 138;
    const int c = (m & 4) != 0 ? 26 : ((m & 8) != 0 ? 302 : 198);
    const int d = (m & 8) != 0 ? 26 : 242;
    return a + b + c + d;
}

juce::Colour MeterSuiteEditor::spectrogramColour (float db)
{
    // Maps -90 dB to 0 and -20 dB to 1, so -55 dB gives 0.5. The hue runs from blue at the bottom
    // to red at the top while the brightness rises from a quarter to full. Values under 0.02,
    // about -88.6 dB, take the flat dark colour.
    const float v = juce::jlimit (0.0f, 1.0f, (finiteOr (db, -100.0f) + 90.0f) / 70.0f);
    if (v < 0.02f)
        return juce::Colour (belowRange);
    return juce::Colour::fromHSV (0.58f * (1.0f - v), 0.85f, 0.25f + 0.75f * v, 1.0f);
}

MeterSuiteEditor::MeterSuiteEditor (MeterSuiteEffect& e) : effect (e)
{
    showMenu = [this] (Menu menu)
    {
        // The callback can arrive after the editor has been closed with its menu still open, so it
        // holds a SafePointer and does nothing once the editor is gone.
        juce::Component::SafePointer<MeterSuiteEditor> self (this);
        auto done = [self]
        {
            if (self != nullptr)
                self->menuDone();
        };
        if (menu == spectrumMenu)
            MeterSuiteMenus::spectrum (effect, done);
        else if (menu == levelMenu)
            MeterSuiteMenus::level (effect, done);
        else
            MeterSuiteMenus::parts (effect, done);
    };
    mousePosition = []
    { return juce::Desktop::getMousePosition(); };

    setSize (440, 620);
    for (auto* button : { &vuButton, &ledButton })
    {
        button->setClickingTogglesState (true);
        // The shared group id makes the two buttons exclusive: a click on the lit one leaves it
        // lit, and lighting one clears the other.
        button->setRadioGroupId (modeGroup);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF1A1A1E));
        button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFE0C040));
        addAndMakeVisible (*button);
    }
    vuButton.setButtonText ("VU");
    ledButton.setButtonText ("LED");
    vuButton.setTitle (tr ("Meter: VU"));
    ledButton.setTitle (tr ("Meter: LED"));
    vuButton.setTooltip (tr ("Show the level as two VU meters (RMS, about 300 ms)."));
    ledButton.setTooltip (tr ("Show the level as LED meters like the mixer (sample peak, white line = peak hold)."));
    vuButton.onClick = [this]
    {
        // The group can also send a click to the button it switches off. Without this test that
        // button would write its own mode over the one just chosen.
        if (! vuButton.getToggleState())
            return;
        setParam (3, 0.0f);
        repaint();
        A11y::announce (tr ("VU meters"));
    };
    ledButton.onClick = [this]
    {
        if (! ledButton.getToggleState())
            return;
        setParam (3, 1.0f);
        repaint();
        A11y::announce (tr ("LED meters"));
    };

    // Item ids are the reference plus 100, so -24 becomes 76 and -6 becomes 94. A combo box keeps
    // id 0 for "nothing selected", and the offset keeps the ids positive.
    for (int ref : { -24, -20, -18, -14, -12, -6 })
        referenceBox.addItem (juce::String (ref) + " dBFS", 100 + ref);
    referenceBox.setTitle (tr ("VU reference"));
    referenceBox.setTooltip (tr ("VU reference: the level in dBFS (RMS) that reads 0 VU. -18 dBFS is the usual studio choice."));
    referenceBox.onChange = [this]
    {
        // Id 0 means no listed item is selected; taken as a value it would ask for a reference of
        // -100 dBFS.
        if (const int id = referenceBox.getSelectedId(); id != 0)
            setParam (0, (float) (id - 100));
        repaint();
    };
    addAndMakeVisible (referenceBox);

    setupToggle (speedToggle, tr ("Slow"), 1, tr ("Analyzer speed: Slow averages the spectrum longer, Fast follows the music."));
    setupToggle (pinToggle, tr ("Pin to sidebar"), 2,
                 tr ("Pin to sidebar: shows a small Meter Suite under the Channels list (the Channels window opens)."));

    for (auto* area : parts())
        addAndMakeVisible (*area);
    // Clicks on these three parts fall through to the editor, whose mouseDown() handles folding
    // and menus. The loudness part keeps its clicks because a release on it resets the readings,
    // so the editor listens to it to get the press as well.
    for (auto* area : { &levelPart, &spectrumPart, &stereoPart })
        area->setInterceptsMouseClicks (false, false);
    loudnessPart.addMouseListener (this, false);

    const std::pair<juce::String, juce::String> texts[] = {
        { tr ("Loudness"), tr ("LUFS short term (3 s), LUFS integrated, True Peak (highest), correlation. Click to start integrated loudness and true peak again.") },
        { tr ("Level meters"), tr ("VU: RMS, 0 VU = the VU reference. LED: sample peak, the same scale and colours as the mixer meters.") },
        { tr ("Spectrum analyzer"), tr ("Spectrum of the signal (L + R), 30 Hz to 20 kHz.") },
        { tr ("Stereo field"), tr ("Stereo field: mono goes straight up, wide sound spreads to L and R. The bar is the correlation: +1 mono, 0 wide, below 0 out of phase.") },
    };
    // The texts stand in the order of parts(), which is also the bit order of the mask.
    for (int i = 0; i < 4; ++i)
    {
        parts()[(size_t) i]->setTitle (texts[i].first);
        parts()[(size_t) i]->setTooltip (texts[i].second);
    }
    loudnessPart.onClick = [this]
    { loudnessClick(); };

    // The controls take the effect's values first, then the height follows the stored mask in
    // place of the provisional 620, and the timer starts once everything it touches is set up.
    syncControls();
    applyHeight();
    startTimerHz (30);
}

MeterSuiteEditor::~MeterSuiteEditor()
{
    stopTimer();
    loudnessPart.removeMouseListener (this);
}

// Clamps to the range the effect declares for the parameter and stores it. The index must be one
// paramInfo() knows, since its result is read without a test. Used here: 0 VU reference, 1 slow
// analyzer, 2 pin, 3 LED in place of VU, 5 spectrum style, 6 hidden parts. Relaxed order is enough
// for a value that announces no other data.
void MeterSuiteEditor::setParam (int index, float value)
{
    const auto* d = effect.paramInfo (index);
    effect.params[(size_t) index].store (juce::jlimit (d->min, d->max, value), std::memory_order_relaxed);
}

// The mask is stored as a float, so it is rounded and limited to four bits; a value of 5 hides the
// loudness (1) and the spectrum (4). A value that is not finite shows all four parts.
int MeterSuiteEditor::hiddenMask() const
{
    const float m = effect.getParam (6);
    return std::isfinite (m) ? juce::jlimit (0, 15, (int) std::lround (m)) : 0;
}

void MeterSuiteEditor::setupToggle (juce::TextButton& button, const juce::String& text, int paramIndex, const juce::String& tooltip)
{
    button.setButtonText (text);
    button.setTitle (text);
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF1A1A1E));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFE0C040));
    button.setTooltip (tooltip);
    // The lambda is stored in the button it refers to, so that reference lives long enough; the
    // text and index are copied because they end with this call.
    button.onClick = [this, &button, paramIndex, text]
    {
        const bool on = button.getToggleState();
        setParam (paramIndex, on ? 1.0f : 0.0f);
        repaint();
        A11y::announce (text + (on ? tr (" on") : tr (" off")));
    };
    addAndMakeVisible (button);
}

void MeterSuiteEditor::applyHeight()
{
    const int h = heightFor (hiddenMask());
    // setSize() does not call resized() when the size stays the same, yet two masks can share a
    // height: 2 and 8 both give 632 with different parts folded. The direct call makes sure the
    // new layout is applied.
    if (getHeight() == h)
        resized();
    else
        setSize (getWidth(), h);
}

void MeterSuiteEditor::resized()
{
    const int W = std::max (0, getWidth() - 16);
    int y = 8;
    int left = std::max (0, getHeight() - 16);
    // Hands out height from what is left between the margins, down to 0. In an editor that is too
    // low the lower parts shrink to nothing and do not run past the bottom margin.
    const auto take = [&left] (int h)
    {
        const int got = std::min (std::max (h, 0), left);
        left -= got;
        return got;
    };

    const int row = take (24);
    vuButton.setBounds (8, 8, 40, row);
    ledButton.setBounds (48, 8, 40, row);
    referenceBox.setBounds (96, 8, 104, row);
    speedToggle.setBounds (206, 8, 52, row);
    pinToggle.setBounds (8 + W - 110, 8, 110, row);
    y += row + take (8);

    const int mask = hiddenMask();
    const bool stereoShown = (mask & 8) == 0;
    // With everything shown the parts start at y = 40, 166, 304 and 502, and the last ends at 736,
    // which leaves the 8 pixel margin of a 744 pixel editor.
    const int shownHeights[] = { 118, 130, stereoShown ? 190 : 294, 234 };
    for (int i = 0; i < 4; ++i)
    {
        const bool shown = (mask & (1 << i)) == 0;
        const int h = take (shown ? shownHeights[i] : 18);
        auto* area = parts()[(size_t) i];
        area->setVisible (shown);
        if (shown)
        {
            area->setBounds (8, y, W, h);
            // A shown part gets a hide spot in its top left corner and a folded one a band across
            // the width. The other rectangle is emptied, so that mouseDown() and paint() do not
            // act on one from the previous layout.
            hideSpots[(size_t) i] = { 8, y, 22, 18 };
            foldBands[(size_t) i] = {};
        }
        else
        {
            foldBands[(size_t) i] = { 8, y, W, h };
            hideSpots[(size_t) i] = {};
        }
        y += h;
        if (i < 3)
            y += take (8);
    }
}

void MeterSuiteEditor::mouseDown (const juce::MouseEvent& e)
{
    // The event may come from the loudness part through the listener, with coordinates relative to
    // that part. The rectangles tested below are in editor coordinates.
    const auto p = e.getEventRelativeTo (this).getPosition();
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown())
    {
        // The spectrum and level menus need their part to be visible; a folded band, the loudness
        // part, the stereo field and the background lead to the menu of parts.
        if (spectrumPart.isVisible() && spectrumPart.getBounds().contains (p))
            showMenu (spectrumMenu);
        else if (levelPart.isVisible() && levelPart.getBounds().contains (p))
            showMenu (levelMenu);
        else
            showMenu (partsMenu);
        return;
    }
    for (int i = 0; i < 4; ++i)
    {
        if (! foldBands[(size_t) i].contains (p) && ! hideSpots[(size_t) i].contains (p))
            continue;
        const int bit = 1 << i;
        const int mask = hiddenMask();
        // Flips one bit: with mask 0, a press on the spectrum's hide spot gives 4, and a press on
        // its band then gives 0 again.
        const int next = (mask & bit) != 0 ? (mask & ~bit) : (mask | bit);
        setParam (6, (float) next);
        A11y::announce (MeterSuiteMenus::partName (i) + ((next & bit) != 0 ? tr (" hidden") : tr (" shown")));
        // -1 lies outside the 0 to 15 of hiddenMask(), so the next tick sees a change and lays out
        // once more.
        lastHiddenMask = -1;
        applyHeight();
        repaint();
        // applyHeight() has just moved the rectangles, so going on with the loop would test the
        // same point against the new layout and could flip a second part.
        return;
    }
}

void MeterSuiteEditor::menuDone()
{
    syncControls();
    applyHeight();
    repaint();
}

// Runs for a mouse release and for a screen reader's press. The press brings no position, so the
// pointer is read through mousePosition() and converted from screen coordinates.
void MeterSuiteEditor::loudnessClick()
{
    const auto p = getLocalPoint (nullptr, mousePosition());
    if (hideSpots[0].contains (p))
    {
        // Sets the bit and does not flip it, so this path can hide the part but not bring it back.
        setParam (6, (float) (hiddenMask() | 1));
        lastHiddenMask = -1;
        applyHeight();
        return;
    }
    // Leaves a flag for the effect to clear its own statistics. The peak maxima belong to the
    // editor and are cleared here; the bars and held peaks carry on.
    effect.resetRequest.exchange (1);
    ballistics.max = { -100.0f, -100.0f };
    A11y::announce (tr ("Loudness and true peak reset"));
}

// Copies the parameters into the controls without notifications. This runs on each tick, and a
// notification would write the values back and make the screen reader announce them again. A
// reference with no list item, such as -16, leaves the box blank.
void MeterSuiteEditor::syncControls()
{
    const float reference = effect.getParam (0);
    referenceBox.setSelectedId (std::isfinite (reference) ? (int) std::lround (reference) + 100 : 0, juce::dontSendNotification);
    speedToggle.setToggleState (effect.getParam (1) > 0.5f, juce::dontSendNotification);
    pinToggle.setToggleState (effect.getParam (2) > 0.5f, juce::dontSendNotification);
    const bool led = effect.getParam (3) > 0.5f;
    (led ? ledButton : vuButton).setToggleState (true, juce::dontSendNotification);
    (led ? vuButton : ledButton).setToggleState (false, juce::dontSendNotification);
    // The reference shifts the VU scale and plays no part in the LED view.
    referenceBox.setEnabled (! led);
}

// Moves the picture one pixel to the left and fills the freed right column with the current bands.
// The shifted copy goes into a new image, so it does not read pixels it has already overwritten.
// Needs a valid image and at least one band, which timerCallback() checks.
void MeterSuiteEditor::advanceSpectrogram()
{
    const int iw = spectrogram.getWidth(), ih = spectrogram.getHeight();
    juce::Image next (juce::Image::ARGB, iw, ih, true);
    {
        juce::Graphics g (next);
        g.drawImageAt (spectrogram, -1, 0);
    }
    const int n = (int) bands.size();
    for (int i = 0; i < ih; ++i)
    {
        // The top row takes the highest band and the bottom row band 0; rows between them round
        // down to a band. The max() avoids a division by zero for an image one row high.
        const int k = juce::jlimit (0, n - 1, (int) ((1.0f - (float) i / (float) std::max (1, ih - 1)) * (float) (n - 1)));
        next.setPixelAt (iw - 1, i, spectrogramColour (bands[(size_t) k]));
    }
    spectrogram = next;
}

void MeterSuiteEditor::timerCallback()
{
    // Catches a mask changed outside mouseDown(), by a menu for instance.
    if (const int mask = hiddenMask(); mask != lastHiddenMask)
    {
        lastHiddenMask = mask;
        applyHeight();
        repaint();
    }
    MeterPaint::updatePeakHold (ballistics, effect, 0);
    const auto& levels = spectrum.update (effect, effect.getParam (1) > 0.5f);
    bands.assign (levels.begin(), levels.end());
    // One column every second tick, 15 a second: at 440 pixels wide the strip has 402 columns and
    // spans about 27 seconds. The counter stands first in the condition so that it advances even
    // while the part is hidden. The image is created in paint(), so nothing is added before the
    // first painting.
    if ((tickCount++ & 1) != 0 && spectrogram.isValid() && bands.size() > 1 && spectrumPart.isVisible())
        advanceSpectrogram();

    // The count runs on past 2^31 as an unsigned number: take it as one and mask.
    if (effect.stereoRing[0].size() == (size_t) MeterSuiteEffect::stereoRingLength
        && effect.stereoRing[1].size() == (size_t) MeterSuiteEffect::stereoRingLength)
    {
        // The count is loaded once, with acquire order, before the samples are read. Both channels
        // use that same count, which keeps left and right aligned in the stereo field. If either
        // ring lacks its full length, the count of points drops to 0 instead.
        const auto count = (uint32_t) effect.stereoWriteCount.load (std::memory_order_acquire);
        SharedSamples::copyNewest (effect.stereoRing[0], count, stereoL.data(), (int) stereoL.size());
        SharedSamples::copyNewest (effect.stereoRing[1], count, stereoR.data(), (int) stereoR.size());
        stereoCount = (int) stereoL.size();
    }
    else
        stereoCount = 0;

    syncControls();
    // Refreshes the accessible texts twice a second, every 15th tick, and not at the drawing rate.
    if (++describeTick % 15 == 0)
        describe();
    repaint();
}

juce::String MeterSuiteEditor::balanceText() const
{
    // The louder side is named with its lead: -12.0 left and -15.2 right give "L 3.2 dB". A
    // difference under 0.5 dB counts as centred, and two channels below -90 dB give a dash, as the
    // balance of near silence says nothing.
    const float l = finiteOr (effect.rmsDb[0].load(), -100.0f), r = finiteOr (effect.rmsDb[1].load(), -100.0f);
    if (l < -90.0f && r < -90.0f)
        return "-";
    const float d = r - l;
    if (std::abs (d) < 0.5f)
        return "C";
    return juce::String (d > 0.0f ? "R " : "L ") + juce::String (std::abs (d), 1) + " dB";
}

void MeterSuiteEditor::describe()
{
    loudnessPart.setDescription (oneDecimal (effect.shortTermLufs.load()) + tr (" LUFS short term, ") + oneDecimal (effect.integratedLufs.load())
                                 + tr (" LUFS integrated, true peak ") + oneDecimal (effect.truePeakDb.load()) + " dBTP");
    // The text follows the chosen view: LED reports the falling peak bars in dB, VU the RMS
    // relative to the reference, so -20 dBFS against -18 reads -2.0 VU.
    if (effect.getParam (3) > 0.5f)
        levelPart.setDescription ("L " + oneDecimal (ballistics.bar[0]) + " dB, R " + oneDecimal (ballistics.bar[1]) + " dB");
    else
    {
        const float ref = effect.getParam (0);
        levelPart.setDescription ("L " + juce::String (effect.rmsDb[0].load() - ref, 1) + " VU, R " + juce::String (effect.rmsDb[1].load() - ref, 1) + " VU");
    }
    stereoPart.setDescription (tr ("Correlation ") + juce::String (finiteOr (effect.correlation.load(), 0.0f), 2) + ", " + tr ("Balance ") + balanceText());
}

void MeterSuiteEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (sectionBg));
    const int mask = hiddenMask();

    if ((mask & 1) == 0)
    {
        const auto r = loudnessPart.getBounds().toFloat();
        const float X = r.getX(), Y = r.getY(), W = r.getWidth(), H = r.getHeight();
        MeterPaint::drawTitleRow (g, {}, {}, r);
        MeterPaint::drawLoudness (g, false, { X + 4.0f, Y + 4.0f, std::max (0.0f, W - 8.0f), 46.0f }, effect.shortTermLufs.load(),
                                  effect.integratedLufs.load(), effect.truePeakDb.load(), effect.correlation.load(), effect.loudnessRange.load(),
                                  effect.peakToLoudness.load(), MeterPaint::frameFill (false));
        const juce::Rectangle<float> panel (X + 8.0f, Y + 58.0f, std::max (0.0f, W - 16.0f), std::max (0.0f, H - 54.0f - 8.0f));
        MeterPaint::drawPanelBackground (g, panel);
        const auto plot = panel.reduced (3.0f);
        const float px = plot.getX(), pw = plot.getWidth(), ph = plot.getHeight(), bottom = plot.getBottom(), right = plot.getRight();
        // The curve runs from -50 at the bottom to -5 at the top, so -23 lies at 27/45 = 0.6 of
        // the height and -14 at 36/45 = 0.8. Keep these factors in step with the formula for level
        // below.
        const float yA = bottom - 0.6f * ph, yB = bottom - 0.8f * ph;
        g.setColour (juce::Colour (referenceColour));
        if (pw > 0.0f)
        {
            // The position is cut to a whole pixel so that the one pixel line stays sharp.
            g.fillRect (juce::Rectangle<float> (px, (float) (int) yA, pw, 1.0f));
            g.fillRect (juce::Rectangle<float> (px, (float) (int) yB, pw, 1.0f));
        }
        g.setColour (MeterPaint::panelText()); // the lines stay faint, their numbers readable
        g.setFont (juce::Font (8.5f));
        g.drawText ("-23", juce::Rectangle<float> (px, yA - 10.0f, pw, 10.0f), juce::Justification::topLeft, true);
        g.drawText ("-14", juce::Rectangle<float> (px, yB - 10.0f, pw, 10.0f), juce::Justification::topLeft, true);

        const auto count = (uint32_t) effect.loudnessHistoryCount.load (std::memory_order_acquire);
        const uint32_t n = std::min<uint32_t> (count, (uint32_t) MeterSuiteEffect::historyLength);
        if (count >= 2)
        {
            juce::Path path;
            for (uint32_t k = 0; k < n; ++k)
            {
                // Walks the ring from the oldest kept entry to the newest. Until the ring is full
                // n equals count and the walk begins at slot 0.
                const auto slot = (count - n + k) % (uint32_t) MeterSuiteEffect::historyLength;
                const float level = juce::jlimit (0.0f, 1.0f, (finiteOr (effect.loudnessHistory[slot].load(), -100.0f) + 50.0f) / 45.0f);
                // The newest point sits on the right edge and older ones step left by 1/599 of the
                // width, so 600 points fill the plot and a shorter history starts part of the way
                // across.
                const juce::Point<float> point (right - (float) (n - 1 - k) * pw / 599.0f, bottom - level * ph);
                if (k == 0)
                    path.startNewSubPath (point);
                else
                    path.lineTo (point);
            }
            g.setColour (juce::Colour (historyColour));
            g.strokePath (path, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
    }

    if ((mask & 2) == 0)
    {
        const auto r = levelPart.getBounds().toFloat();
        const float X = r.getX(), Y = r.getY(), W = r.getWidth(), H = r.getHeight();
        const juce::String crest = juce::String (finiteOr (effect.crestDb.load(), 0.0f), 1) + " dB";
        if (effect.getParam (3) > 0.5f)
        {
            MeterPaint::drawTitleRow (g, "LED", "PEAK   CREST " + crest, r);
            const juce::Rectangle<float> r1 (X + 10.0f, Y + 28.0f, std::max (0.0f, W - 20.0f), std::max (0.0f, H - 20.0f - 18.0f));
            // A 50 pixel block centred in the part: two rows of 14 with 6 after each use 40, and
            // the scale numbers go into the remaining 10.
            juce::Rectangle<float> block (r1.getX(), r1.getY() + (r1.getHeight() - 50.0f) / 2.0f, r1.getWidth(), 50.0f);
            // Declared outside the loop because the scale below reuses the last row's bar position
            // and width to line up with the bars.
            float barX = 0.0f, barW = 0.0f;
            for (int c = 0; c < 2; ++c)
            {
                const auto row = block.removeFromTop (std::min (14.0f, block.getHeight()));
                block.removeFromTop (std::min (6.0f, block.getHeight()));
                g.setColour (juce::Colour (textDim));
                g.setFont (juce::Font (10.0f));
                g.drawText (c == 0 ? "L" : "R", row.withWidth (std::min (row.getWidth(), 14.0f)), juce::Justification::centredLeft, true);
                const float mx = ballistics.max[(size_t) c];
                // The highest peak turns red from 0 dB upwards.
                g.setColour (readableOn (mx >= 0.0f ? juce::Colour (meterRed) : juce::Colour (textBright), MeterPaint::frameFill (false)));
                const float mw = std::max (0.0f, std::min (row.getWidth() - 14.0f, 40.0f));
                g.drawText (oneDecimal (mx), row.withLeft (row.getRight() - mw), juce::Justification::centredRight, true);
                barX = row.getX() + 14.0f;
                barW = std::max (0.0f, row.getWidth() - 14.0f - 40.0f - 6.0f);
                MeterPaint::drawGradientBar (g, { barX, row.getY() + (row.getHeight() - 9.0f) / 2.0f, barW, 9.0f }, ballistics.bar[(size_t) c],
                                             ballistics.held[(size_t) c]);
            }
            g.setColour (juce::Colour (textDim));
            g.setFont (juce::Font (8.5f));
            const float scaleY = block.getY() - 2.0f;
            // Each number is centred in a box 26 wide whose middle lies where dbToMeterPosition()
            // puts that level.
            for (int level : { -40, -30, -20, -12, -6, 0 })
                g.drawText (juce::String (level), juce::Rectangle<float> (barX + (float) dbToMeterPosition (level) * barW - 13.0f, scaleY, 26.0f, 10.0f),
                            juce::Justification::centred, false);
        }
        else
        {
            const float ref = effect.getParam (0);
            MeterPaint::drawTitleRow (g, "VU", "0 VU = " + juce::String ((int) ref) + " dBFS   CREST " + crest, r);
            const juce::Rectangle<float> inner (X + 11.0f, Y + 24.0f, std::max (0.0f, W - 16.0f - 6.0f), std::max (0.0f, H - 16.0f - 16.0f));
            // The two meters share the width with a 6 pixel gap, 3 taken from each side of the
            // middle.
            const float half = inner.getWidth() / 2.0f;
            MeterPaint::drawLevel (g, "L", false, { inner.getX(), inner.getY(), std::max (0.0f, half - 3.0f), inner.getHeight() },
                                   finiteOr (effect.rmsDb[0].load(), -100.0f) - ref);
            MeterPaint::drawLevel (g, "R", false,
                                   { inner.getX() + half + 3.0f, inner.getY(), std::max (0.0f, inner.getWidth() - half - 3.0f), inner.getHeight() },
                                   finiteOr (effect.rmsDb[1].load(), -100.0f) - ref);
        }
    }

    if ((mask & 4) == 0)
    {
        const auto r = spectrumPart.getBounds().toFloat();
        const float X = r.getX(), Y = r.getY(), W = r.getWidth(), H = r.getHeight();
        MeterPaint::drawTitleRow (g, tr ("Spectrum"), effect.getParam (1) > 0.5f ? tr ("Slow") : tr ("Fast"), r);
        const float w1 = std::max (0.0f, W - 16.0f), h1 = std::max (0.0f, H - 16.0f - 14.0f);
        // The style is rounded to 0, 1 or 2; a value that is not finite falls back to 1.
        const float style = effect.getParam (5);
        if (! bands.empty())
            MeterPaint::drawSpectrum (g, bands.data(), (int) bands.size(), false, std::isfinite (style) ? juce::jlimit (0, 2, (int) std::lround (style)) : 1,
                                      { X + 8.0f, Y + 22.0f, w1, std::max (0.0f, h1 - 58.0f) });
        // The strip takes up to 52 pixels at the bottom; the spectrum above is given 58 less than
        // the total, which leaves a gap of 6.
        const float hs = std::min (h1, 52.0f);
        const juce::Rectangle<float> panel (X + 8.0f, Y + 22.0f + h1 - hs, w1, hs);
        MeterPaint::drawPanelBackground (g, panel);
        int iw = (int) (w1 - 6.0f), ih = (int) (hs - 6.0f);
        iw = iw < 9 ? 8 : iw;
        ih = ih < 9 ? 8 : ih;
        // Starts an empty strip when the image size or the part's size has changed. Hiding the
        // stereo field makes the part taller while the strip stays the same size, and the history
        // still starts again. A part that has only moved keeps its history, since positions are
        // not compared.
        if (! spectrogram.isValid() || spectrogram.getWidth() != iw || spectrogram.getHeight() != ih
            || spectrogramPart.getHeight() != spectrumPart.getHeight() || spectrogramPart.getWidth() != spectrumPart.getWidth())
        {
            spectrogram = juce::Image (juce::Image::ARGB, iw, ih, true);
            spectrogramPart = spectrumPart.getBounds();
        }
        g.drawImageAt (spectrogram, (int) (panel.getX() + 3.0f), (int) (panel.getY() + 3.0f));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x14FFFFFF), 0.0f, panel.getY() + 1.5f, juce::Colour (0x00FFFFFF), 0.0f,
                                                 panel.getY() + 1.5f + 0.42f * hs, false));
        g.fillRoundedRectangle (panel.getX() + 1.5f, panel.getY() + 1.5f, std::max (0.0f, w1 - 3.0f), 0.42f * hs, 4.0f);
    }

    if ((mask & 8) == 0)
    {
        const auto r = stereoPart.getBounds().toFloat();
        const float X = r.getX(), Y = r.getY(), W = r.getWidth(), H = r.getHeight();
        const float corr = finiteOr (effect.correlation.load(), 0.0f);
        // Negative numbers bring their own sign, so a plus is added from 0 upwards.
        MeterPaint::drawTitleRow (g, tr ("Stereo Field"), tr ("Correlation ") + (corr >= 0.0f ? "+" : "") + juce::String (corr, 2), r);
        MeterPaint::drawStereoField (g, stereoL.data(), stereoR.data(), stereoCount, false,
                                     { X + 8.0f, Y + 24.0f, std::max (0.0f, W - 16.0f), std::max (0.0f, H - 16.0f - 16.0f - 14.0f) }, corr);
        const float hin = std::max (0.0f, H - 16.0f);
        g.setColour (juce::Colour (textDim));
        g.setFont (juce::Font (10.0f));
        // The balance line takes the last 14 pixels inside the margins: in a part 234 high it
        // starts at 212, exactly where the stereo field above it ends.
        g.drawText (tr ("Balance ") + balanceText(),
                    juce::Rectangle<float> (X + 8.0f, Y + 8.0f + hin - std::min (hin, 14.0f), std::max (0.0f, W - 16.0f), std::min (hin, 14.0f)),
                    juce::Justification::centred, true);
    }

    for (int i = 0; i < 4; ++i)
    {
        // Folded parts are drawn as a header band that reopens them, shown parts get a small
        // triangle marking the hide spot. This comes last so that the triangle lies over the
        // part's own drawing.
        if (! foldBands[(size_t) i].isEmpty())
            MeterPaint::drawHeader (g, MeterSuiteMenus::partName (i), false, foldBands[(size_t) i].toFloat());
        else if (! hideSpots[(size_t) i].isEmpty())
        {
            const auto c = hideSpots[(size_t) i].toFloat().getCentre();
            juce::Path triangle;
            triangle.addTriangle (c.x - 4.0f, c.y - 2.0f, c.x + 4.0f, c.y - 2.0f, c.x, c.y + 3.0f);
            g.setColour (juce::Colour (textDim));
            g.fillPath (triangle);
        }
    }
}

std::unique_ptr<juce::Component> createMeterSuiteEditor (InsertEffect& effect)
{
    // The editor needs the concrete effect type; for another kind of effect the caller still gets
    // a usable component from the fallback.
    if (auto* suite = dynamic_cast<MeterSuiteEffect*> (&effect))
        return std::make_unique<MeterSuiteEditor> (*suite);
    return makeFallbackEditor (effect);
}
