// The frame's widgets as the toolbar's groups (ToolbarWidgets.h).

#include "mainwindow/toolbar/ToolbarWidgets.h"

// Ties each toolbar group id to its widgets and shows or hides whole groups through that same
// mapping. The group lookup returns the pointers in the order listed, which callers take as the
// group's order, and an unknown id gives an empty list. The visibility pass asks the lookup again
// for each id, so membership is written down in one place only.
std::vector<juce::Component*> ToolbarWidgets::toolbarGroupComponents (const juce::String& id)
{
    if (id == "undo")
        return { &undoButton, &redoButton };
    if (id == "channels")
        return { &deleteChannelButton, &addChannelButton, &channelsButton };
    if (id == "scenes")
        return { &scenePrevButton, &sceneBox, &sceneNextButton, &storeSceneButton, &newSceneButton };
    if (id == "pads")
        return { &padsButton, &mediaButton };
    if (id == "meters")
        return { &metersButton };
    if (id == "visualiser")
        return { &visualiserButton };
    if (id == "ducking")
        return { &duckingButton };
    if (id == "transpose")
        return { &keyDownButton, &keyButton, &keyUpButton };
    if (id == "cpu")
        return { &cpuMeter };
    if (id == "status")
        return { &ccLabel, &rateIndicator, &statusLabel };
    if (id == "tempo")
        return { &tapButton, &tempoLabel, &syncIndicator, &uiZoomButton };
    if (id == "theme")
        return { &themePrevButton, &themeButton, &themeNextButton };
    if (id == "panic")
        return { &panicButton };
    return {};
}

void ToolbarWidgets::showToolbarGroups (const juce::StringArray& hidden)
{
    // This list has to name the ids answered above; a group left out would keep whatever
    // visibility it had. With hidden holding only "cpu", cpuMeter goes, undoButton and redoButton
    // show.
    for (const auto* id : { "undo", "channels", "scenes", "pads", "meters", "visualiser", "ducking", "transpose", "cpu", "panic", "theme", "status", "tempo" })
        for (auto* c : toolbarGroupComponents (id))
            c->setVisible (juce::String (id) != "panic" && ! hidden.contains (id));
    for (auto* b : { &retroRecordButton, &retroPlayButton, &retroStopButton, &retroRewindButton, &retroForwardButton })
        b->setVisible (false);
}
