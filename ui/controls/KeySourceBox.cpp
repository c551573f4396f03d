/*
 * Keeps a combo box and a "+" button in step with an effect's main key parameter and its extra
 * source slots. refresh reads the effect and rebuilds the combo when the signature of its rows
 * changes. Opening the combo first runs a full refresh and then KeySearch::open; the pick comes
 * back through onChange, which writes the parameter. Item ids are source codes plus 1, because a
 * ComboBox reserves id 0 for no selection.
 */
#include "ui/controls/KeySourceBox.h"

#include "ui/controls/EffectSection.h"
#include "ui/controls/KeySearch.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>

KeySourceBox::KeySourceBox (InsertEffect& fx, int keyParamIndex) : effect (&fx), keyParam (keyParamIndex)
{
    addAndMakeVisible (combo);
    addAndMakeVisible (extraButton);

    // The list opened by the button can outlive this box, so its done callback holds the box
    // weakly.
    juce::Component::SafePointer<KeySourceBox> self (this);
    extraButton.onClick = [this, self]
    {
        KeySearch::openExtra (extraButton, *effect, keyParam, [self]
                              {
            if (self != nullptr)
                self->refresh (false); });
    };
    combo.openHook = [this]
    {
        // The short refresh leaves only one or two rows, so the full list must be loaded before
        // open copies the items.
        refresh (true);
        KeySearch::open (combo);
        return true;
    };

    extraButton.setTooltip (tr ("Add more chord sources (up to 8 in total). All selected sources are summed."));
    combo.setTitle (tr ("Key source"));
    extraButton.setTitle (tr ("Add more key sources"));
    extraButton.setDescription (tr ("Opens a list where several channels can be ticked; all ticked sources are summed."));
    extraButton.getProperties().set ("menuFont", true);
    extraButton.getProperties().set ("keepColours", true); // shows the colour that counts the extra sources

    refresh (false);
}

KeySourceBox::~KeySourceBox() = default;

void KeySourceBox::refresh (bool full)
{
    // Clearing the combo now would pull the items from under the open list.
    if (! full && (combo.isPopupActive() || isKeySearchOpen (combo)))
        return;

    const auto value = keyParam >= 0 && keyParam < effect->numParams() ? effect->getParam (keyParam) : 0.0f;
    const auto cur = std::isfinite (value) ? (int) std::lround (juce::jlimit (-1.0e6f, 1.0e6f, value)) : 0;
    const auto internal = tr ("Internal (input)");

    std::vector<KeyOption> rows;
    if (full)
    {
        if (effect->keyOptions)
            rows = effect->keyOptions();
        if (rows.empty())
            rows.push_back ({ 0, internal, true });
        // Kept so that a later short refresh can still name the current source when keyLabel gives
        // no name.
        knownRows = rows;
    }
    else
    {
        rows.push_back ({ 0, internal, true });
        if (cur != 0)
        {
            auto name = effect->keyLabel ? effect->keyLabel (cur) : juce::String();
            if (name.isEmpty())
                for (const auto& known : knownRows)
                    if (known.code == cur)
                    {
                        name = known.label;
                        break;
                    }
            if (name.isEmpty())
                name = tr ("(not available)");
            rows.push_back ({ cur, name, true });
        }
    }

    // Source 3 named "Bass" gives "3|0:Internal (input):1|3:Bass:1|" in a short refresh. An equal
    // string means the combo can stay as it is.
    juce::String next;
    next << cur << "|";
    for (const auto& row : rows)
        next << row.code << ":" << row.label << ":" << (row.flag ? "1" : "0") << "|";

    if (next != signature)
    {
        signature = next;
        combo.clear (juce::dontSendNotification);
        auto listed = false;
        for (const auto& row : rows)
        {
            listed = listed || row.code == cur;
            const auto text = row.code == 0 ? internal : row.label;
            // Code -1 would become id 0, which an item cannot have.
            if (row.code == -1 || row.code + 1 == 0 || text.isEmpty())
                continue;
            combo.addItem (text, row.code + 1);
            // The current source stays enabled even when its flag is off.
            if (row.code != 0)
                combo.setItemEnabled (row.code + 1, row.flag || row.code == cur);
        }
        // A current source missing from the rows gets an item of its own, so that the selection
        // below has something to show.
        if (! listed)
        {
            combo.addSeparator();
            if (cur != -1)
                combo.addItem (tr ("(not available)"), cur + 1);
        }
        // Sent without notification, so that a refresh does not write the parameter back through
        // onChange.
        combo.setSelectedId (cur + 1, juce::dontSendNotification);
        combo.onChange = [this]
        {
            if (keyParam >= 0 && keyParam < effect->numParams())
                effect->setParamClamped (keyParam, (float) (combo.getSelectedId() - 1));
        };
    }

    // Counted on each refresh that gets this far, because the extra slots are not part of the
    // signature.
    int n = 0;
    for (const auto& slot : effect->extraKeySources)
        if (slot.load() >= 0)
            ++n;
    extraButton.setButtonText (n == 0 ? juce::String ("+") : "+" + juce::String (n));
    EffectUi::colourExtraKeyButton (extraButton, n);
}

void KeySourceBox::resized()
{
    const auto W = getWidth(), H = getHeight();
    if (extraButton.isVisible())
    {
        // A width of 100 gives the button 34 and the combo 63, with a gap of 3; at 20 the button
        // takes it all and the combo gets 0.
        const auto b = std::min (W, 34);
        extraButton.setBounds (W - b, 0, b, H);
        combo.setBounds (0, 0, (W - b) - std::min (W - b, 3), H);
    }
    else
    {
        combo.setBounds (getLocalBounds());
    }
}
