#pragma once

// The Meter Strip's panel cards: PanelBox, one card per panel kind with its
// header, pin button and move key, and PartBody, the card's body that holds a
// compact Meter Suite view showing one part of the strip's current suite.
// paintCard is the rounded card the panels and the Large view are drawn on.
// Where the cards sit is the body's layout (MeterStripContent.cpp); a card
// only reports a move or a pin change through its callbacks.
// Message thread only.

#include "ui/meters/MeterSuiteCompact.h"

#include <functional>
#include <memory>

class MeterSuiteEffect;

namespace MeterStripUi
{
/** A card over (x, y, w, h) with corner radius r: a dark vertical gradient, a 1 px border and a faint top light. */
void paintCard (juce::Graphics& g, juce::Point<float> topLeft, juce::Point<float> size, float cornerRadius);

/** The colour the body of the Meter Strip fills itself with, under every column, card and view. */
constexpr juce::uint32 bodyColour = 0xff0a0b0d;

/** A picture drawn on a clear ground, laid on the body's colour as the body's paint would lay
    it: with every pixel opaque, a view that copies it paints all of its bounds and can say so
    (setOpaque), so a repaint of a moving reading stops at that view. */
juce::Image onBody (const juce::Image& picture);

/** The body of a panel card: a compact view of one part of the suite suiteGetter returns, or a
    hint when no Meter Suite exists anywhere. Polls the suite at 4 Hz. */
class PartBody : public juce::Component, public juce::Timer
{
public:
    PartBody();
    ~PartBody() override;

    std::function<MeterSuiteEffect*()> suiteGetter;
    MeterSuiteCompact compact;

    static constexpr int pollHz = 4;

    void timerCallback() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    // What the last poll found: a repaint (which repaints the compact view too) only when it changes.
    MeterSuiteEffect* shownSuite = nullptr;
    bool shownEmpty = true, polledOnce = false;
};

class PanelBox : public juce::Component
{
public:
    /** The triangle in the header that moves the card to the other row. */
    class MoveKey : public juce::Button
    {
    public:
        MoveKey();
        /** up: the card sits next to the channel meters, so the key offers to move it down. */
        bool up = false;
        /** Stores the direction and sets the title and tooltip that say where the key moves the card. */
        void setDirection (bool isUp, const juce::String& panelName);
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    PanelBox (const juce::String& name, std::unique_ptr<PartBody> body, bool pinned);

    /** Asks to move the card next to the channel meters (true) or next to the spectrum (false). */
    std::function<void (bool)> onMove;
    /** The pin button was toggled. */
    std::function<void()> onPinToggled;
    MoveKey moveKey;
    /** The card can move between its two rows (set by every layout pass). */
    bool movable = false;
    /** The current drag has already moved the card. */
    bool dragMoved = false;
    const juce::String name;
    juce::TextButton pinToggle;
    std::unique_ptr<PartBody> body;
    /** Relative height in the stacked panel column. */
    int heightShare = 0;

    static constexpr int headerHeight = 22, dragThreshold = 40;
    static constexpr juce::uint32 headerColour = 0xffe0a030;

    /** The header's right-click menu: 1 "Move up" (enabled when the card is low), 2 "Move down". */
    juce::PopupMenu moveMenu() const;
    /** A chosen menu item (0 = dismissed) for the card, when it still exists. */
    static void applyMoveChoice (juce::Component::SafePointer<PanelBox> card, int result);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The part of the card picture under that area of the body's view (in the view's
        coordinates); null before the card has a size. */
    juce::Image backdropFor (juce::Rectangle<int> area) const;

private:
    void pinClicked();
    /** The card drawn once per size, on the body's ground: its body's view repaints parts of it
        30 times a second, and the gradient fill is the dearest part of that paint. */
    juce::Image cardPicture;
};
} // namespace MeterStripUi
