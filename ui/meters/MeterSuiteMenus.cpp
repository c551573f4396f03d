/*
 * Builds three popup menus from a suite's current parameter values and turns the chosen item id
 * back into parameter writes. The build functions set the ids and ticks, show opens the menu
 * without waiting, and the matching result function later resolves the suite, offers the id to
 * applyPartChoice and then handles what is left itself. Ids 50 to 55 belong to the part items all
 * three menus share, so a menu's own ids must stay outside that range. An id changed in a build
 * function has to change in its result function too.
 */
#include "ui/meters/MeterSuiteMenus.h"

#include "effects/metering/MeterSuiteEffect.h"
#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace MeterSuiteMenus
{
namespace
{
int hiddenMask (const MeterSuiteEffect& effect)
{
    const float v = effect.getParam (hiddenParts);
    return std::isfinite (v) ? juce::jlimit (0, 15, juce::roundToInt (v)) : 0;
}

// The keyboard point wins while it is active and the mouse is still within 2 pixels of the
// position stored with it. With (100, 100) stored, a mouse at (101, 101) keeps the keyboard point,
// while one at (103, 100) opens the menu at the pointer.
juce::Point<int> menuPoint()
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    if (keyboardMenuPoint.active && mouse.getDistanceFrom (keyboardMenuPoint.mousePosition) <= 2.0f)
        return keyboardMenuPoint.point.roundToInt();
    return mouse.roundToInt();
}

// Returns before the user has chosen, so the callback holds a Target and its own copy of onDone,
// not the effect reference, which may be dead by then.
void show (juce::PopupMenu menu, MeterSuiteEffect& effect, std::function<void()> onDone, void (*result) (const Target&, int, const std::function<void()>&))
{
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    const auto at = menuPoint();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 1, 1 }).withStandardItemHeight (30),
                        [target = targetOf (effect), onDone = std::move (onDone), result] (int id)
                        { result (target, id, onDone); });
}

void done (const std::function<void()>& onDone)
{
    if (onDone != nullptr)
        onDone();
}
} // namespace

Target targetOf (MeterSuiteEffect& effect)
{
    return { &effect, effect.serial };
}

MeterSuiteEffect* resolve (const Target& target)
{
    if (target.effect == nullptr)
        return nullptr;
    // The stored address may point to a destroyed suite, so it is first compared as a bare
    // pointer; the serial is read only once the registry is known to hold that address.
    const auto& live = meterSuiteInstances;
    if (std::find (live.begin(), live.end(), target.effect) == live.end())
        return nullptr;
    return target.effect->serial == target.serial ? target.effect : nullptr;
}

juce::String partName (int part)
{
    switch (part)
    {
        case 1:
            return tr ("Level meters");
        case 2:
            return tr ("Spectrum");
        case 3:
            return tr ("Stereo Field");
        default:
            return tr ("Loudness");
    }
}

void addPartItems (juce::PopupMenu& menu, MeterSuiteEffect& effect)
{
    const int hidden = hiddenMask (effect);
    menu.addSeparator();
    menu.addSectionHeader (tr ("Show"));
    const char* names[] = { "Loudness numbers", "Level meters", "Spectrum", "Stereo field" };
    // Item 50 + k stands for bit k, and a tick means shown, so the bit is clear. With mask 5 the
    // ticks are on 51 and 53.
    for (int k = 0; k < 4; ++k)
        menu.addItem (50 + k, tr (names[k]), true, (hidden & (1 << k)) == 0);
    menu.addItem (54, tr ("Hide All"), hidden != 15, false);
    menu.addItem (55, tr ("Show All"), hidden != 0, false);
}

juce::PopupMenu buildSpectrum (MeterSuiteEffect& effect)
{
    juce::PopupMenu menu;
    const int style = juce::roundToInt (effect.getParam (spectrumDisplay));
    const bool slow = effect.getParam (analyzerSpeed) > 0.5f;
    menu.addSectionHeader (tr ("Spectrum display"));
    // Ids are the style value plus one, because 0 means dismissed; the order on screen differs
    // from the values, so Bars is id 2 for style 1.
    menu.addItem (2, tr ("Bars"), true, style == 1);
    menu.addItem (1, tr ("Gradient"), true, style == 0);
    menu.addItem (3, tr ("Line"), true, style == 2);
    menu.addSeparator();
    menu.addItem (10, tr ("Speed: Fast"), true, ! slow);
    menu.addItem (11, tr ("Speed: Slow"), true, slow);
    addPartItems (menu, effect);
    return menu;
}

juce::PopupMenu buildLevel (MeterSuiteEffect& effect)
{
    juce::PopupMenu menu;
    const bool led = effect.getParam (meterStyle) > 0.5f;
    menu.addSectionHeader (tr ("Level meter"));
    menu.addItem (1, tr ("LED"), true, led);
    menu.addItem (2, tr ("VU"), true, ! led);
    addPartItems (menu, effect);
    return menu;
}

juce::PopupMenu buildParts (MeterSuiteEffect& effect)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Meter Suite"));
    addPartItems (menu, effect);
    return menu;
}

bool applyPartChoice (MeterSuiteEffect& effect, int id)
{
    if (id < 50 || id > 55)
        return false;
    if (id == 54)
    {
        effect.setParamClamped (hiddenParts, 15.0f);
        A11y::announce (tr ("All parts hidden"));
    }
    else if (id == 55)
    {
        effect.setParamClamped (hiddenParts, 0.0f);
        A11y::announce (tr ("All parts shown"));
    }
    else
    {
        // Flips one bit of the mask as it is now, not as it was when the menu opened. With mask 5,
        // id 51 gives 5 ^ 2 = 7, which hides the level meters as well.
        effect.setParamClamped (hiddenParts, (float) (hiddenMask (effect) ^ (1 << (id - 50))));
        A11y::announce (tr ("Meter part changed"));
    }
    return true;
}

void spectrumResult (const Target& target, int id, const std::function<void()>& onDone)
{
    auto* effect = resolve (target);
    if (effect == nullptr || id == 0)
        return;
    if (applyPartChoice (*effect, id))
        return done (onDone);
    if (id >= 1 && id <= 3)
    {
        effect->setParamClamped (spectrumDisplay, (float) (id - 1));
        const char* names[] = { "Gradient", "Bars", "Line" };
        A11y::announce (tr (names[id - 1]));
    }
    else if (id == 10 || id == 11)
        effect->setParamClamped (analyzerSpeed, id == 11 ? 1.0f : 0.0f);
    done (onDone);
}

void levelResult (const Target& target, int id, const std::function<void()>& onDone)
{
    auto* effect = resolve (target);
    if (effect == nullptr || id == 0)
        return;
    // Must come before the write below, which takes every id other than 1 as VU: a part id such as
    // 52 would otherwise change the meter style.
    if (applyPartChoice (*effect, id))
        return done (onDone);
    effect->setParamClamped (meterStyle, id == 1 ? 1.0f : 0.0f);
    A11y::announce (id == 1 ? tr ("LED meter") : tr ("VU meter"));
    done (onDone);
}

void partsResult (const Target& target, int id, const std::function<void()>& onDone)
{
    // A dismissed menu needs no test of its own, since applyPartChoice refuses 0 and onDone is
    // then not called.
    if (auto* effect = resolve (target); effect != nullptr && applyPartChoice (*effect, id))
        done (onDone);
}

void spectrum (MeterSuiteEffect& effect, std::function<void()> onDone)
{
    show (buildSpectrum (effect), effect, std::move (onDone), spectrumResult);
}

void level (MeterSuiteEffect& effect, std::function<void()> onDone)
{
    show (buildLevel (effect), effect, std::move (onDone), levelResult);
}

void parts (MeterSuiteEffect& effect, std::function<void()> onDone)
{
    show (buildParts (effect), effect, std::move (onDone), partsResult);
}
} // namespace MeterSuiteMenus
