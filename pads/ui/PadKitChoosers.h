#pragma once

// "Load kit" and "Save kit" of the pad views: the kit choosers, the question
// whether the samples are copied too, and the warning boxes of a failed load
// or save. The files themselves are loadKitFile and saveKitFile
// (pads/PadKitFile.h). Each continuation holds only a weak reference to its
// view and does nothing once the view is gone. Message thread.

#include "engine/media/SamplePads.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The save chooser titled "Save sample pad kit", starting at initial, for "*.zantumixkit". */
std::unique_ptr<juce::FileChooser> makeKitSaveChooser (const juce::File& initial);

namespace PadKitUi
{
/** What runs after a kit loaded: refusals are what loadKitFile says of the samples it could not
    load (empty when all loaded), for the caller to show where its pads show messages. */
using KitLoaded = std::function<void (const juce::StringArray& refusals)>;

/** Opens the load chooser in the sample pads folder (slot takes it) and loads the chosen kit;
    onLoaded runs after a successful load, while the view exists. No chooser while a
    remote-help supporter is in control. */
void loadKit (std::unique_ptr<juce::FileChooser>& slot, SamplePads& pads, juce::Component& view, KitLoaded onLoaded);

/** Opens the save chooser at "Kit.zantumixkit" in the sample pads folder, then asks whether
    the samples are copied (askAndSave). */
void saveKit (std::unique_ptr<juce::FileChooser>& slot, SamplePads& pads, juce::Component& view);

/** Loads a chosen kit file; a failure shows the "Load kit" warning with the reason. */
bool loadChosenKit (SamplePads& pads, const juce::File& file, juce::Component* view, const KitLoaded& onLoaded);

/** The question before saving: "Kit and samples" (1), "Kit only" (2) or "Cancel" (0). The
    chosen file gets the kit extension; a failed save shows the "Save kit" warning. */
void askAndSave (SamplePads& pads, const juce::File& chosen, juce::Component& view);

/** The text of that question for a kit file. */
juce::String saveQuestion (const juce::File& kitFile);
} // namespace PadKitUi
