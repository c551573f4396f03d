// Small operations that describe or re-list a strip: its accessibility handler
// (a group that opens the strip menu, selectable always, focusable unless a
// foreign modal dialog blocks it), the icon and the name that follows it, the
// channel's renaming and the stack toggle's title, and the band the colour
// call-out and the keyboard's strip menu point at. Message thread.

#include "ui/look/ChannelIcons.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

namespace
{
class StripAccessibility : public juce::AccessibilityHandler
{
public:
    explicit StripAccessibility (ChannelStrip& s)
        : juce::AccessibilityHandler (s, juce::AccessibilityRole::group, actionsFor (s)), strip (s)
    {
    }

    juce::String getTitle() const override { return strip.getTitle(); }
    juce::String getDescription() const override { return strip.getDescription(); }
    juce::String getHelp() const override { return strip.getHelpText(); }

    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibleState().withSelectable();
        if (strip.selected)
            state = state.withSelected();
        if (ChannelStrip::blockedByModal (strip))
            return state;
        state = state.withFocusable();
        if (hasFocus (false))
            state = state.withFocused();
        return state;
    }

private:
    static juce::AccessibilityActions actionsFor (ChannelStrip& s)
    {
        juce::Component::SafePointer<ChannelStrip> weak (&s);
        return juce::AccessibilityActions().addAction (juce::AccessibilityActionType::showMenu, [weak]
                                                       {
                                                           if (auto* strip = weak.getComponent())
                                                               strip->stripMenu.showStripMenu (strip->colourCallOutArea()); });
    }

    ChannelStrip& strip;
};
} // namespace

bool ChannelStrip::blockedByModal (const juce::Component& strip)
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    if (modal == nullptr || ! modal->isShowing())
        return false;
    return ! modal->isParentOf (&strip) && ! modal->canModalEventBeSentToComponent (&strip);
}

std::unique_ptr<juce::AccessibilityHandler> ChannelStrip::createAccessibilityHandler()
{
    return std::make_unique<StripAccessibility> (*this);
}

void ChannelStrip::setChannelName (const juce::String& newName)
{
    channel().editIdentity ([&newName] (ChannelModel::Identity& id)
                            { id.name = newName; });
    refreshAccessibleTitles();
    repaint();
}

void ChannelStrip::stackToggleTitle (const juce::String& description)
{
    place.stackDescription = description;
    if (getDescription() != description)
        setDescription (description);
    if (stackProxy == nullptr)
        return;
    stackProxy->setTitle (channel().links().stackHead ? channel().identity().name + tr (" stack") + (channel().links().stackCollapsed ? tr (", collapsed") : tr (", expanded")) : juce::String());
    stackProxy->setDescription (description);
    stackProxy->setVisible (channel().links().stackHead);
}

juce::Rectangle<int> ChannelStrip::colourCallOutArea() const
{
    const auto screen = getScreenBounds();
    return screen.withTop (screen.getBottom() - std::min (screen.getHeight(), 24));
}

void ChannelStrip::setIcon (ChannelStrip* strip, int id)
{
    if (strip != nullptr)
        strip->setIcon (id);
}

void ChannelStrip::setIcon (int id)
{
    const auto newId = id >= 1 && id <= numChannelIcons ? id : 0;
    // A name the user has not chosen (the default one, or the current icon's name) follows the
    // icon; without an icon it is the default name again.
    const auto d = defaultName (channel().identity().type, channel().identity().index);
    const bool automatic = channel().identity().name == d || (iconId() > 0 && channel().identity().name == channelIconName (iconId()));
    channel().setIdentityField (&ChannelModel::Identity::icon, newId);
    if (automatic)
    {
        const auto followed = newId > 0 ? channelIconName (newId) : d;
        if (followed != channel().identity().name)
        {
            channel().editIdentity ([&followed] (ChannelModel::Identity& id)
                                    { id.name = followed; });
            refreshAccessibleTitles();
            repaint (bands.nameArea);
        }
    }
    repaint (iconArea);
}
