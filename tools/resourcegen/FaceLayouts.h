#pragma once

// The compiled-in face layouts: seven documents of the "zantumixui" format,
// drawn here (window, skins, parts bound by the effects' parameter names,
// decor). resourcegen writes them as "<name>.zantumixui"; the same text comes
// out on every run. Any thread (pure functions).

#include <juce_core/juce_core.h>

namespace FaceLayouts
{
/** The layout names in the order resourcegen writes them. */
juce::StringArray names();

/** The document of a layout name; void for a name that is none of them. */
juce::var document (const juce::String& name);

/** The file text of a layout: the document as indented JSON. */
juce::String text (const juce::String& name);
} // namespace FaceLayouts
