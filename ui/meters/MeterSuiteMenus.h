#pragma once

// MeterSuiteMenus: the display menus of a Meter Suite (spectrum, level meter
// and parts) and the part names. Every choice is written into the effect's
// own parameters, so every view of that suite changes together. A menu's
// result acts only while the suite it was built for is alive: it is looked up
// in the registry and its serial compared, so a new suite made at the same
// address is left alone. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

class MeterSuiteEffect;

namespace MeterSuiteMenus
{
/** Parameter indices of the display settings. */
enum Param
{
    vuReference = 0,
    analyzerSpeed = 1,
    pinToSidebar = 2,
    meterStyle = 3,
    sidebarPanel = 4,
    spectrumDisplay = 5,
    hiddenParts = 6
};

/** A suite as a menu result remembers it: its address and its serial. */
struct Target
{
    MeterSuiteEffect* effect = nullptr;
    uint64_t serial = 0;
};

Target targetOf (MeterSuiteEffect& effect);
/** The suite when it is still the live one the target was made for, else null. */
MeterSuiteEffect* resolve (const Target& target);

/** 1 "Level meters", 2 "Spectrum", 3 "Stereo Field", anything else "Loudness" (translated). */
juce::String partName (int part);

juce::PopupMenu buildSpectrum (MeterSuiteEffect& effect);
juce::PopupMenu buildLevel (MeterSuiteEffect& effect);
juce::PopupMenu buildParts (MeterSuiteEffect& effect);
void addPartItems (juce::PopupMenu& menu, MeterSuiteEffect& effect);

/** Applies a part item (50..55); false for any other id. */
bool applyPartChoice (MeterSuiteEffect& effect, int id);
/** The menus' results (0 = dismissed); nothing happens once the suite is gone. */
void spectrumResult (const Target& target, int id, const std::function<void()>& onDone);
void levelResult (const Target& target, int id, const std::function<void()>& onDone);
void partsResult (const Target& target, int id, const std::function<void()>& onDone);

/** Show the menus at the pointer (or the keyboard menu point); the result comes later. */
void spectrum (MeterSuiteEffect& effect, std::function<void()> onDone);
void level (MeterSuiteEffect& effect, std::function<void()> onDone);
void parts (MeterSuiteEffect& effect, std::function<void()> onDone);
} // namespace MeterSuiteMenus
