#pragma once

// The items of one routing list (a strip's input or output box) as they are
// built: separators are added only between items, headings are disabled rows
// marked as section headers, and the list is copied into the box at the end.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class RoutingListModel
{
public:
    struct Item
    {
        juce::String text;
        int id = 0;
        bool enabled = true;
        bool separator = false;
        bool heading = false;
    };

    /** A separator, unless the list is empty or already ends in one. */
    void separator();
    /** Adds an item unless its id is already listed; an empty text is skipped unless always is set
        (the current choice always gets an item). True when the id is listed afterwards. */
    bool add (const juce::String& text, int id, bool always = false);
    /** A disabled heading row. */
    void heading (const juce::String& text, int id);
    bool has (int id) const;
    void disable (int id);
    /** Replaces the box's items (a trailing separator is dropped). */
    void fill (juce::ComboBox& box) const;
    /** The top level of the box's list as it stands: its separators and the items with an id. */
    static RoutingListModel read (const juce::ComboBox& box);

    std::vector<Item> items;
};
