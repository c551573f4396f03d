/*
 * Gives typed access to a ChannelStrip's controls through their component ids. The named accessors
 * pair an id with a type and go through get(), or through row() for numbered rows, and both end in
 * findById()'s walk of the component tree. Nothing is cached: each call searches again and returns
 * a reference to a component that the strip's tree holds, valid only as long as that component
 * lives.
 */
#pragma once

// The controls of a strip as a test or a tool reaches them: found in the strip's component tree
// by the ids its sections give them (ui/strip/sections/ControlIds.h), of the type the section
// makes. A control that is missing or of another type fails loudly: the test is wrong, not the
// strip.

#include "ui/strip/ChannelStrip.h"
#include "ui/strip/sections/ControlIds.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace StripControls
{
/** The first component under root (root included) with that id, depth first; null for none. */
inline juce::Component* findById (const juce::Component& root, const juce::String& id)
{
    // Only the root needs the cast, because getChildren() hands out non-const pointers even from a
    // const component. This is how a const strip yields controls that a test can change.
    if (root.getComponentID() == id)
        return const_cast<juce::Component*> (&root);
    // A child's whole subtree is searched before its next sibling, so if an id occurs twice, the
    // one met first on this walk wins.
    for (auto* child : root.getChildren())
        if (auto* found = findById (*child, id))
            return found;
    return nullptr;
}

// Control must be the type the component really has, or a base of it. A missing id gives a null
// pointer, which dynamic_cast passes on as null, so it ends in the same message and abort as a
// wrong type. The abort ends the whole test binary, not just the current test, so use findById()
// to ask whether a control exists.
template <typename Control>
Control& get (const ChannelStrip& strip, const juce::String& id)
{
    auto* found = dynamic_cast<Control*> (findById (strip, id));
    if (found == nullptr)
    {
        std::fprintf (stderr, "StripControls: no control \"%s\" of the type asked for\n", id.toRawUTF8());
        std::abort();
    }
    return *found;
}

// Turns a base name and a row number into an id and looks that up. The number is not checked here:
// a row for which the strip has no component ends in get()'s abort.
template <typename Control>
Control& row (const ChannelStrip& strip, const char* name, int row)
{
    return get<Control> (strip, ControlIds::row (name, row));
}

// The input band.
inline ArrowSafeComboBox& inputBox (const ChannelStrip& s) { return get<ArrowSafeComboBox> (s, ControlIds::input); }
// The same type as the send level knobs, so only the id sets the gain knob apart from them.
inline SendLevelKnob& gainKnob (const ChannelStrip& s) { return get<SendLevelKnob> (s, ControlIds::gain); }
inline juce::TextButton& phaseButton (const ChannelStrip& s) { return get<juce::TextButton> (s, ControlIds::phase); }
inline juce::TextButton& monoButton (const ChannelStrip& s) { return get<juce::TextButton> (s, ControlIds::mono); }
inline juce::TextButton& appButton (const ChannelStrip& s) { return get<juce::TextButton> (s, ControlIds::app); }
inline ArrowSafeComboBox& midiPortBox (const ChannelStrip& s) { return get<ArrowSafeComboBox> (s, ControlIds::midiPort); }
inline ArrowSafeComboBox& midiChannelBox (const ChannelStrip& s) { return get<ArrowSafeComboBox> (s, ControlIds::midiChannel); }

// The filter band.
inline FilterKnob& hpfKnob (const ChannelStrip& s) { return get<FilterKnob> (s, ControlIds::hpf); }
inline FilterKnob& lpfKnob (const ChannelStrip& s) { return get<FilterKnob> (s, ControlIds::lpf); }
inline juce::Label& hpfLabel (const ChannelStrip& s) { return get<juce::Label> (s, ControlIds::hpfLabel); }
inline juce::Label& lpfLabel (const ChannelStrip& s) { return get<juce::Label> (s, ControlIds::lpfLabel); }
// The chip type is nested in ChannelStrip, unlike the knobs and labels of this band.
inline ChannelStrip::ScChip& hpfScChip (const ChannelStrip& s) { return get<ChannelStrip::ScChip> (s, ControlIds::hpfSidechain); }
inline ChannelStrip::ScChip& lpfScChip (const ChannelStrip& s) { return get<ChannelStrip::ScChip> (s, ControlIds::lpfSidechain); }

// The insert and send rows (row 0..3).
inline InsertSlotBox& insertBox (const ChannelStrip& s, int k) { return row<InsertSlotBox> (s, ControlIds::insert, k); }
inline juce::TextButton& bypassButton (const ChannelStrip& s, int k) { return row<juce::TextButton> (s, ControlIds::bypass, k); }
// One button for the strip, not one per row, so it takes no row number and uses get() directly.
inline juce::TextButton& outsButton (const ChannelStrip& s) { return get<juce::TextButton> (s, ControlIds::outs); }
inline SmoothViewport& insertViewport (const ChannelStrip& s) { return get<SmoothViewport> (s, ControlIds::inserts); }
// Asked for as the base class, so the type check passes for whatever component carries this id;
// only a missing one aborts.
inline juce::Component& insertContent (const ChannelStrip& s) { return get<juce::Component> (s, ControlIds::insertRows); }
inline InsertSlotBox& sendBox (const ChannelStrip& s, int k) { return row<InsertSlotBox> (s, ControlIds::send, k); }
inline SendLevelKnob& sendKnob (const ChannelStrip& s, int k) { return row<SendLevelKnob> (s, ControlIds::sendLevel, k); }
inline SendsSection::PrePostButton& sendPrePostButton (const ChannelStrip& s, int k) { return row<SendsSection::PrePostButton> (s, ControlIds::sendPrePost, k); }
// Shares its type with the pre/post button of the same row. Mixing up the two ids would compile
// and pass the type check, yet return the other button.
inline SendsSection::PrePostButton& sendMuteButton (const ChannelStrip& s, int k) { return row<SendsSection::PrePostButton> (s, ControlIds::sendMute, k); }
/** A kind of row's controls, rows 0..3 in order. */
template <typename Control>
std::array<Control*, 4> rows (const ChannelStrip& strip, const char* name)
{
    // All four rows must exist, or the first missing one aborts. The array holds plain pointers
    // that own nothing, so fetch it again if the strip may have replaced its rows.
    return { &row<Control> (strip, name, 0), &row<Control> (strip, name, 1), &row<Control> (strip, name, 2), &row<Control> (strip, name, 3) };
}
inline std::array<InsertSlotBox*, 4> insertBoxes (const ChannelStrip& s) { return rows<InsertSlotBox> (s, ControlIds::insert); }
inline std::array<juce::TextButton*, 4> bypassButtons (const ChannelStrip& s) { return rows<juce::TextButton> (s, ControlIds::bypass); }
inline std::array<InsertSlotBox*, 4> sendBoxes (const ChannelStrip& s) { return rows<InsertSlotBox> (s, ControlIds::send); }
inline std::array<SendLevelKnob*, 4> sendKnobs (const ChannelStrip& s) { return rows<SendLevelKnob> (s, ControlIds::sendLevel); }
// Element k is the button that sendMuteButton (s, k) returns, for k from 0 to 3.
inline std::array<SendsSection::PrePostButton*, 4> sendMuteButtons (const ChannelStrip& s) { return rows<SendsSection::PrePostButton> (s, ControlIds::sendMute); }
inline SmoothViewport& sendViewport (const ChannelStrip& s) { return get<SmoothViewport> (s, ControlIds::sends); }
// Like insertContent(), this checks for the id alone, as the base class matches any component.
inline juce::Component& sendContent (const ChannelStrip& s) { return get<juce::Component> (s, ControlIds::sendRows); }

// The output band.
inline ArrowSafeComboBox& outputBox (const ChannelStrip& s) { return get<ArrowSafeComboBox> (s, ControlIds::output); }

// The pan, fader and control bands.
inline PanKnob& panKnob (const ChannelStrip& s) { return get<PanKnob> (s, ControlIds::pan); }
// The fader's slider, value box and buttons are types nested in FaderSection, so a change to those
// classes' names must be followed here.
inline FaderSection::FaderSlider& fader (const ChannelStrip& s) { return get<FaderSection::FaderSlider> (s, ControlIds::fader); }
inline FaderSection::FaderValueBox& faderValueBox (const ChannelStrip& s) { return get<FaderSection::FaderValueBox> (s, ControlIds::faderValue); }
inline FaderSection::GlyphButton& faderUpButton (const ChannelStrip& s) { return get<FaderSection::GlyphButton> (s, ControlIds::faderUp); }
inline FaderSection::GlyphButton& faderDownButton (const ChannelStrip& s) { return get<FaderSection::GlyphButton> (s, ControlIds::faderDown); }
inline juce::Label& peakLabel (const ChannelStrip& s) { return get<juce::Label> (s, ControlIds::peak); }
// Mute, solo, safe and arm are all RoundToggle, so the type check cannot tell one from another;
// the id alone decides which is returned.
inline FaderSection::RoundToggle& muteButton (const ChannelStrip& s) { return get<FaderSection::RoundToggle> (s, ControlIds::mute); }
inline FaderSection::RoundToggle& soloButton (const ChannelStrip& s) { return get<FaderSection::RoundToggle> (s, ControlIds::solo); }
inline FaderSection::RoundToggle& safeButton (const ChannelStrip& s) { return get<FaderSection::RoundToggle> (s, ControlIds::safe); }
inline FaderSection::RoundToggle& armButton (const ChannelStrip& s) { return get<FaderSection::RoundToggle> (s, ControlIds::arm); }
} // namespace StripControls
