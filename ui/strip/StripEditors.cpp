// The strip's in-place name editor, its icon picker and its "Channel Colour"
// call-out.

#include "ui/strip/StripEditors.h"

#include "platform/JuceCompat.h"
#include "ui/controls/GlassPopup.h"
#include "ui/controls/IconPicker.h"
#include "ui/look/ChannelIcons.h"
#include "ui/look/FocusGuard.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <algorithm>

namespace
{
/** The selector of the call-out; it applies every change through a function that holds only a
    weak reference to its strip, so a strip deleted while the box is open (scene recall, undo, the
    web remote) is never written. */
class ChannelColourSelector : public juce::ColourSelector, private juce::ChangeListener
{
public:
    explicit ChannelColourSelector (std::function<void (juce::Colour)> applyIn)
        : juce::ColourSelector (juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace),
          apply (std::move (applyIn))
    {
        addChangeListener (this);
    }
    ~ChannelColourSelector() override { removeChangeListener (this); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        if (apply)
            apply (getCurrentColour());
    }

    std::function<void (juce::Colour)> apply;
};
} // namespace

StripEditors::CallOutCloser::~CallOutCloser()
{
    if (auto* open = box.getComponent())
        open->dismiss();
}

void StripEditors::showNameEditor()
{
    if (nameEditor != nullptr)
        return;

    nameEditor = std::make_unique<juce::TextEditor>();
    auto& ed = *nameEditor;
    ed.setTitle (tr ("Rename ") + channel.identity().name);
    ed.setDescription (tr ("Type a new channel name. Enter confirms, Escape cancels."));
    ed.setText (channel.identity().name, juce::dontSendNotification);
    ed.setJustification (juce::Justification::centred);
    ed.setFont (juce::Font (juce::FontOptions (12.0f).withStyle ("Bold")));
    ed.setColour (juce::TextEditor::backgroundColourId, juce::Colour (topbarBg));
    ed.setColour (juce::TextEditor::textColourId, juce::Colour (textBright));
    ed.setColour (juce::TextEditor::outlineColourId, juce::Colour (textDim));
    ed.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (accentBlue));
    // The name opens selected. The editor lays its highlight at full strength while it has the
    // focus and at half without it: a tint of the selection colour leaves room for one text
    // colour that reads on both (no text reads on both a mid-tone colour and its half).
    const auto tint = juce::Colour (selection).withAlpha ((juce::uint8) 0x66);
    const juce::Colour editorFill (topbarBg);
    ed.setColour (juce::TextEditor::highlightColourId, tint);
    ed.setColour (juce::TextEditor::highlightedTextColourId,
                  readableOn (readableOn (juce::Colour (textBright), editorFill.overlaidWith (tint)), editorFill.overlaidWith (tint.withMultipliedAlpha (0.5f))));
    ed.onReturnKey = [this]
    { closeNameEditor (true); };
    ed.onFocusLost = [this]
    { closeNameEditor (true); };
    ed.onEscapeKey = [this]
    { closeNameEditor (false); };

    const auto area = bands.nameArea.reduced (2);
    ed.setBounds (area.getX(), area.getY(), std::max (area.getWidth(), 0), std::max (area.getHeight(), 0));
    host.stripComponent().addAndMakeVisible (ed);
    if (identity.nameProxy != nullptr)
        identity.nameProxy->setVisible (false);
    // Opened from the strip menu, the editor would lose the focus to the window's focus coming
    // back from the menu.
    FocusGuard::grab (ed);
    ed.selectAll();
}

void StripEditors::closeNameEditor (bool commit)
{
    if (nameEditor == nullptr)
        return;

    // The editor may be in its own key or focus callback: it goes on the next turn.
    // Its callbacks name this strip: they go first, so a late focus change finds nothing.
    std::unique_ptr<juce::TextEditor> closing (nameEditor.release());
    closing->onReturnKey = nullptr;
    closing->onFocusLost = nullptr;
    closing->onEscapeKey = nullptr;
    const auto typed = closing->getText().trim();
    closing->setVisible (false);
    auto& parent = host.stripComponent();
    parent.removeChildComponent (closing.get());
    if (commit)
    {
        if (typed.isNotEmpty())
            channel.editIdentity ([&typed] (ChannelModel::Identity& id)
                                  { id.name = typed; });
        identity.refreshAccessibleTitles();
        parent.repaint();
    }
    if (identity.nameProxy != nullptr)
        identity.nameProxy->setVisible (true);
    juce::MessageManager::callAsync ([editor = std::shared_ptr<juce::TextEditor> (std::move (closing))] {});

    // Names shown in other strips' source lists: the heads of stacks, Aux and Master channels,
    // and the strips that take an instrument's extra outputs.
    if (channel.links().stackHead || channel.identity().type == ChannelStrip::Aux || channel.identity().type == ChannelStrip::Master)
        host.refreshSourceLists();
    if (commit && channel.identity().type == ChannelStrip::Instrument)
        host.renewListsTakingOutputs();
}

void StripEditors::showColourPicker()
{
    auto& parent = host.stripComponent();
    juce::Component::SafePointer<juce::Component> weak (&parent);
    auto selector = std::make_unique<ChannelColourSelector> (
        [this, weak] (juce::Colour chosen)
        {
            auto* edited = weak.getComponent();
            if (edited == nullptr)
                return;
            const auto argb = chosen.withAlpha (1.0f).getARGB();
            for (auto* s : host.pickTargets())
                if (s->channel().identity().colour != argb)
                {
                    s->channel().setIdentityField (&ChannelModel::Identity::colour, argb);
                    s->repaintName();
                }
            // Strips that draw the edited strip's colour: its instrument's Aux strips, its stack.
            const auto& id = channel.identity();
            const auto& links = channel.links();
            for (auto* s : host.stripsBeside())
            {
                const bool fedByIt = id.type == ChannelStrip::Instrument && s->place.outsGroupOwner == id.index && s->place.outsGroupRole >= 2;
                const bool inItsStack = links.stackHead && std::any_of (s->place.stackLevels.begin(), s->place.stackLevels.end(), [&links] (const StripPlace::StackLevel& level)
                                                                        { return level.stackId == links.stackOf; });
                if (s != edited && (fedByIt || inItsStack))
                    s->repaint();
            }
        });
    selector->setName ("Channel Colour");
    selector->setCurrentColour (juce::Colour (channel.identity().colour), juce::dontSendNotification);
    selector->setColour (juce::ColourSelector::backgroundColourId, juce::Colour (sectionBg));
    selector->setSize (300, 300);

    if (auto* open = colourCallOut.box.getComponent())
        open->dismiss();
    colourCallOut.box = &juce::CallOutBox::launchAsynchronously (std::move (selector), identity.colourCallOutArea(), nullptr);
}

void StripEditors::showIconPicker()
{
    auto& parent = host.stripComponent();
    auto& side = host.iconSide();
    juce::Component::SafePointer<juce::Component> weak (&parent);
    auto picker = std::make_unique<IconPicker> (side, [this, weak] (int id)
                                                {
        if (weak == nullptr)
            return;
        for (auto* s : host.pickTargets())
            StripIdentity::setIcon (s, id); });
    // Opened from a strip the search words sit in the middle of the field, under the icon.
    picker->getSearch().setJustification (juce::Justification::centred);
    GlassPopup::launch (std::move (picker), parent.localAreaToGlobal (side.iconArea));
}
