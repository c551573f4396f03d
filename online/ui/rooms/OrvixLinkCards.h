#pragma once

// The pieces every page of the rooms panel is made of: titled cards that stack
// rows of components, word-wrapped texts, avatar rows for people and devices,
// and the small shared helpers of the panel (its font, avatar colours, the
// app-message builder, editor styling, popup menus and link texts).
// Colours are the theme's, read when a card paints or a page is built.
// Message thread only.

#include "online/OrvixLinkModel.h"
#include "platform/JuceCompat.h"
#include "ui/look/ZantuMixLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace OrvixLinkUi
{
/** The panel's only font: the default typeface at `height` points, bold or plain. */
juce::Font font (bool bold, float height);

using ZantuLook::textWidth;

/** One of eight fixed avatar colours, chosen by the identifier's 32-bit string hash; the same
    identifier always gets the same colour. */
juce::Colour avatarColour (const juce::String& id);

/** "@" and the record's "username" trimmed, or empty when that is empty. */
juce::String atUsername (const juce::var& person);

/** The signed-in account's display name: the account's "name", else the State's accountLabel. */
juce::String accountName (const OrvixLinkModel::State& state);

/** A one-line JSON object whose first property is "type", followed by the fields in order. */
juce::String appMessage (const juce::String& type, const std::vector<std::pair<juce::String, juce::var>>& fields);

/** Panel font 14, dim placeholder, centred-left text, accessible title and tooltip, Return action. */
void styleEditor (juce::TextEditor& editor, const juce::String& placeholder, const juce::String& tooltip, std::function<void()> onReturn);

/** Shows a popup menu asynchronously under `target`, in the large menu style when the desktop's
    look and feel is the program's own; the items carry their own actions. */
void showMenu (juce::PopupMenu& menu, juce::Component* target);

/** "Delay N ms - Spikes N ms" of a member's link (each part only when it applies); empty when none. */
juce::String linkFiguresText (const OrvixLinkModel::Member& member);

/** The hiccups line of a member; empty when there were none. */
juce::String hiccupText (const OrvixLinkModel::Member& member);

/** Room sizes the new-room form offers, in order. */
const std::vector<int>& newRoomSizes();

/** Room tags the new-room form offers, in order; shown and sent untranslated. */
const juce::StringArray& newRoomTagChoices();

//==============================================================================
/** A word-wrapped text that never takes clicks. */
class Words : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** No dot, bold off, size 14, top-left; accessible title = text; click-through. */
    Words (const juce::String& text, juce::Colour colour);
    ~Words() override;

    juce::Colour dot; ///< alpha 0: no dot; else a 7 x 7 dot before the text
    juce::String text;
    juce::Colour colour;
    bool bold = false;
    float size = 14.0f;
    int justification = juce::Justification::topLeft;

    /** The height the text needs at that width: 18 for one short line, else layout height + 2. */
    int heightFor (int width) const;

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::TextLayout layoutAt (float width, juce::Colour shown) const;
};

//==============================================================================
/** One avatar row: a coloured circle with the initial, the name and an optional status line. */
class Person : public juce::Component, public juce::SettableTooltipClient
{
public:
    Person (const juce::String& name, const juce::String& status, juce::Colour avatar);
    ~Person() override;

    std::function<void()> onMenu; ///< right-click, control-click or the show-menu action
    juce::Colour dot;
    juce::Colour statusColour;
    juce::String name;
    juce::String status;
    juce::String extra; ///< short dim text after the name (a role, a handle)
    juce::Colour avatar;

    /** Accessible title: name [+ " " + extra] [+ ", " + status]; then repaints. */
    void updateTitle();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

//==============================================================================
/** A titled section of a page: stacked rows of components laid out left to right. */
class Card : public juce::Component
{
public:
    struct Row
    {
        /** (component, width in pixels; 0 or less shares the free width). Never null. */
        std::vector<std::pair<juce::Component*, int>> items;
        int height = 30; ///< negative: automatic (30, or a leading Words' heightFor)
        int gap = 6;
        bool divider = false;
    };

    Card (const juce::String& title, const juce::String& count);
    ~Card() override;

    bool flat = false;
    juce::String title;
    juce::String count;
    std::vector<Row> rows;
    std::vector<juce::Rectangle<float>> dividers;
    juce::OwnedArray<juce::Component> owned;

    /** Makes the items visible children and appends a row (gap 6); the items are owned elsewhere. */
    Row& addRow (std::vector<std::pair<juce::Component*, int>> items, int height);

    /** A text button owned by the card (menu font, tooltip, toggle state); place it with addRow. */
    juce::TextButton* addButton (const juce::String& label, const juce::String& description, std::function<void()> onClick, bool toggled, bool enabled);

    /** Takes ownership of the words and appends a row holding only them at automatic height. */
    Words* addWords (Words* words, int gap);

    /** Appends a one-pixel rule across the inner width (height 1, gap 6). */
    void addDivider();

    /** Takes ownership of any component, returning it, so a row may hold it. */
    template <typename ComponentType>
    ComponentType* own (ComponentType* component)
    {
        owned.add (component);
        return component;
    }

    /** The height a row takes at a content width (automatic rows worked out at width - 16). */
    static int rowHeightAt (const Row& row, int contentWidth);

    void paint (juce::Graphics&) override;
    void resized() override;
};
} // namespace OrvixLinkUi
