/*
 * Shows one card per channel type and lets the user select one by mouse or through an accessible
 * proxy, provided its type can still be added. Limits and counts are not stored here: they are
 * fetched through limitOf and countOf whenever a card is painted, pressed or described. A user's
 * selection passes through choose, which calls onSelect, while setSelected changes the card
 * silently. The owner has to ask for a repaint and call updateDescriptions when limits or counts
 * change, as nothing here watches them.
 */
#include "document/ui/TypeCards.h"

#include "document/ui/NewTrackModel.h"
#include "document/ui/WizardFrame.h"
#include "platform/A11y.h"
#include "ui/look/ChannelIconDrawables.h"
#include "ui/look/ChannelIcons.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace
{
constexpr float cardCorner = 8.0f;
constexpr int cardInset = 12;
constexpr int maxIconSize = 40;
constexpr int maxBadgeWidth = 40;
constexpr int maxTextGap = 10;
constexpr float unavailableIconOpacity = 0.35f;

// Indexed by card number in paint, so it needs one entry per card, in the order of typeCardTable.
const char* const subtitles[] = { "Audio input", "MIDI", "Sends", "Submix", "Main mix" };
} // namespace

TypeCards::TypeCards()
{
    for (int i = 0; i < numCards; ++i)
    {
        A11y::ProxySpec spec;
        spec.role = juce::AccessibilityRole::radioButton;
        spec.isOn = [this, i]
        { return selected == i; };
        // Goes through pressProxy and not straight to choose, because a proxy can be pressed while
        // its type is unavailable.
        spec.onPress = [this, i]
        { pressProxy (i); };
        auto proxy = std::make_unique<A11y::Proxy> (typeCardTable[(size_t) i].name, juce::String(), std::move (spec));
        proxy->setWantsKeyboardFocus (true);
        proxy->setMouseClickGrabsKeyboardFocus (false);
        proxy->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*proxy);
        proxies[(size_t) i] = std::move (proxy);
    }
}

TypeCards::~TypeCards() = default;

void TypeCards::setSelected (int card)
{
    // Out-of-range values are pulled to the nearest card: -3 becomes 0 and 9 becomes 4.
    // Availability is not checked, so an unavailable card can be selected this way.
    selected = juce::jlimit (0, numCards - 1, card);
    repaint();
}

bool TypeCards::isAvailable (int card) const
{
    // Without a callback each type counts as available; a limit of 0 or less makes it unavailable.
    return ! limitOf || limitOf (card) >= 1;
}

juce::String TypeCards::unavailableReason (int card) const
{
    return card == TrackType::master ? tr ("already exists") : tr ("limit reached");
}

int TypeCards::cardAt (juce::Point<int> position) const
{
    if (position.x < 0 || position.x >= getWidth() || position.y < 0)
        return -1;
    const int r = position.y / cardPitch;
    // The fifth card starts at 4 * 62 = 248, so y = 305 (offset 57) still hits it, while y = 306
    // (offset 58) gives -1.
    if (r >= numCards || position.y - r * cardPitch >= cardHeight)
        return -1;
    return r;
}

void TypeCards::choose (int card)
{
    // Callers must have checked range and availability already. The new selection is in place
    // before onSelect runs, so getSelected agrees with the argument.
    selected = card;
    repaint();
    if (onSelect)
        onSelect (card);
}

void TypeCards::pressProxy (int card)
{
    // The card cannot show a keyboard or screen reader user why the press had no effect, so the
    // reason is spoken and the selection stays as it was.
    if (! isAvailable (card))
    {
        A11y::announce (juce::String (typeCardTable[(size_t) card].name) + ": " + unavailableReason (card), A11y::defaultPriority);
        return;
    }
    choose (card);
}

void TypeCards::updateDescriptions()
{
    for (int i = 0; i < numCards; ++i)
    {
        juce::String text;
        // Unavailability hides the count, as it does for the badge in paint. With no count the
        // text stays empty, which clears a description set earlier.
        if (! isAvailable (i))
            text = "Unavailable: " + unavailableReason (i);
        else if (const int n = countFor (i); n > 0)
            text = juce::String (n) + tr (" to create");
        proxies[(size_t) i]->setDescription (text);
    }
}

void TypeCards::mouseMove (const juce::MouseEvent& e)
{
    const int card = cardAt (e.getPosition());
    if (card != hovered)
    {
        hovered = card;
        repaint();
    }
}

void TypeCards::mouseExit (const juce::MouseEvent&)
{
    if (hovered != -1)
    {
        hovered = -1;
        repaint();
    }
}

void TypeCards::mouseDown (const juce::MouseEvent& e)
{
    const int card = cardAt (e.getPosition());
    // A press in a gap or on an unavailable card is ignored without an announcement; the dimmed
    // card already shows the reason as its subtitle.
    if (card >= 0 && isAvailable (card))
        choose (card);
}

void TypeCards::resized()
{
    for (int i = 0; i < numCards; ++i)
        proxies[(size_t) i]->setBounds (0, cardPitch * i, getWidth(), cardHeight);
    // The constructor runs before the owner can set limitOf and countOf, so the descriptions are
    // filled in here, with the layout.
    updateDescriptions();
}

void TypeCards::paint (juce::Graphics& g)
{
    const int w = getWidth();
    for (int i = 0; i < numCards; ++i)
    {
        const auto& row = typeCardTable[(size_t) i];
        const int top = cardPitch * i;
        const bool available = isAvailable (i);
        const juce::Rectangle<float> card (0.0f, (float) top, (float) w, (float) cardHeight);
        if (i == selected)
        {
            g.setColour (juce::Colour (0x1affffffu));
            g.fillRoundedRectangle (card, cardCorner);
            g.setColour (juce::Colour (accentBlue));
            g.fillRoundedRectangle (0.0f, (float) top + 12.0f, 3.0f, 34.0f, 1.5f);
        }
        else if (i == hovered)
        {
            g.setColour (juce::Colour (0x0dffffffu));
            g.fillRoundedRectangle (card, cardCorner);
        }

        const int inner = juce::jmax (w - 2 * cardInset, 0);
        const int s = juce::jmin (inner, maxIconSize);
        // The width still free, handed out in turn to badge, gap and text. At w = 200 with a
        // badge: 176 - 40 = 136, less badge 40 is 96, less gap 10 leaves 86 for text from x = 62
        // to 148, just where the badge begins.
        int rest = inner - s;
        if (s > 0 && row.icon >= 1 && row.icon <= numChannelIcons)
        {
            const auto box = juce::Rectangle<float> ((float) s, (float) s).withCentre ({ (float) cardInset + (float) s / 2.0f, (float) top + 29.0f });
            // The layer fades the finished icon as a whole, so its overlapping parts do not show
            // through each other. Begin and end must stay under the same condition to remain
            // paired.
            if (! available)
                g.beginTransparencyLayer (unavailableIconOpacity);
            drawChannelIcon (g, row.icon, box, juce::Colour (iconGlyph));
            if (! available)
                g.endTransparencyLayer();
        }

        // Has to match the highlight alphas filled above (0x1a and 0x0d), because readableOnCard
        // works out the text contrast on the tinted card from it.
        const auto tint = juce::Colours::white.withAlpha ((juce::uint8) (i == selected ? 0x1A : i == hovered ? 0x0D
                                                                                                             : 0));
        if (const int n = countFor (i); available && n > 0 && rest > 0)
        {
            const int b = juce::jmin (rest, maxBadgeWidth);
            const juce::Rectangle<int> badgeArea (w - cardInset - b, top + 9, b, 40);
            g.setColour (readableOnCard (juce::Colour (accentBlue), bodyTextContrast, *this, badgeArea, tint));
            g.setFont (juce::Font (13.0f, juce::Font::bold));
            g.drawText ("x" + juce::String (n), badgeArea, juce::Justification::centredRight, true);
            rest -= b;
        }

        const int gap = juce::jmin (rest, maxTextGap);
        const int x = cardInset + s + gap;
        const juce::Rectangle<int> nameArea (x, top + 9, rest - gap, 22), subtitleArea (x, top + 31, rest - gap, 18);
        // Unavailable is tested before selected, so a selected card that can no longer be added
        // still has a dim name.
        g.setColour (readableOnCard (juce::Colour (! available ? textDim : i == selected ? textBright
                                                                                         : textNormal),
                                     bodyTextContrast, *this, nameArea, tint));
        g.setFont (juce::Font (13.5f, juce::Font::bold));
        g.drawText (row.name, nameArea, juce::Justification::bottomLeft, true);
        g.setColour (readableOnCard (juce::Colour (textDim), bodyTextContrast, *this, subtitleArea, tint));
        g.setFont (juce::Font (10.0f));
        const auto subtitle = tr (available ? subtitles[i] : (i == TrackType::master ? "Already exists" : "Limit reached"));
        g.drawText (subtitle, subtitleArea, juce::Justification::topLeft, true);
    }
}
