#pragma once

// The popup in which the user gives a channel its icon: a search field, a
// "None" button, the list of sections at the left, a scrolling grid of 40 px
// icon tiles (Favorites, Recent, then the categories) and a status line. While
// the mouse or the keyboard rests on a tile the strip shows that icon as a
// preview. Favourites and recently chosen icons live in a small settings file
// of the picker's own, "IconPicker.settings" beside the main settings file.
// Tiles and list entries are painted by hand; invisible A11y::Proxy children
// give each of them an accessible face. Message thread.

#include "ui/controls/A11yProxy.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/** What the icon picker reads and sets on the channel strip that opened it. The strip derives
    from it beside its component base; the picker finds it again through the component, so it
    never reaches a strip that has gone. */
class IconStripSide
{
public:
    virtual ~IconStripSide() = default;

    /** The channel's icon id, 0 for none. */
    virtual int iconId() const = 0;
    /** While not -1 the strip draws this icon in place of its own. */
    int iconPreviewId = -1;
    /** The strip's icon area, repainted when the preview changes. */
    juce::Rectangle<int> iconArea;
};

class IconPicker : public juce::Component
{
public:
    struct Row
    {
        juce::String title;
        juce::String caption;
        std::vector<int> ids;
        int y = 0;
        bool isCategory = false;
    };

    struct Category
    {
        juce::String name;
        std::vector<int> ids;
    };

    struct Tile
    {
        int x = 0, y = 0, width = 0, height = 0;
        int id = 0;
        juce::Rectangle<int> bounds() const { return { x, y, width, height }; }
    };

    class Grid : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        explicit Grid (IconPicker& owner);
        ~Grid() override;

        std::vector<Tile> tiles;
        juce::OwnedArray<A11y::Proxy> proxies;
        int hoverIndex = -1;
        int focusIndex = -1;
        juce::String query;

        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        bool keyPressed (const juce::KeyPress&) override;

    private:
        int tileAt (juce::Point<int> p) const;
        IconPicker& owner;
    };

    class Cats : public juce::Component
    {
    public:
        struct Row
        {
            juce::String label;
            int count = 0;
            int rowIndex = -1;
            bool isSeparator = false;
        };

        explicit Cats (IconPicker& owner);
        ~Cats() override;

        void setRows (std::vector<Row> entries);
        const std::vector<Row>& getEntries() const { return entries; }
        /** The entry index whose band holds y, or -1 (separators and the space below do not count). */
        int entryAt (int y) const;
        /** What a click on entry index does: select it and scroll to its section. */
        void clickEntry (int index);
        /** The height all entries take, from the top margin to the last entry's bottom. */
        int contentHeight() const;
        /** Where entry index lies (empty for a separator or an index out of range). */
        juce::Rectangle<int> entryBounds (int index) const;

        std::vector<Row> entries;
        juce::OwnedArray<A11y::Proxy> proxies;
        int selectedIndex = -1;

        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        IconPicker& owner;
    };

    class ScrollFollow : public juce::ScrollBar::Listener
    {
    public:
        explicit ScrollFollow (IconPicker& ownerIn) : owner (ownerIn) {}
        void scrollBarMoved (juce::ScrollBar*, double) override;

    private:
        IconPicker& owner;
    };

    static constexpr int tileSize = 40;
    static constexpr int tilePitch = 43;
    static constexpr int headingHeight = 26;
    static constexpr int maxRecent = 8;
    static constexpr juce::uint32 scrollFollowPauseMs = 150;

    /** The strip must be a component too (the channel strip is). */
    IconPicker (IconStripSide& strip, std::function<void (int)> onPick);
    ~IconPicker() override;

    /** The categories that hold icons, each with its ids in ascending order; built once. */
    static const std::vector<Category>& categoryList();

    /** The ids stored under the key of the side file: items "i:" + an id from 1 to 234, each once. */
    static std::vector<int> readIconList (const juce::String& key);
    /** Stores the ids under the key and saves the file when the value changed. */
    static void writeIconList (const juce::String& key, const std::vector<int>& ids);
    /** The ids of a stored value (what readIconList does with the text). */
    static std::vector<int> parseIconList (const juce::String& value);
    /** Where the side file lives. */
    static juce::File settingsFileLocation();
    /** Forgets the open side file (tests point it elsewhere). Unsaved changes are saved first. */
    static void closeSettingsFile();

    /** A tick source in nanoseconds for the scroll-follow pause; null: the framework's clock. */
    using TickSource = uint64_t (*)() noexcept;
    static void setClock (TickSource ticks);
    static juce::uint32 millisecondCounter();

    void buildRows();
    void pickIcon (int id);
    void close();
    void setPreviewIcon (int id);
    void showTileMenu (int id);
    /** What the tile menu's result does (1 toggles the favourite, 2 chooses). */
    void tileMenuResult (int id, int result, bool offeredRemoval);
    void layoutGrid();
    void layoutCats();
    void focusTile (int index);

    const std::vector<Row>& getRows() const { return rows; }
    Grid& getGrid() { return grid; }
    Cats& getCats() { return cats; }
    juce::Viewport& getCatsView() { return catsView; }
    juce::TextEditor& getSearch() { return search; }
    juce::TextButton& getNoneButton() { return noneButton; }
    juce::Viewport& getViewport() { return viewport; }
    int getPreviewIcon() const { return previewIcon; }
    int getCurrentIcon() const { return currentIcon; }
    juce::String statusText() const;

    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    friend class Grid;
    friend class Cats;
    friend class ScrollFollow;

    class SearchField : public juce::TextEditor
    {
    public:
        std::function<bool (const juce::KeyPress&)> onKey;
        bool keyPressed (const juce::KeyPress& key) override;
    };

    bool searchKey (const juce::KeyPress& key);
    void repaintStripIcon();

    int currentIcon = 0;
    /** The strip that opened the picker, while it exists, and its icon side. */
    juce::Component::SafePointer<juce::Component> strip;
    IconStripSide* stripSide() const;
    std::function<void (int)> onPick;
    std::vector<Row> rows;
    SearchField search;
    juce::TextButton noneButton;
    Grid grid;
    Cats cats;
    juce::Viewport catsView; // the category list scrolls when it is taller than the picker
    ScrollFollow scrollFollow;
    juce::Viewport viewport;
    juce::Rectangle<int> statusArea;
    int previewIcon = -1;
    juce::uint32 scrollFollowPausedUntil = 0;
};
