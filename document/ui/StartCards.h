#pragma once

// The column of three cards in the new-scene wizard's left panel with which
// the user says where the new scene starts from: a fresh mixer, a copy of the
// scene on display, or a template. Each card has an accessible radio-button
// proxy over it. Message thread only.

#include "ui/controls/A11yProxy.h"

#include <array>
#include <functional>
#include <memory>

class StartCards : public juce::Component
{
public:
    struct Card
    {
        const char* title; // shown and read as written
        const char* caption; // translated where used
        const char* description; // translated where used
        const char* iconLabel; // a name of the channel icon set
    };
    static const std::array<Card, 3> cards;

    static constexpr int cardHeight = 58;
    static constexpr int cardPitch = 62;

    StartCards();
    ~StartCards() override;

    /** Called with the card the user chose, also when it was chosen already. */
    std::function<void (int)> onChange;

    int getChosen() const noexcept { return chosen; }
    int getHovered() const noexcept { return hovered; }

    /** The card under a point of the component, or -1 (the gaps between cards belong to none). */
    int cardAt (juce::Point<int> position) const;
    /** What a press on the card does: chooses it, repaints and calls onChange. */
    void choose (int card);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    int chosen = 0;
    int hovered = -1;
    std::array<std::unique_ptr<A11y::Proxy>, 3> proxies;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StartCards)
};
