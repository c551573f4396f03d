#pragma once

// The Plug-In Manager: the window in which the user sees every known plug-in,
// scans for new ones, switches plug-ins off for the INSERT menus and the search,
// and sets a plug-in's category by hand. Built on the framework's plug-in list
// component (its table, "Options..." menu and scan), with an On column of tick
// boxes, a Category column of choice boxes, a coloured format tag and a search
// field that jumps from match to match. PluginHost::showManager makes one window
// per host on first use and shows it again later; the host deletes it.
// Message thread only; the known list may change on the scanning thread, and its
// change messages arrive here on the message thread.

#include "plugins/PluginHost.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ManagerWindow : public juce::DocumentWindow
{
public:
    static constexpr int minWidth = 640, minHeight = 360, maxWidth = 4000, maxHeight = 3000;

    ManagerWindow();

    /** Command+W (either letter case, Option not held) hides the window. */
    bool keyPressed (const juce::KeyPress& key) override;
    /** Hides the window; nothing is saved or deleted. */
    void closeButtonPressed() override;
};

class ManagerContent : public juce::Component, private juce::TextEditor::Listener, private juce::ChangeListener
{
public:
    static constexpr int contentWidth = 1100, contentHeight = 700;
    static constexpr int onColumnId = 100, typeColumnId = 2, categoryColumnId = 3;

    ManagerContent (PluginHost& host, juce::AudioPluginFormatManager& formats, juce::KnownPluginList& list, const juce::File& deadMansFile);
    ~ManagerContent() override;

    void paint (juce::Graphics& g) override;
    /** Over an empty table: how to look for plug-ins (the search field, which holds the focus
        when the window opens, hides its own text then). */
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** The list component's "Options..." menu with every item in the interface language (the
        framework's own items and its per-format ones alike). */
    juce::PopupMenu optionsMenu();

    /** The text over the table while the known list holds no plug-in, translated. */
    static juce::String emptyListText();

    /** Selects the next row after the selection (or the last hit) whose name, maker,
        format and category hold every typed word, wrapping round. */
    void findNext();

    /** The list component's table model, wrapped: forwards the framework's cells and
        adds the On boxes, the Category boxes, the format tag and the dimming. */
    class WrapModel : public juce::TableListBoxModel, public juce::ChangeListener
    {
    public:
        WrapModel (PluginHost& host, juce::KnownPluginList& list, juce::TableListBoxModel* inner, juce::TableListBox& table);
        ~WrapModel() override;

        int getNumRows() override;
        void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
        void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
        juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
        void sortOrderChanged (int columnId, bool forwards) override;
        juce::String getCellTooltip (int row, int columnId) override;
        void deleteKeyPressed (int lastRowSelected) override;
        void returnKeyPressed (int lastRowSelected) override;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

        /** The copy of the known list's types, rebuilt when stale or when the count changed. */
        const juce::Array<juce::PluginDescription>& rows();
        /** Whether the copied row's plug-in is switched on (false for any other row). */
        bool isEnabledRow (int row);

        /** The category list of a plug-in (instrument or effect), untranslated. */
        static juce::StringArray categoriesFor (const juce::PluginDescription& d);

        PluginHost& host;
        juce::KnownPluginList& list;
        juce::TableListBoxModel* const inner;
        bool stale = true;

    private:
        void onClicked (juce::ToggleButton& box);
        void categoryChosen (juce::ComboBox& box);

        juce::TableListBox& table;
        juce::Array<juce::PluginDescription> copied;
        std::vector<bool> enabled;
    };

    // Read by the tests.
    juce::Rectangle<int> listArea;
    PluginHost& host;
    juce::KnownPluginList& list;
    std::unique_ptr<WrapModel> model;
    juce::PluginListComponent pluginList;
    juce::TextEditor searchBox;
    int lastMatch = -1;

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    /** The known list changed: the empty list's text comes or goes. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ManagerContent)
};
