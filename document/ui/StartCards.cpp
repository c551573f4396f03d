/*
 * Shows three stacked cards and keeps one chosen index, which a mouse press or a proxy press can
 * change. Both routes end in choose, which stores the index, repaints and then tells the owner
 * through onChange. Hit testing, proxy bounds and painting work from the same cardPitch and
 * cardHeight, so what is drawn, clicked and focused stays in line. The hovered index is kept apart
 * from the chosen one and affects painting alone.
 */
#include "document/ui/StartCards.h"

#include "document/ui/WizardFrame.h"

#include "ui/look/ChannelIconDrawables.h"
#include "ui/look/ChannelIcons.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace
{
constexpr float cardCorner = 8.0f;
constexpr int cardInset = 12;
constexpr int maxIconSize = 40;
constexpr int maxTextGap = 10;

/** The first icon of the set with that name, or 0. */
int iconNamed (const juce::String& label)
{
    // Icon ids start at 1, which leaves 0 free to mean "no such icon"; paint then leaves the
    // icon's place blank.
    for (int id = 1; id <= numChannelIcons; ++id)
        if (channelIconName (id) == label)
            return id;
    return 0;
}
} // namespace

// The loops below and the upper bound in cardAt use a literal 3 and 2, and the proxies array has
// its own size, so a further card needs all of them changed together.
const std::array<StartCards::Card, 3> StartCards::cards { {
    { "Empty", "Fresh mixer", "A fresh scene: the default Duvu mixer, nothing carried over", "Blank" },
    { "Duplicate", "Copy of this scene", "An identical copy of the scene on display, one step to the right", "Group" },
    { "Template", "Ready-made setup", "The default streaming mixer, or a template you saved", "Sampler" },
} };

StartCards::StartCards()
{
    for (int k = 0; k < 3; ++k)
    {
        A11y::ProxySpec spec;
        spec.role = juce::AccessibilityRole::radioButton;
        // Both lambdas copy k, because they run long after the loop variable has gone; isOn reads
        // the present choice at each call, so choose has no state to push to the proxies.
        spec.isOn = [this, k]
        { return chosen == k; };
        spec.onPress = [this, k]
        { choose (k); };
        auto proxy = std::make_unique<A11y::Proxy> (juce::String (cards[(size_t) k].title) + ", " + tr (cards[(size_t) k].caption),
                                                    juce::String(), std::move (spec));
        proxy->setWantsKeyboardFocus (true);
        proxy->setMouseClickGrabsKeyboardFocus (false);
        // The proxies lie over the cards as children, so they would swallow hover and clicks if
        // they took the mouse; this way the events reach the handlers below.
        proxy->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*proxy);
        proxies[(size_t) k] = std::move (proxy);
    }
}

StartCards::~StartCards() = default;

int StartCards::cardAt (juce::Point<int> position) const
{
    // Negative y has to be refused before the division: -5 / 62 is 0 in integer arithmetic, so a
    // point above the component would count as the first card.
    if (position.x < 0 || position.x >= getWidth() || position.y < 0)
        return -1;
    const int k = position.y / cardPitch;
    // For example y = 60 gives k = 0 with offset 60, past the height of 58, so it is in the gap; y
    // = 62 gives k = 1 with offset 0; y = 186 gives k = 3, below the last card.
    if (k > 2 || position.y - k * cardPitch >= cardHeight)
        return -1;
    return k;
}

void StartCards::choose (int card)
{
    // The index is stored before the callback runs, so getChosen already returns the new card
    // inside onChange. The range is not checked here: the callers pass 0 to 2.
    chosen = card;
    repaint();
    if (onChange)
        onChange (card);
}

void StartCards::mouseMove (const juce::MouseEvent& e)
{
    const int card = cardAt (e.getPosition());
    // Mouse moves arrive in quick succession, so a repaint is asked for only when the card under
    // the pointer changes, -1 included.
    if (card != hovered)
    {
        hovered = card;
        repaint();
    }
}

void StartCards::mouseExit (const juce::MouseEvent&)
{
    if (hovered != -1)
    {
        hovered = -1;
        repaint();
    }
}

void StartCards::mouseDown (const juce::MouseEvent& e)
{
    const int card = cardAt (e.getPosition());
    if (card >= 0)
        choose (card);
}

void StartCards::resized()
{
    for (int k = 0; k < 3; ++k)
        proxies[(size_t) k]->setBounds (0, cardPitch * k, getWidth(), cardHeight);
}

void StartCards::paint (juce::Graphics& g)
{
    const int w = getWidth();
    for (int k = 0; k < 3; ++k)
    {
        const auto& card = cards[(size_t) k];
        const int y0 = cardPitch * k;
        const juce::Rectangle<float> cardArea (0.0f, (float) y0, (float) w, (float) cardHeight);
        // The chosen look comes first, so hovering over the chosen card changes nothing.
        if (k == chosen)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1A));
            g.fillRoundedRectangle (cardArea, cardCorner);
            g.setColour (juce::Colour (accentBlue));
            g.fillRoundedRectangle (0.0f, (float) y0 + 12.0f, 3.0f, 34.0f, 1.5f);
        }
        else if (k == hovered)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0D));
            g.fillRoundedRectangle (cardArea, cardCorner);
        }

        // Each width is capped by what is left, so none goes negative. At w = 200: inner 176, icon
        // 40, gap 10, text 126 wide from x = 62. At w = 50: inner 26, icon 26, gap and text 0.
        const int inner = juce::jmax (w - 2 * cardInset, 0);
        const int s = juce::jmin (inner, maxIconSize);
        if (const int icon = iconNamed (card.iconLabel); icon > 0 && s > 0)
        {
            const auto box = juce::Rectangle<float> ((float) s, (float) s).withCentre ({ (float) cardInset + (float) s / 2.0f, (float) y0 + 29.0f });
            drawChannelIcon (g, icon, box, juce::Colour (iconGlyph));
        }

        const int gap = juce::jmin (inner - s, maxTextGap);
        const int x = cardInset + s + gap;
        const int width = inner - s - gap;
        // Repeats the alpha values of the highlight filled above, so that the text colour is
        // judged against the background really behind it; change both places together.
        const auto tint = juce::Colours::white.withAlpha ((juce::uint8) (k == chosen ? 0x1A : k == hovered ? 0x0D
                                                                                                           : 0));
        const juce::Rectangle<int> titleArea (x, y0 + 9, width, 22), captionArea (x, y0 + 31, width, 18);
        g.setColour (readableOnCard (juce::Colour (k == chosen ? textBright : textNormal), bodyTextContrast, *this, titleArea, tint));
        g.setFont (juce::Font (13.5f, juce::Font::bold));
        g.drawText (card.title, titleArea, juce::Justification::bottomLeft, true);
        g.setColour (readableOnCard (juce::Colour (textDim), bodyTextContrast, *this, captionArea, tint));
        g.setFont (juce::Font (10.0f));
        g.drawText (tr (card.caption), captionArea, juce::Justification::topLeft, true);
    }
}
