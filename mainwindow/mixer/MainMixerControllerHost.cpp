// The mixer controller's host over MainComponent (MainMixerControllerHost.h).

#include "mainwindow/mixer/MainMixerControllerHost.h"

#include "mainwindow/MainComponent.h"

MainMixerControllerHost::MainMixerControllerHost (MainComponent& m) : main (m) {}

juce::Component& MainMixerControllerHost::window() { return main; }

void MainMixerControllerHost::showStrip (ChannelStrip& strip)
{
    // addAndMakeVisible makes the strip a child without taking ownership, so the strip has to stay
    // alive elsewhere for as long as it is shown.
    main.stripContainer.addAndMakeVisible (&strip);
    main.setupStripCallbacks (&strip);
}

void MainMixerControllerHost::layoutStrips (bool full) { main.layoutStrips (full); }

void MainMixerControllerHost::beginBigMenu() { main.lookAndFeel.beginBigMenu(); }

void MainMixerControllerHost::tellInfo (const juce::String& title, const juce::String& message)
{
    // The info kind is fixed here, so the mixer controller passes only a title and a text.
    main.sceneHost.tell (SceneQuestion::info, title, message);
}
