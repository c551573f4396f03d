#pragma once

// ui/strip: what a strip asks of its owner. The main window fills these when
// it takes a strip in (its strip callbacks); the strip's presses, menus and key
// commands call them. Each may be empty: a strip with no owner (a test, a tool)
// checks before calling. Message thread.

#include <functional>

#include <juce_graphics/juce_graphics.h>

class ChannelStrip;

struct StripHooks
{
    std::function<void()> onToggleVcaCollapsed, onRemoveFromFolderOrVca;
    std::function<void()> onToggleInstrumentOutputs, onSumSelected, onDissolveStack, onToggleStackCollapsed,
        onPutSelectedInFolder, onRemoveFromVca, onPutSelectedUnderVca;
    std::function<void (int)> onCreateAux, onCreateGroup;
    std::function<void()> onAddChannel, onDeleteChannel, onDuplicateChannel;
    std::function<void (ChannelStrip*)> onShowInstrumentOutputs, onStripDragStart;
    std::function<void (ChannelStrip*, juce::Point<int>)> onStripDragMove, onStripDrop;
};
