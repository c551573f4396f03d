#pragma once

// The left column of the new-track wizard: five cards, one per channel type
// in the order of typeCardTable, each with its icon, name, a one-word
// subtitle, a count badge while channels of the type are chosen, and a dimmed
// look when the type cannot be added. An invisible radio-button proxy over
// each card lets the keyboard and the screen reader reach it. Message thread.

#include "ui/controls/A11yProxy.h"

#include <array>
#include <functional>
#include <memory>

class TypeCards : public juce::Component
{
public:
    static constexpr int numCards = 5;
    static constexpr int cardHeight = 58;
    static constexpr int cardPitch = 62;

    TypeCards();
    ~TypeCards() override;

    /** Run after the user has selected a card (mouse or proxy), also the selected one again. */
    std::function<void (int)> onSelect;
    /** How many channels of a type may still be added; empty: every type is available. */
    std::function<int (int)> limitOf;
    /** The channels chosen for a card; empty: no badges. */
    std::function<int (int)> countOf;

    int getSelected() const noexcept { return selected; }
    /** Selects a card from outside, without calling onSelect. */
    void setSelected (int card);
    int getHovered() const noexcept { return hovered; }
    A11y::Proxy* getProxy (int card) const { return card >= 0 && card < numCards ? proxies[(size_t) card].get() : nullptr; }

    bool isAvailable (int card) const;
    /** The translated reason an unavailable card's type cannot be added. */
    juce::String unavailableReason (int card) const;
    /** The card under a point, or -1 in the gaps and outside. */
    int cardAt (juce::Point<int> position) const;
    /** Sets each proxy's description from availability and count. */
    void updateDescriptions();

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void pressProxy (int card);
    void choose (int card);
    int countFor (int card) const { return countOf ? countOf (card) : 0; }

    int selected = 0;
    int hovered = -1;
    std::array<std::unique_ptr<A11y::Proxy>, numCards> proxies;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TypeCards)
};
