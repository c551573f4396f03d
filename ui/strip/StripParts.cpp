#include "ui/strip/StripParts.h"

#include "platform/JuceCompat.h"

#include "ui/look/LookVariables.h"
#include "ui/look/RotaryKnob.h"
#include "ui/look/Translation.h"

#include <algorithm>

//==================================================================================================
PresetComboBox::PresetComboBox()
{
    // Up and Down belong to the window around a preset bar; Left and Right step only with Command.
    upDownPassThrough = true;
}

SplitHandle::SplitHandle (std::function<int()> getter, std::function<void (int)> setter, std::function<juce::String()> text,
                          const juce::String& title, const juce::String& help, int defaultValueIn, int directionIn, int stepIn)
    : getValue (std::move (getter)), setValue (std::move (setter)), valueText (std::move (text)), defaultValue (defaultValueIn),
      direction (directionIn), arrowStep (stepIn)
{
    setTitle (title.isNotEmpty() ? title : tr ("Insert and sends divider"));
    setDescription (help.isNotEmpty() ? help
                                      : tr ("Up and Down arrow keys move the line between INSERT and SENDS: more INSERT "
                                            "slots or more SENDS slots."));
    setHelpText (getDescription());
    setWantsKeyboardFocus (true);
}
