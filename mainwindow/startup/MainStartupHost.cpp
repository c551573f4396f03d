// The start-up steps' host over MainComponent (MainStartupHost.h).

#include "mainwindow/startup/MainStartupHost.h"

#include "mainwindow/MainComponent.h"

// Passes each call of the start-up steps' host interface on to the one MainComponent it refers to
// and keeps no state of its own. The delayed call adds a check that the component still exists.
MainStartupHost::MainStartupHost (MainComponent& m) : main (m) {}

juce::Component& MainStartupHost::window() { return main; }

juce::PropertiesFile* MainStartupHost::settings() { return main.settings(); }

void MainStartupHost::callAfterUpdateCheckDelay (std::function<void()> fn)
{
    main.callAfterDelayOwned (MainComponent::updateCheckDelayMs, [safe = juce::Component::SafePointer<MainComponent> (&main), fn = std::move (fn)]
                              {
                                  // The component may be gone when the delay ends: the task is
                                  // then dropped and not counted, so fn never runs on a deleted
                                  // window.
                                  if (safe == nullptr)
                                      return;
                                  ++MainComponent::delayedTasksRun;
                                  fn(); });
}

void MainStartupHost::applyHelpSettings() { main.setupControl.applyHelpSettings (false); }

void MainStartupHost::recolourForTheme() { main.recolourForTheme(); }

bool MainStartupHost::keyPressed (const juce::KeyPress& key) { return main.keyPressed (key, &main); }

std::vector<ChannelStrip*> MainStartupHost::stripList() { return main.stripList(); }
