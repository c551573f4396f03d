#pragma once

// mainwindow: what every controller of the main window reaches of it, the base
// of the controllers' host interfaces: the window itself and its settings file.
// Each controller's Host adds what that controller alone needs. Message thread.

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

class ControllerHost
{
public:
    virtual ~ControllerHost() = default;

    /** The main window: the parent of the controller's docks and views, what its windows centre
        on and its dialogs' owner. */
    virtual juce::Component& window() = 0;
    /** The main settings file, null without one. */
    virtual juce::PropertiesFile* settings() const = 0;
};
