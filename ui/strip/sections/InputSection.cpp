#include "ui/strip/sections/InputSection.h"

#include "ui/strip/sections/ControlIds.h"

#include "engine/core/RoutingIds.h"
#include "mixer/ChannelControls.h"
#include "ui/controls/HelpText.h"
#include "ui/controls/Mods.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/sections/SectionPaint.h"

#include <algorithm>

namespace
{
using Rect = juce::Rectangle<int>;
using namespace SectionPaint;

// The channel types of ChannelModel::Identity::type.
constexpr int audioType = 0, instrumentType = 1, auxType = 2, groupType = 3, masterType = 4;
// The fill of a switched-on button, as the strip's other buttons have it.
constexpr juce::uint32 toggledButtonBg = 0xff1a1a1e;
} // namespace

InputSection::InputSection (Host& hostIn, ChannelModel& modelIn) : host (hostIn), model (modelIn)
{
    setInterceptsMouseClicks (false, true);
    inputBox.setComponentID (ControlIds::input);
    gainKnob.setComponentID (ControlIds::gain);
    invButton.setComponentID (ControlIds::phase);
    monoButton.setComponentID (ControlIds::mono);
    appButton.setComponentID (ControlIds::app);
    midiPortBox.setComponentID (ControlIds::midiPort);
    midiChannelBox.setComponentID (ControlIds::midiChannel);

    // The input row: the source, App Capture and the MIDI channel and port. The strip's choosers
    // are narrow: each keeps its text close to its edges and sets a text too wide for it a size
    // smaller (the look's "compact" chooser).
    for (juce::ComboBox* chooser : { (juce::ComboBox*) &inputBox, (juce::ComboBox*) &midiPortBox, (juce::ComboBox*) &midiChannelBox })
        chooser->getProperties().set ("compact", true);
    inputBox.getProperties().set ("recessed", true);
    addAndMakeVisible (inputBox);
    appButton.setTooltip (tr ("App Capture: pick an application as this channel's input, or add more to sum them together."));
    appButton.getProperties().set ("tinyText", true);
    addAndMakeVisible (appButton);
    midiChannelBox.addItem (tr ("All"), 1);
    for (int ch = 1; ch <= 16; ++ch)
        midiChannelBox.addItem (juce::String (ch), ch + 1);
    midiChannelBox.setSelectedId (1, juce::dontSendNotification);
    midiChannelBox.setTooltip (helpText ("h.s.midiChannel"));
    addAndMakeVisible (midiChannelBox);
    addAndMakeVisible (midiPortBox);

    // The gain knob, the phase invert button and the Master's mono monitor button.
    gainKnob.wheelNeedsShift = true;
    gainKnob.dragHorizontally = true;
    gainKnob.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    addAndMakeVisible (gainKnob);
    invButton.setClickingTogglesState (true);
    invButton.getProperties().set ("tinyText", true);
    invButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (toggledButtonBg));
    invButton.setColour (juce::TextButton::textColourOnId, juce::Colour (::muteRed));
    addAndMakeVisible (invButton);
    monoButton.setClickingTogglesState (true);
    monoButton.getProperties().set ("pillFont", true);
    monoButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (toggledButtonBg));
    monoButton.setColour (juce::TextButton::textColourOnId, juce::Colour (::monoOrange));
    monoButton.setColour (juce::TextButton::textColourOffId, juce::Colour (::accentBlue));
    monoButton.setTitle (tr ("Monitor mono"));
    monoButton.setTooltip (tr ("Click to monitor the Master in mono (L + R). Recordings stay stereo."));
    addChildComponent (monoButton);
}

void InputSection::setInputGain (float db)
{
    host.applyEdit (ChannelEdit::set ("inputGain", db, 0, ChannelEdit::Reach::alone));
    showInputGain();
}

void InputSection::showInputGain()
{
    if (const auto db = (float) model.settings().inputGain; gainKnob.getLevel() != db)
        gainKnob.setLevel (db);
}

void InputSection::wireControls()
{
    const auto optionHeld = []
    { return Mods::option (juce::ModifierKeys::getCurrentModifiersRealtime()); };
    inputBox.onChange = [this, optionHeld]
    { host.inputChosen (optionHeld()); };
    inputBox.openHook = [this]
    {
        host.showInputMenu();
        return true;
    };
    inputBox.contextHook = [this] (const juce::MouseEvent&)
    { return host.showInputRenameMenu(); };
    appButton.onClick = [this]
    { host.showAppCaptureMenu(); };
    midiChannelBox.onChange = [this, optionHeld]
    { host.midiInputChosen (false, optionHeld()); };
    midiPortBox.onChange = [this, optionHeld]
    {
        const auto i = midiPortBox.getSelectedId();
        if (i > 0 && midiPortNames.size() >= i)
            host.refreshMidiPortHelp();
        host.midiInputChosen (true, optionHeld());
    };
    gainKnob.onInteraction = [this]
    { host.repaintStrip(); };
    // Each gesture is one edit of the model, which the mixer model spreads by the linked law
    // (Audio and Aux channels take the gain and the phase): a drag, wheel, key or typed level
    // by the step the model took, a reset to the same level on each; the controls follow their
    // models.
    gainKnob.onUserDelta = [this] (float)
    { host.applyEdit (ChannelEdit::set ("inputGain", gainKnob.getLevel())); };
    gainKnob.onResetToDefault = [this]
    { host.applyEdit (ChannelEdit::set ("inputGain", ChannelControls::byId ("inputGain")->defaultValue, 0, ChannelEdit::Reach::sameValue)); };
    invButton.onClick = [this]
    { host.applyEdit (ChannelEdit::set ("phase", invButton.getToggleState() ? 1.0 : 0.0)); };
    monoButton.onClick = [this]
    {
        host.applyEdit (ChannelEdit::set ("mono", monoButton.getToggleState() ? 1.0 : 0.0));
        monoButton.setButtonText (monoButton.getToggleState() ? tr ("MONO") : tr ("STEREO"));
    };
}

std::unique_ptr<juce::AccessibilityHandler> InputSection::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

char InputSection::inputBadge() const
{
    const auto type = model.identity().type;
    if (type != audioType && type != auxType)
        return 0;
    const auto id = inputBox.getSelectedId();
    if (id >= RoutingIds::roomParticipantBase && id <= RoutingIds::roomSumInput)
        return 'S';
    if (id >= 0x50000000 && id <= 0x5FFFFFFF)
        return model.settings().appMono ? 'M' : 'S';
    if (id >= 0x61000001 && id <= 0x6100FFFF)
        return 'S';
    if (id == RoutingIds::padsInput || id == RoutingIds::mediaInput)
        return 'S';
    if (id >= 1 && id <= 8)
        return 'M';
    if ((id >= 9 && id <= 16) || (id >= 5005 && id <= 5999))
        return 'S';
    if (id >= 1009 && id <= 1999)
        return 'M';
    if (id >= 2005 && id <= 2999)
        return 'S';
    return 0;
}

void InputSection::layOut (Rect area, int stripW, int commonW, Rect& monoStereoArea)
{
    // The band is laid out in its own coordinates; the badge's place is handed back in the strip's.
    // The component reaches on to the strip's right edge: the renderer keeps a shape's right
    // edge short of a clip's right edge by a shade, so a panel edge on the component's own edge,
    // or a mark of the strip's drawn over it when only the band is redrawn, would come out
    // lighter than the strip draws them.
    bandArea = area.withZeroOrigin();
    setBounds (area.isEmpty() ? area : area.withRight (std::max (stripW, area.getRight())));
    const auto W = stripW;
    monoStereoArea = {};
    {
        const auto x = 0, y = 0;
        const auto iw = innerWidth (area);
        const auto base = commonW < 72 ? 62 : 40;
        const auto cap = std::min (std::max (base - 4, 0), 14);
        const auto top = y + cap + 2;
        const auto row = std::min (base - 4 - cap, 20);
        const auto type = model.identity().type;
        const bool instrument = type == instrumentType, groupOrMaster = type == groupType || type == masterType;
        const bool audioLike = ! instrument && ! groupOrMaster;
        inputBox.setVisible (audioLike);
        gainKnob.setVisible (audioLike);
        invButton.setVisible (audioLike);
        midiPortBox.setVisible (instrument);
        midiChannelBox.setVisible (instrument);
        monoButton.setVisible (type == masterType);
        if (audioLike)
        {
            invButton.setBounds (box (x + iw + 4 - std::min (iw, 20), y + 3, std::min (iw, 20), cap - 2));
            appButton.setBounds (box (x + 4, y + 3, std::min (iw - 20, 22), cap - 2));
            if (W <= 71)
            {
                inputBox.setBounds (box (x + 4, top + (row - 18) / 2, iw, 18));
                auto left = (y + base - 2) - (top + row);
                const auto gap = std::clamp (left, 0, 2);
                left -= gap;
                const auto row2 = std::clamp (left, 0, 20);
                const auto y2 = top + row + gap - (20 - row2) / 2;
                monoStereoArea = Rect (x + 4 + (std::min (iw, 26) - 20) / 2, y2, 20, 20);
                const auto lastW = std::min (iw - std::min (iw, 26), 26);
                gainKnob.setBounds (x + 4 + iw - lastW + (lastW - 20) / 2, y2, 20, 20);
            }
            else
            {
                // Without a mono/stereo badge the box takes the badge's room.
                const auto ky = top - (20 - row) / 2;
                gainKnob.setBounds (x + iw - 14, ky, 20, 20);
                inputBadgeRoom = inputBadge() != 0;
                if (inputBadgeRoom)
                    monoStereoArea = Rect (x + iw - 34, ky, 20, 20);
                inputBox.setBounds (box (x + 4, top + (row - 18) / 2, inputBadgeRoom ? iw - 41 : iw - 20, 18));
            }
        }
        else if (instrument)
        {
            // The channel box is 38 px at every width: with the compact chooser's text room both
            // boxes read whole in either language from the default width on.
            const auto channelW = 38;
            midiChannelBox.setBounds (box (x + iw + 4 - channelW, top + (row - 18) / 2, channelW, 18));
            midiPortBox.setBounds (box (x + 4, top + (row - 18) / 2, iw - channelW - 2, 18));
        }
        else
        {
            monoButton.setBounds (box (x + 8, y + 16 + (std::max (base - 4, 14) - 36) / 2, iw - 8, 22));
        }
    }
    if (! monoStereoArea.isEmpty())
        monoStereoArea += area.getPosition();
}

juce::Rectangle<int> InputSection::groupBusBadgeArea() const
{
    const auto inputArea = bandArea + getPosition();
    if (model.identity().type != groupType || ! present (inputArea))
        return {};
    const auto x = inputArea.getX(), y = inputArea.getY(), iw = inputArea.getWidth(), ih = inputArea.getHeight();
    const auto bx = x + 8 + (std::max (0, iw - 16) - (iw - 16)) / 2;
    const auto by = y + 16 + (std::max (14, ih - 4) - 34) / 2;
    return { bx, by, std::max (iw - 16, 0), 20 };
}

void InputSection::paint (juce::Graphics& g)
{
    // Drawn from the strip's origin, in the strip's coordinates: a shape at fractional
    // coordinates (the badges' outlines) rounds to the same pixels only from the same numbers.
    g.setOrigin (-getPosition());
    const auto inputArea = bandArea + getPosition();
    sectionPanel (g, inputArea, host.shownInputCaption(), host.inputTitleRoom());

    // Group bus badge.
    if (const auto r = groupBusBadgeArea(); ! r.isEmpty())
    {
        const auto bx = r.getX(), by = r.getY(), bw = r.getWidth();
        g.setColour (juce::Colour (topbarBg));
        g.fillRoundedRectangle (r.toFloat(), 4.0f);
        g.setColour (juce::Colour (monoOrange).withAlpha ((juce::uint8) 0xb2));
        g.drawRoundedRectangle ((float) bx + 0.5f, (float) by + 0.5f, (float) std::max (0, bw - 1), 19.0f, 4.0f, 1.0f);
        // Its strokes are thin for their colour: it aims well above the small-text rule.
        g.setColour (readableOn (juce::Colour (monoOrange), juce::Colour (topbarBg), bodyTextContrast + 1.0));
        const auto text = tr ("GROUP BUS");
        g.setFont (fittingFont (text, (float) r.getWidth() - 2.0f, { 10.0f, 9.0f, 8.0f }, boldFont));
        g.drawText (text, r, juce::Justification::centred, true);
    }

    // Mono/stereo input badge.
    const auto monoStereoArea = host.inputBadgeArea();
    if (const auto badge = inputBadge(); badge != 0 && present (monoStereoArea))
    {
        g.setColour (juce::Colour (sectionBg));
        g.fillRoundedRectangle (monoStereoArea.toFloat(), 3.0f);
        // Aims a little above the caption rule: the letter's colour is also its outline's, and
        // what the picture shows of its strokes is lighter at their edges.
        g.setColour (readableOn (juce::Colour (badge == 'M' ? monoOrange : accentBlue), juce::Colour (sectionBg), bodyTextContrast + 0.5));
        strokeOutline (g, monoStereoArea, 3.0f, 1.2f);
        g.setFont (boldFont (12.0f));
        g.drawText (juce::String::charToString (badge), monoStereoArea, juce::Justification::centred, false);
    }
}
