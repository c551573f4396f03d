// The main window's side of the command dispatcher: the window as a
// CommandHost, and performCommand (keys, menus and the web remote come here;
// the key handling is the keys controller's).

#include "mainwindow/CommandDispatch.h"
#include "mainwindow/KeyBindings.h"
#include "mainwindow/MainComponent.h"
#include "ui/strip/StripKeyCommands.h"

namespace
{
/** The window's state and operations as the dispatcher sees them. Operations whose windows or
    strip parts are not in the program yet do nothing (the strip commands report themselves
    unknown, so their keys travel on). */
class WindowCommandHost final : public CommandHost
{
public:
    // Keeps only a reference, so a host must not outlive its window.
    explicit WindowCommandHost (MainComponent& w) : window (w) {}

    // The list is returned by value, so a command can change the selection while it walks its own
    // list; the pointers in it own nothing.
    std::vector<ChannelStrip*> selection() override { return ChannelStrip::selectedStrips; }
    std::vector<ChannelStrip*> visibleStrips() override { return window.visibleStrips(); }
    std::vector<ChannelStrip*> masterStrips() override
    {
        // Collected afresh at each call, in the order of the window's strips; without a master
        // strip the list is empty.
        std::vector<ChannelStrip*> list;
        for (auto* strip : window.strips)
            if (strip->type() == ChannelStrip::Master)
                list.push_back (strip);
        return list;
    }
    // Null when no strip is in preset mode or that strip has been deleted, so callers have to
    // check it.
    ChannelStrip* presetModeStrip() override { return ChannelStrip::presetModeStrip.getComponent(); }
    int activeScene() override { return window.activeScene; }
    int sceneCount() override { return (int) window.scenes.size(); }
    // Reads the engine's atomic flag directly; switching goes through setRetroRecord and the setup
    // controller instead.
    bool retroRecordOn() override { return window.engine.retro.enabled.load(); }

    void selectAdjacentPreset (ChannelStrip& strip, int delta) override { strip.selectAdjacentPreset (delta); }
    void newFile() override { window.sceneDocument->newFile(); }
    void openFileDialog() override { window.sceneDocument->openFileDialog(); }
    void saveFile() override { window.sceneDocument->saveFile(); }
    void saveFileAs() override { window.sceneDocument->saveFileAs(); }
    void requestQuit() override { window.sceneDocument->requestQuit(); }
    void stepUiZoom (int dir) override { window.stepUiZoom (dir); }
    void setUiZoom (int percent, bool announce) override { window.setUiZoom (percent, announce); }
    void recallWindowSet (int index) override { window.recallWindowSet (index); }
    // Undo, redo, select all and grouping belong to the window's document, while files and scenes
    // belong to its sceneDocument; the two are separate objects.
    void undo() override { window.document->undo(); }
    void redo() override { window.document->redo(); }
    void selectAllChannels() override { window.document->selectAllChannels(); }
    // A static call without the window: the selection is shared by all strips, not held per
    // window.
    void pasteToSelection() override { ChannelStrip::pasteToSelection(); }
    void copyToClipboard (ChannelStrip& strip, unsigned partsMask) override { strip.copyToClipboard (partsMask); }
    void deleteSelectedChannel() override { window.mixer.deleteSelectedChannel(); }
    void clearSelection() override { ChannelStrip::clearSelection(); }
    void selectAdjacentChannel (int dir, bool extend) override { window.selectAdjacentChannel (dir, extend); }
    void stepStripWidth (int dir) override { window.stepStripWidth (dir); }
    void setStripWidth (int width) override { window.setStripWidth (width); }
    void transferSlots (ChannelStrip& source, ChannelStrip& target, int kind, bool copy) override
    {
        // The source strip does the work and the target is its argument; exchanging them would
        // reverse the direction of the transfer.
        source.transferSlots (target, kind, copy);
    }
    void showFindChannel() override { window.showFindChannel(); }
    // The window's own answer is handed back rather than a fixed true, so the dispatcher can tell
    // the two outcomes apart.
    bool toggleFocusZoom() override { return window.toggleFocusZoom(); }
    bool stepFocusZoomWidth (int dir) override { return window.stepFocusZoomWidth (dir); }
    bool applyKeyCommand (const std::vector<ChannelStrip*>& targets, const juce::String& word) override
    {
        // Works on the strips handed in, which need not be the current selection, and passes on
        // whether the word was taken.
        return StripKeyCommands::apply (targets, word);
    }
    void tapTempo() override { window.tapTempo(); }
    void recallScene (int index) override { window.sceneDocument->recallScene (index); }
    void storeCurrentScene() override { window.sceneDocument->storeCurrentScene(); }
    void showRecorder (bool raise) override { window.mediaControl.showRecorder (raise); }
    void setRetroRecord (bool on) override { window.setupControl.setRetroRecord (on); }
    void retroSaveLast() override { window.retroSaveLast(); }
    void runMediaAction (int action) override { window.mediaControl.runMediaAction (action); }
    void groupSelectedChannels (bool ungroup) override { window.document->groupSelectedChannels (ungroup); }
    // Takes its strips from the caller, unlike groupSelectedChannels above, which is given no
    // list.
    void toggleGroupsEnabled (const std::vector<ChannelStrip*>& list) override { ChannelStrip::toggleGroupsEnabled (list); }
    bool runPanelCommand (const juce::String& id) override { return window.panels.perform (id); }

private:
    MainComponent& window;
};

} // namespace

// The host lives on the stack for this one command, so nothing may keep a reference to it after
// perform returns. It caches no state: each question the dispatcher asks is answered from the
// window at that moment, including after an earlier step of the same command changed something.
// The result is the dispatcher's own.
bool MainComponent::performCommand (const juce::String& id)
{
    WindowCommandHost host (*this);
    return Commands::perform (host, id);
}
