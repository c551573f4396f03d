/*
 * Turns a popup press into a learn menu; each press rewrites popupPress, so a flag nobody took
 * cannot swallow the button's next plain click.
 */
#include "mainwindow/toolbar/LearnClickers.h"

#include "ui/controls/FaderMidi.h"
#include "ui/controls/Mods.h"
#include "ui/look/text/Translation.h"

void SingleButtonLearnClicker::mouseDown (const juce::MouseEvent& e)
{
    popupPress = e.eventComponent == &button && Mods::popupClick (e);
    if (popupPress)
        FaderMidi::showMenuAtMouse (target);
}

void TapLearn::mouseDown (const juce::MouseEvent& e)
{
    popupPress = Mods::popupClick (e);
    if (popupPress)
        FaderMidi::showMenuAtMouse ("app/tapTempo", tr ("Tap Tempo"));
}
