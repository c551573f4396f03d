#pragma once

// BypassFrame: the bar above an effect editor in its window. The top row
// holds the accent stripe, the INSERT icon button, a hosted plug-in's key
// source, Undo, Redo, Copy, Paste, Reset, Bypass, On top and Reset Window; the
// second row the preset bar (previous, preset name and menu, next, Save).
// Below, a built-in editor is scaled to fill the area (or scrolls in a
// viewport when the area is smaller than its natural size) and a hosted
// plug-in's editor fills it. The frame owns its editor and always has one: a
// factory that gives none is replaced by the generic editor.
//
// The frame polls: the slot's bypass and Paste's availability ten times a
// second, the key source box every 500 ms; its PluginUndo polls the effect.
// Dialogs and menus are asynchronous and every callback checks that the frame
// still exists. Message thread.

#include "effects/core/InsertEffect.h"
#include "platform/FileReveal.h"
#include "ui/controls/EffectSection.h"
#include "ui/controls/FaderMidi.h"
#include "ui/controls/HelpText.h"
#include "ui/controls/KeySourceBox.h"
#include "ui/controls/PluginUndo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class HostedPluginEffect;

class BypassFrame : public juce::Component,
                    public FaderMidi::FxOwner,
                    public EffectUi::AccentSource,
                    public ZantuHelp::Listener,
                    public juce::Timer
{
public:
    static constexpr int topRowHeight = 36;
    static constexpr int presetRowHeight = 30;
    static constexpr int barHeight = topRowHeight + presetRowHeight;
    /** The preset bar shows from this frame width on. */
    static constexpr int presetBarMinWidth = 227;

    /** Menu result ids of the preset menu. */
    enum MenuId
    {
        menuDefault = 1,
        menuSave = 2,
        menuEmpty = 3,
        menuReveal = 4,
        menuFirstPreset = 100
    };

    /** A null editor is replaced by the effect's generic editor (or an empty component without
        an effect); both functions must be callable. */
    BypassFrame (std::unique_ptr<juce::Component> editor, InsertEffect* effect, std::function<bool()> isBypassed,
                 std::function<void (bool)> setBypassed);
    ~BypassFrame() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void refreshHelpTexts() override;
    InsertEffect* ownedEffect() override { return effect; }
    juce::uint32 accentColour() const override;
    /** One 10 Hz tick (public so that tests step it). */
    void timerCallback() override;

    void stepUndo (bool redo);
    void updatePasteButton();
    void rebuildEditor();
    void copySettings();
    void pasteSettings();
    void resetSettings();
    void setPluginWindowsOnTop();

    void layoutEditor (juce::Rectangle<int> area);
    void rescaleToEditorSize (int width, int height);
    void resetWindowSize();

    void updatePresetBar();
    void setPresetName (const juce::String& name);
    void applyPreset (const juce::String& name);
    void applyDefaults();
    void stepPreset (int delta);
    void savePreset (const juce::String& name);
    void askPresetName();
    void showPresetMenu();
    void askRenamePreset (const juce::String& oldName);
    void deletePreset (const juce::String& name);
    /** The deletion after its question: removes the file and clears the name when it was current. */
    void removePreset (const juce::String& name);
    /** What the preset menu does with a chosen item (names: the list it was built from). */
    void applyMenuResult (int result, const juce::StringArray& names);
    /** The rename after its dialog: false (with a warning) when the name is taken or the move fails. */
    bool renamePreset (const juce::String& oldName, const juce::String& typedName);
    /** The menu's items for the current state: (id, text, ticked) rows in order, for tests and the menu. */
    juce::PopupMenu buildPresetMenu (const juce::StringArray& names);

    /** Starts the file manager for the preset menu's reveal item (tests replace it). */
    static platform::ProcessLauncher revealLauncher;

    juce::Component* getEditor() const { return editor.get(); }
    bool isBuiltInEditor() const { return builtInEditor; }
    bool isEditorInViewport() const { return editorInViewport; }
    juce::Viewport& getViewport() { return viewport; }
    PluginUndo* getUndo() const { return undo.get(); }
    KeySourceBox* getKeySourceBox() const { return keySourceBox.get(); }
    const juce::String& getPresetName() const { return presetName; }
    int typeCode() const { return effect != nullptr ? effect->typeCode() : 0; }

    int naturalWidth = 0, naturalHeight = 0;

    juce::TextButton undoButton, redoButton, resetWindowButton, onTopButton;
    juce::TextButton bypassButton, copyButton, pasteButton, resetButton;
    juce::TextButton previousButton, presetButton, nextButton, saveButton;

    /** The INSERT button: a plug glyph with a small menu triangle. */
    class PlugIconButton : public juce::Button
    {
    public:
        PlugIconButton() : juce::Button ("Insert") {}
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };
    PlugIconButton iconButton;

private:
    struct EditorWatch : public juce::ComponentListener
    {
        explicit EditorWatch (BypassFrame& f) : frame (f) {}
        void componentMovedOrResized (juce::Component& c, bool moved, bool resized) override;
        BypassFrame& frame;
    };

    bool hasParamsOrHosted() const;
    void setEditor (std::unique_ptr<juce::Component> newEditor);
    void leaveViewport();
    juce::String effectName() const;
    void warn (const juce::String& title, const juce::String& message);
    juce::String currentState() const;

    FaderMidi::ParamClicker clicker;
    bool builtInEditor = true;
    juce::Viewport viewport;
    bool editorInViewport = false;
    EditorWatch watch { *this };
    std::unique_ptr<PluginUndo> undo;
    std::unique_ptr<juce::Component> editor;
    std::unique_ptr<KeySourceBox> keySourceBox;
    juce::Label sideChainLabel;
    int keyRefreshTicks = 0;
    InsertEffect* effect = nullptr;
    HostedPluginEffect* hosted = nullptr;
    std::function<bool()> isBypassed;
    std::function<void (bool)> setBypassed;
    juce::String presetName;
    bool hasPresetBar = false;

    JUCE_DECLARE_NON_COPYABLE (BypassFrame)
};
