#pragma once

// document/ui (library zantu_document_ui): the document's views, the new-scene
// and new-track wizards, on this shared frame. Views layer: the document it
// edits, the strip's names and settings, the controls and the look.
//
// The frame both wizards share: a component shown as the content of a modal
// dialog window, a left panel of choice cards and a right panel of fields, a
// summary box headed "PREVIEW" and a footer with "Cancel" and "Create". A page
// derives from WizardFrame, places its fields in the content column and turns
// them into its request record in makeCompletion. "Create" ends the dialog
// first and runs the completion from its own message, by which time the
// dialog has deleted the wizard. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

/** Where the footer buttons go in a row of the content column. */
struct FooterLayout
{
    juce::Rectangle<int> create;
    juce::Rectangle<int> cancel;
    /** The width left of "Cancel" for further controls. */
    int remaining = 0;
};

/** Fills the footer row from the right edge of the column (x, width) at y, 34 high: "Create" up
    to 96 wide, a gap up to 8, "Cancel" up to 86. */
FooterLayout layoutFooter (int columnX, int columnWidth, int y);

/** The (label, value) boxes of the summary rows in a summary box, in order; rows that find no
    height left get height 0. */
std::vector<std::pair<juce::Rectangle<int>, juce::Rectangle<int>>> summaryRowBoxes (juce::Rectangle<int> box, int rows);

/** A text colour for the cards on a wizard's left panel, moved no more than needed so that it
    reads at minRatio on the band of the panel's shading where the text sits, under the card's
    white tint (a chosen or hovered card; transparent for none). textArea is in the cards'
    coordinates; their parent is the wizard. */
juce::Colour readableOnCard (juce::Colour colour, double minRatio, const juce::Component& cards, juce::Rectangle<int> textArea, juce::Colour tint);

class WizardFrame : public juce::Component,
                    private juce::FocusChangeListener
{
public:
    static constexpr int contentLeft = 220;
    static constexpr int cardsX = 10;
    static constexpr int cardsY = 44;
    static constexpr int cardsWidth = 176;
    static constexpr int footerHeight = 34;

    /** The glass panel on the left that holds the cards, for a wizard of that height. */
    static juce::Rectangle<int> cardPanel (int height) { return { 3, 3, 190, height - 6 }; }
    /** The glass panel on the right that holds the page. */
    juce::Rectangle<int> pagePanel() const { return { 199, 3, getWidth() - 202, getHeight() - 6 }; }

    /** Sets the size and the accessible title; the wizard wants keyboard focus. */
    WizardFrame (const juce::String& accessibleTitle, int width, int height);
    ~WizardFrame() override;

    /** Gathers the fields and finishes the wizard: ends the enclosing dialog and posts the
        completion. Does nothing when the page declines. */
    void create();

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;

    int getContentX() const noexcept { return contentX; }
    int getContentWidth() const noexcept { return contentWidth; }
    juce::Rectangle<int> getPreviewArea() const noexcept { return previewArea; }

    juce::TextButton cancelButton, createButton;

    /** Shows a wizard in a modal dialog centred around the component; the window owns it and
        deletes it when dismissed. Returns at once. */
    static void launch (std::unique_ptr<WizardFrame> wizard, const juce::String& title, juce::Component* centreAround);

    /** Ends the modal state of the first dialog window above the component, with result 0. */
    static void endEnclosingDialog (juce::Component& component);

protected:
    /** The page's create step: a call that owns the request record and a copy of the completion
        callback, or an empty function to decline (the dialog then stays open). */
    virtual std::function<void()> makeCompletion() = 0;

    /** The kicker ("NEW SCENE"), the chosen card's title and description (translated here). */
    virtual juce::String kickerText() const = 0;
    virtual juce::String titleText() const = 0;
    virtual juce::String descriptionText() const = 0;
    /** The width of the title's box. */
    virtual int titleWidth() const { return 360; }
    /** The summary rows, in order. */
    virtual std::vector<std::pair<juce::String, juce::String>> summaryRows() const { return {}; }
    /** The page's own texts and boxes, painted after the frame's. */
    virtual void paintPage (juce::Graphics&) {}

    /** Gives the keyboard focus to the page's first field: when the parent chain changes while
        the wizard shows, once its dialog has opened, and whenever the dialog window itself takes
        the focus (a window mapped late takes it only after the first try). */
    virtual void focusFirstField() { grabKeyboardFocus(); }

    /** Stores the content column for a width; the page's resized calls it first. */
    void layoutColumn();
    void setPreviewArea (juce::Rectangle<int> area) { previewArea = area; }

    void drawSectionLabel (juce::Graphics& g, const juce::String& text, int y) const;
    static void drawFieldLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> field);
    static void drawSwitchLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> switchBounds);
    static void drawBox (juce::Graphics& g, juce::Rectangle<int> box);
    /** A warning line on the page's glass panel, in the warning colour made readable there. */
    void drawWarning (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area) const;
    /** A column heading: the text through readableTitle, translated by the caller. */
    static void drawColumnHeading (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area);
    static void drawInlineLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area);
    /** An information box's title, centred both ways. */
    static void drawBoxTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area);
    /** An information box's text: centred, from the top, at most three lines. */
    static void drawBoxText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area);

private:
    void paintSummary (juce::Graphics& g) const;
    void globalFocusChanged (juce::Component* focused) override;

    int contentX = contentLeft;
    int contentWidth = 0;
    juce::Rectangle<int> previewArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WizardFrame)
};
