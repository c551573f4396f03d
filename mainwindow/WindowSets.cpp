/*
 * Keeps the saved window sets as JSON text in the settings, applies a set's entry to one pop-out
 * window and defines which layout settings a set carries. store and remove each load the whole
 * list, change it and save it, so no copy is held between calls. The layout helpers at the end
 * write and read single values of a set's "ui" object, where a missing value and a stored 0 must
 * stay distinct.
 */
#include "mainwindow/WindowSets.h"

#include "ui/look/text/JsonText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

namespace
{
// Compared with the length in characters, before parsing; a longer text loads as an empty list.
constexpr int windowSetsTextCap = 4 * 1024 * 1024;
} // namespace

juce::Array<juce::var> WindowSets::load (const juce::PropertiesFile* settings)
{
    if (settings == nullptr)
        return {};
    const auto text = settings->getValue ("windowSets", "[]");
    if (text.length() > windowSetsTextCap)
        return {};
    const auto parsed = JsonText::parseShallow (text);
    // Positions in this filtered list are the indices that remove expects. As store and remove
    // save what load returned, entries left out here also vanish from the setting at the next
    // change.
    juce::Array<juce::var> sets;
    // Entries that are not sets (a number, null, a list: an edited or damaged setting) would show as
    // nameless menu items that recall nothing; they are left out.
    if (const auto* list = parsed.getArray())
        for (const auto& entry : *list)
            if (entry.getDynamicObject() != nullptr)
                sets.add (entry);
    return sets;
}

void WindowSets::save (juce::PropertiesFile* settings, const juce::Array<juce::var>& list)
{
    if (settings == nullptr)
        return;
    settings->setValue ("windowSets", juce::JSON::toString (juce::var (list), true));
    settings->saveIfNeeded();
}

bool WindowSets::store (juce::PropertiesFile* settings, const juce::String& name, const juce::var& set)
{
    const auto trimmed = name.trim();
    if (settings == nullptr || trimmed.isEmpty())
        return false;
    auto list = load (settings);
    int target = -1;
    // There is no break, so the last match wins. With "Live" stored, saving "live " replaces that
    // entry and the name becomes "live".
    for (int i = 0; i < list.size(); ++i)
        if (list[i].getProperty ("name", {}).toString().equalsIgnoreCase (trimmed))
            target = i;

    // The object is reference-counted: the juce::var made from it in either branch below takes
    // ownership, so it needs no delete.
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("name", trimmed);
    entry->setProperty ("set", set);
    if (target >= 0)
        list.set (target, juce::var (entry));
    else
        list.add (juce::var (entry));
    save (settings, list);
    return true;
}

bool WindowSets::remove (juce::PropertiesFile* settings, int index)
{
    auto list = load (settings);
    if (index < 0 || index >= list.size())
        return false;
    list.remove (index);
    save (settings, list);
    return true;
}

void WindowSets::applyWindowEntry (const juce::var& set, const juce::String& key, const std::function<juce::DocumentWindow*()>& getWindow,
                                   const std::function<void()>& openWindow)
{
    // A set without this key reads as empty text, the same as a window stored as not shown.
    const auto bounds = parseBounds (set.getProperty (key, juce::String()).toString());
    const bool empty = bounds.getWidth() <= 0 || bounds.getHeight() <= 0;
    auto* window = getWindow();
    if (empty)
    {
        // Closing goes through the window's own close button handling rather than just hiding it.
        // A window that is missing or already hidden is left alone.
        if (window != nullptr && window->isVisible())
            window->closeButtonPressed();
        return;
    }
    if (window != nullptr && window->isVisible())
    {
        window->setBounds (keepOnDisplay (bounds));
        return;
    }
    // A window that exists but is hidden comes this way too. getWindow is asked again because the
    // window may only have been created by openWindow, and it may still give null.
    openWindow();
    if (auto* opened = getWindow())
        opened->setBounds (keepOnDisplay (bounds));
}

std::unique_ptr<juce::AlertWindow> WindowSets::makeSaveDialog (int number, juce::Component* associated)
{
    auto dialog = std::make_unique<juce::AlertWindow> (tr ("Save Window Set"), tr ("A name for the layout of the windows (for example Live, Mixing, Karaoke)"),
                                                       juce::MessageBoxIconType::NoIcon, associated);
    dialog->addTextEditor ("name", tr ("Window Set ") + juce::String (number));
    dialog->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->addButton (tr ("Save"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    return dialog;
}

//==================================================================================================
const juce::StringArray& uiLayoutKeys()
{
    static const juce::StringArray keys = []
    {
        juce::StringArray list {
            "channelsDocked", "channelDockWidth", "channelDockCollapsed", "channelsCollapsed", "channelsSizes", "channelsWindowBounds",
            "channelsWindowOnTop", "meterDocked", "meterDockShown", "meterDockHeight", "meterStripBounds", "meterStripOnTop",
            "meterStripLarge", "meterStripSizes", "meterStripZoom", "meterStripPanels", "meterStripColumns", "padsPinned",
            "padDockShown", "padDockWidth", "padWinScale", "rightBarCollapsed", "rightBarPage", "rightBarSplit0", "rightBarSplit1",
            "rightBottomTab", "mediaPinned", "visPinned", "visBounds", "visMode", "orvixDockShown", "stripWidth", "stripFaderKnob",
            "stripRailFolded", "stripSectionOrder4", "insertSendsSplit", "toolbarHidden", "toolbarOrder", "toolbarBottom", "uiZoom",
            "focusZoomWidth", "cpuDetails"
        };
        // Sections 0 to 10 add 11 keys to the 42 above, and the six sizes below make 59. The
        // toolbar keys among them are the settings that Toolbar::readLayout reads.
        for (int section = 0; section < 11; ++section)
            list.add (StripView::sectionSettingKey (section));
        list.addArray ({ "stripSizePan", "stripSizeIcon", "stripSizeFader", "stripSizePreset", "stripSizeInput", "stripSizeFilter" });
        return list;
    }();
    return keys;
}

void setLayoutValue (juce::DynamicObject& object, const juce::String& key, const juce::var& value)
{
    // Only booleans are converted; numbers and texts are stored as they come.
    object.setProperty (key, value.isBool() ? juce::var ((bool) value ? 1 : 0) : value);
}

bool hasLayoutValue (const juce::var& object, const juce::String& key)
{
    const auto* o = object.getDynamicObject();
    // An absent property reads as void, so a stored 0 or empty text still counts as present.
    // Anything that is not an object has no values.
    return o != nullptr && ! o->getProperty (key).isVoid();
}

double layoutNumber (const juce::var& object, const juce::String& key, double fallback)
{
    if (! hasLayoutValue (object, key))
        return fallback;
    // Going through text lets the number 12.5 and the text "12.5" read alike. A result that is not
    // finite gives the fallback.
    const auto number = object.getProperty (key, {}).toString().getDoubleValue();
    return std::isfinite (number) ? number : fallback;
}
