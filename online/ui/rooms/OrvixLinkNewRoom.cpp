// The new-room form: it stands in place of the IN ROOM card while formOpen is
// set, edits the form values kept in the panel and sends one room request.
// No form value lives in the card: every change asks for a rebuild.

#include "online/ui/rooms/OrvixLinkPanel.h"

#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace OrvixLinkUi
{
namespace
{
constexpr int labelWidth = 80;
constexpr int rowHeight = 30;
constexpr int maxTags = 5;
constexpr int maxNameChars = 40;
constexpr int minRoomSize = 2, maxRoomSize = 16;
} // namespace

void Panel::buildForm (const OrvixLinkModel::State&)
{
    auto* card = addCard (tr ("NEW ROOM"), {});

    card->addRow ({ { &roomNameEditor, 0 } }, rowHeight);

    auto* privateButton = card->addButton (
        tr ("Private"), tr ("Only people with the invite link find it."), [this]
        {
            newRoomPublic = false;
            triggerAsyncUpdate(); },
        ! newRoomPublic, true);
    auto* publicButton = card->addButton (
        tr ("Public"), tr ("Listed under Public rooms."), [this]
        {
            newRoomPublic = true;
            triggerAsyncUpdate(); },
        newRoomPublic, true);
    card->addRow ({ { privateButton, 0 }, { publicButton, 0 } }, rowHeight);

    if (newRoomPublic)
    {
        const auto tagsText = newRoomTags.isEmpty() ? tr ("None") : newRoomTags.joinIntoString (", ");
        auto* tagsButton = card->addButton (tagsText, tr ("Tags of the room (several allowed)."), {}, false, true);
        tagsButton->setTitle (tr ("Tags"));
        tagsButton->onClick = [this, tagsButton]
        {
            auto menu = newRoomTagMenu();
            showMenu (menu, tagsButton);
        };
        card->addRow ({ { rowLabel (*card, tr ("Tags")), labelWidth }, { tagsButton, 0 } }, rowHeight);
    }

    auto* sizeBox = card->own (new juce::ComboBox());
    sizeBox->setTitle (tr ("Size"));
    sizeBox->setTooltip (tr ("How many people the room holds."));
    for (auto n : newRoomSizes())
        sizeBox->addItem (juce::String (n) + " " + tr ("people"), n);
    sizeBox->setSelectedId (newRoomSize, juce::dontSendNotification);
    sizeBox->onChange = [this, sizeBox]
    { newRoomSize = sizeBox->getSelectedId(); };
    card->addRow ({ { rowLabel (*card, tr ("Size")), labelWidth }, { sizeBox, 0 } }, rowHeight);

    card->addRow ({ { rowLabel (*card, tr ("Password")), labelWidth }, { &newRoomPasswordEditor, 0 } }, rowHeight);

    card->addWords (new Words (tr ("Quality"), juce::Colour (textDim)), 6);
    auto pick = [this] (const juce::String& key)
    {
        newRoomQuality = key;
        triggerAsyncUpdate();
    };
    card->addRow ({ { qualityKey (*card, "standard", tr ("Standard"), newRoomQuality, true, pick), 0 },
                    { qualityKey (*card, "high", tr ("High"), newRoomQuality, true, pick), 0 },
                    { qualityKey (*card, "lossless", tr ("Lossless"), newRoomQuality, true, pick), 0 } },
                  rowHeight);

    card->addWords (new Words (tr ("Anyone with the invite link can join. The room ends when the last person leaves."), juce::Colour (textDim)), 6);

    if (newRoomError.isNotEmpty())
        card->addWords (new Words (newRoomError, juce::Colour (muteRed)), 6);

    auto* cancel = card->addButton (
        tr ("Cancel"), tr ("Close the form without making a room."), [this]
        {
            formOpen = false;
            triggerAsyncUpdate(); },
        false, true);
    auto* start = card->addButton (
        tr ("Start room"), tr ("Make the room."), [this]
        { submitNewRoom(); },
        false, true);
    card->addRow ({ { cancel, 0 }, { start, 0 } }, rowHeight);
}

juce::PopupMenu Panel::newRoomTagMenu()
{
    juce::PopupMenu menu;
    for (auto& tag : newRoomTagChoices())
        menu.addItem (tag, true, newRoomTags.contains (tag), [safe = juce::WeakReference<Panel> (this), tag]
                      {
                          if (auto* panel = safe.get())
                              panel->toggleNewRoomTag (tag); });
    return menu;
}

void Panel::toggleNewRoomTag (const juce::String& tag)
{
    if (newRoomTags.contains (tag))
        newRoomTags.removeString (tag);
    else if (newRoomTags.size() < maxTags)
        newRoomTags.add (tag);
    triggerAsyncUpdate();
}

void Panel::submitNewRoom()
{
    if (! formOpen)
        return;

    newRoomName = roomNameEditor.getText();
    newRoomPassword = newRoomPasswordEditor.getText();
    const auto name = newRoomName.trim();

    if (name.isEmpty())
        newRoomError = tr ("Give the room a name.");
    else if (name.length() > maxNameChars)
        newRoomError = tr ("The name is too long.");
    else if (newRoomSize < minRoomSize || newRoomSize > maxRoomSize)
        newRoomError = tr ("A room holds 2 to 16 people.");
    else
        newRoomError = {};

    if (newRoomError.isNotEmpty())
    {
        A11y::announce (newRoomError);
    }
    else
    {
        juce::Array<juce::var> tags;
        if (newRoomPublic)
            for (auto& tag : newRoomTags)
                tags.add (tag);

        auto* request = new juce::DynamicObject();
        request->setProperty ("name", name);
        request->setProperty ("visibility", newRoomPublic ? "public" : "private");
        request->setProperty ("password", newRoomPassword);
        request->setProperty ("tags", tags);
        request->setProperty ("limit", newRoomSize);
        request->setProperty ("quality", newRoomQuality);
        request->setProperty ("kind", "quick");
        actions.createRoom (juce::JSON::toString (juce::var (request), true));
        formOpen = false;
    }
    triggerAsyncUpdate();
}
} // namespace OrvixLinkUi
