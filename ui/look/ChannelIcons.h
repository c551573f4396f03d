#pragma once

// The channel icon set: 234 small line icons a channel can carry, their
// names, drawings, categories and search words. An icon id is a 32-bit int:
// 1 to 234 an icon, 0 none. Names are shown as they are, never translated;
// the icon picker matches typed words against the English names, keywords
// and category names. Read-only tables, any thread.

#include <juce_core/juce_core.h>

#include <array>

constexpr int numChannelIcons = 234;
constexpr int numIconCategories = 20;
/** The category "Other", where icons with a category outside the table are grouped. */
constexpr int otherIconCategory = 18;

struct ChannelIconEntry
{
    const char* name;
    /** SVG child elements of a 24 x 24 drawing, without colours or stroke settings of their own. */
    const char* drawing;
};

struct IconSearchEntry
{
    /** Index into iconCategoryNames, -1 for entry 0. */
    int category;
    /** Words separated by single spaces, possibly empty. */
    const char* keywords;
};

/** Ids 0 to 234; entry 0 is "None" with an empty drawing. */
extern const std::array<ChannelIconEntry, numChannelIcons + 1> channelIconTable;
extern const std::array<const char*, numIconCategories> iconCategoryNames;
/** Ids 0 to 234; entry 0 is { -1, "" }. */
extern const std::array<IconSearchEntry, numChannelIcons + 1> iconSearchTable;

/** The icon's name for ids 1 to 234; "None" for 0 and every other id. */
juce::String channelIconName (int id);

/** The icon's drawing; an id outside 0..234 gives the empty drawing of 0. */
const char* channelIconDrawing (int id);

/** The category an icon is grouped under: its table category, or otherIconCategory when
    the id or its category is outside the table. */
int channelIconCategory (int id);

/** The text the picker's search matches: name, a space, keywords, a space and the English
    category name (empty when the category is outside the table). */
juce::String channelIconSearchText (int id);
