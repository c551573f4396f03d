/*
 * Provides the common body of the wizard dialogs: two glass panels, heading texts, an optional
 * preview box and the Cancel and Create buttons, while the derived page supplies its texts,
 * summary rows and own painting. Create, by button or Return, asks the page for a completion,
 * closes the dialog and posts the completion to run afterwards. launch hands the page to a modal
 * dialog, and several focus hooks see that the first field gets the keyboard. The free functions
 * hold the layout sums and the contrast correction that pages and card columns share.
 */
#include "document/ui/WizardFrame.h"

#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

/** The strip library's column title form (the strip headers' casing), defined beside the strip. */
juce::String readableTitle (const juce::String& text);

#include <algorithm>

namespace
{
constexpr int createWidth = 96;
constexpr int footerGap = 8;
constexpr int cancelWidth = 86;
constexpr int summaryTop = 26;
constexpr int summaryInset = 12;
constexpr int summaryRowHeight = 18;
constexpr int summaryLabelWidth = 92;
constexpr float panelCorner = 7.0f;
constexpr float boxCorner = 8.0f;
constexpr juce::uint32 warningColour = 0xffe08a6a;

juce::Font plainFont (float height) { return juce::Font (height); }
juce::Font boldFont (float height) { return juce::Font (height, juce::Font::bold); }

// Draws on a single line and ends text that is too wide with an ellipsis. The colour is a packed
// ARGB value like the look constants, so callers holding a juce::Colour pass getARGB().
void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::uint32 colour, juce::Font font,
               juce::Justification justification = juce::Justification::centredLeft)
{
    g.setColour (juce::Colour (colour));
    g.setFont (font);
    g.drawText (text, area, justification, true);
}
} // namespace

juce::Colour readableOnCard (juce::Colour colour, double minRatio, const juce::Component& cards, juce::Rectangle<int> textArea,
                             juce::Colour tint)
{
    // The panel is known in the wizard's coordinates but textArea in those of the cards, so the
    // cards' position is subtracted: a panel at (8, 8) with cards at (12, 40) becomes (-4, -32).
    // This holds only while the cards are a direct child of the wizard.
    const auto* wizard = cards.getParentComponent();
    const auto panel = wizard != nullptr ? WizardFrame::cardPanel (wizard->getHeight()) - cards.getPosition() : cards.getLocalBounds();
    colour = readableOnGlassIn (colour, minRatio, panel, textArea);
    // A card that is neither selected nor hovered has a tint of alpha 0, so the correction for the
    // bare panel is enough.
    if (tint.isTransparent())
        return colour;
    // The tint lightens the band: the colour is moved on until it reads on the tinted shading
    // too, a little above the ratio as on the panel itself.
    const auto height = (float) std::max (1, panel.getHeight());
    // Text edges as shares of the panel height, 0 at its top and 1 at its bottom. With the panel
    // at y = -32 and 400 high, text from 9 to 31 gives 41 / 400 = 0.1025 and 63 / 400 = 0.1575.
    // The minimum height of 1 avoids dividing by zero.
    const auto top = (float) (textArea.getY() - panel.getY()) / height, bottom = (float) (textArea.getBottom() - panel.getY()) / height;
    // The shading varies down the text, so its top, middle and bottom are tested. A change made
    // for one share comes after the earlier ones were tested, hence the second pass.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto share : { top, (top + bottom) / 2.0f, bottom })
            colour = readableOn (colour, glassPanelColourAt (share).overlaidWith (tint), minRatio + 0.2);
    return colour;
}

// Places the buttons from the right edge inwards: Create, gap, Cancel. With columnX = 220 and
// width 300, Create is at 424 (96 wide), Cancel at 330 (86 wide) and 110 remains on the left.
FooterLayout layoutFooter (int columnX, int columnWidth, int y)
{
    FooterLayout layout;
    int right = columnX + columnWidth;
    // Each part takes at most what is left here, so a narrow column shrinks Cancel first: width
    // 150 gives 96, 8 and 46 with 0 remaining. A negative width counts as 0.
    int r = juce::jmax (columnWidth, 0);

    const int createW = juce::jmin (r, createWidth);
    layout.create = { right - createW, y, createW, WizardFrame::footerHeight };
    right -= createW;
    r -= createW;

    const int gap = juce::jmin (r, footerGap);
    right -= gap;
    r -= gap;

    const int cancelW = juce::jmin (r, cancelWidth);
    layout.cancel = { right - cancelW, y, cancelW, WizardFrame::footerHeight };
    layout.remaining = r - cancelW;
    return layout;
}

// Returns one pair per row even when the box is too low, so callers can index it like their rows.
// A box 70 high leaves 44 below the title, giving row heights 18, 18, 8 and then 0.
std::vector<std::pair<juce::Rectangle<int>, juce::Rectangle<int>>> summaryRowBoxes (juce::Rectangle<int> box, int rows)
{
    juce::Rectangle<int> area (box.getX() + summaryInset, box.getY() + summaryTop, juce::jmax (box.getWidth() - 2 * summaryInset, 0),
                               juce::jmax (box.getHeight() - summaryTop, 0));
    std::vector<std::pair<juce::Rectangle<int>, juce::Rectangle<int>>> boxes;
    for (int i = 0; i < rows; ++i)
    {
        auto row = area.removeFromTop (juce::jmin (area.getHeight(), summaryRowHeight));
        // removeFromLeft also shortens row, so what remains in it is the value's box: a box 300
        // wide gives 276 inside, 92 for the label and 184 for the value.
        auto label = row.removeFromLeft (juce::jmin (row.getWidth(), summaryLabelWidth));
        boxes.emplace_back (label, row);
    }
    return boxes;
}

WizardFrame::WizardFrame (const juce::String& accessibleTitle, int width, int height)
{
    cancelButton.setButtonText (tr ("Cancel"));
    createButton.setButtonText (tr ("Create"));
    cancelButton.onClick = [this]
    { endEnclosingDialog (*this); };
    createButton.onClick = [this]
    { create(); };
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (createButton);

    setWantsKeyboardFocus (true);
    setTitle (accessibleTitle);
    // The derived page is not constructed yet, so the resized call that this triggers cannot reach
    // the page's override.
    setSize (width, height);
    contentWidth = width - 244;
    // The desktop keeps a plain pointer to this listener, so the destructor has to remove it or
    // later focus changes would call a deleted page.
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

WizardFrame::~WizardFrame()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

// Puts the content column back to its default from the present size, with the same sum as in the
// constructor: a page 600 wide gets 356.
void WizardFrame::layoutColumn()
{
    contentX = contentLeft;
    contentWidth = getWidth() - 244;
}

void WizardFrame::endEnclosingDialog (juce::Component& component)
{
    // Searches upwards through the parents, so any component inside the dialog may be passed;
    // outside a dialog nothing happens.
    if (auto* dialog = component.findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (0);
}

void WizardFrame::create()
{
    // Asked for while the page and its fields still exist. An empty function means there is
    // nothing to carry out, and the dialog then stays open.
    auto completion = makeCompletion();
    if (! completion)
        return;

    // The dialog deletes the wizard once its modal state has ended, so the record and the
    // callback travel by value inside the posted call.
    endEnclosingDialog (*this);
    juce::MessageManager::callAsync (std::move (completion));
}

bool WizardFrame::keyPressed (const juce::KeyPress& key)
{
    // Only plain Return creates. JUCE offers a key to the focused component first and then to its
    // parents, so Return in a field arrives here if the field leaves it unused; returning false
    // passes other keys on.
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::returnKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown()
        && ! mods.isCommandDown())
    {
        create();
        return true;
    }
    return false;
}

void WizardFrame::parentHierarchyChanged()
{
    // This is also called when the page is taken out of its parent, and a page that is not showing
    // must not reach for the focus.
    if (isShowing())
        focusFirstField();
}

// Reports focus changes from the whole application, so the test accepts only the page's own
// window. Focus moving between fields has to fall through, otherwise each click into another field
// would jump back to the first.
void WizardFrame::globalFocusChanged (juce::Component* focused)
{
    // The window takes the focus itself when its peer gains it with nothing inside focused yet:
    // the page's first try came before the window was mapped, so the field takes it now.
    if (focused != nullptr && focused != this && focused == getTopLevelComponent() && isShowing())
        focusFirstField();
}

void WizardFrame::launch (std::unique_ptr<WizardFrame> wizard, const juce::String& title, juce::Component* centreAround)
{
    // Taken before release() empties the unique_ptr. The dialog owns the page from then on and may
    // delete it before the posted call runs, in which case this pointer reads as null.
    juce::Component::SafePointer<WizardFrame> page (wizard.get());
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.dialogBackgroundColour = juce::Colour (bodyBg);
    options.content.setOwned (wizard.release());
    options.componentToCentreAround = centreAround;
    // Escape closes the dialog without going through create, so no completion is posted.
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
    // Entering the modal state gives the focus to the dialog window itself: the page's first
    // field takes it back once the window is up.
    juce::MessageManager::callAsync ([page]
                                     {
        if (page != nullptr && page->isShowing())
            page->focusFirstField(); });
}

void WizardFrame::paint (juce::Graphics& g)
{
    // Painted from back to front: background, panels, headings, preview, and paintPage last so
    // that the page's own drawing lies on top.
    g.fillAll (juce::Colour (stripAreaBg));
    fillGlassPanel (g, cardPanel (getHeight()), panelCorner);
    fillGlassPanel (g, pagePanel(), panelCorner);

    const juce::Rectangle<int> kickerArea (20, 16, 166, 14);
    drawLine (g, readableTitle (kickerText()), kickerArea, readableOnGlassIn (juce::Colour (textDim), bodyTextContrast, cardPanel (getHeight()), kickerArea).getARGB(),
              boldFont (10.5f));
    drawLine (g, titleText(), { contentLeft, 14, titleWidth(), 26 }, textBright, boldFont (20.0f));
    const juce::Rectangle<int> descriptionArea (contentLeft, 40, contentWidth, 16);
    drawLine (g, descriptionText(), descriptionArea, readableOnGlassIn (juce::Colour (textDim), bodyTextContrast, pagePanel(), descriptionArea).getARGB(),
              plainFont (11.5f));

    // A page without a preview leaves previewArea empty, and its summary rows are then not asked
    // for.
    if (! previewArea.isEmpty())
        paintSummary (g);
    paintPage (g);
}

void WizardFrame::paintSummary (juce::Graphics& g) const
{
    drawBox (g, previewArea);
    drawLine (g, readableTitle (tr ("PREVIEW")), { previewArea.getX() + 12, previewArea.getY() + 8, 100, 12 }, textDim, boldFont (10.0f));

    const auto rows = summaryRows();
    const auto boxes = summaryRowBoxes (previewArea, (int) rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Rows below the bottom of the box come back with height 0 and are skipped; a partly
        // fitting row is still drawn in its reduced height.
        if (boxes[i].first.getHeight() <= 0)
            continue;
        drawLine (g, rows[i].first, boxes[i].first, textBright, boldFont (12.0f));
        drawLine (g, rows[i].second, boxes[i].second, textNormal, plainFont (12.0f));
    }
}

void WizardFrame::drawSectionLabel (juce::Graphics& g, const juce::String& text, int y) const
{
    drawLine (g, text, { contentX, y, 300, 16 }, textNormal, boldFont (12.0f));
}

void WizardFrame::drawFieldLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> field)
{
    // The label is 14 high and starts 16 above the field, which leaves 2 pixels between them: a
    // field at y = 100 has its label from 84 to 98.
    drawLine (g, text, { field.getX(), field.getY() - 16, field.getWidth(), 14 }, textNormal, boldFont (11.0f));
}

void WizardFrame::drawSwitchLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> switchBounds)
{
    // The text area is 28 high and starts 6 above the switch, so its middle is 8 below the
    // switch's top, the centre of a switch 16 high.
    drawLine (g, text, { switchBounds.getRight() + 10, switchBounds.getY() - 6, 160, 28 }, textNormal, plainFont (12.0f));
}

void WizardFrame::drawBox (juce::Graphics& g, juce::Rectangle<int> box)
{
    const auto area = box.toFloat();
    g.setColour (juce::Colour (sectionBg));
    g.fillRoundedRectangle (area, boxCorner);
    g.setColour (juce::Colour (sectionBorder));
    // The half-pixel inset puts the one-pixel outline on whole pixels, where it stays sharp. The
    // lower limit of 0 keeps a box under one pixel from getting a negative size.
    g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (area.getWidth() - 1.0f, 0.0f),
                            juce::jmax (area.getHeight() - 1.0f, 0.0f), boxCorner, 1.0f);
}

void WizardFrame::drawWarning (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area) const
{
    // The contrast is worked out against the right-hand panel, so area must be in the wizard's
    // coordinates and lie on that panel.
    drawLine (g, text, area, readableOnGlassIn (juce::Colour (warningColour), bodyTextContrast, pagePanel(), area).getARGB(), plainFont (11.0f));
}

void WizardFrame::drawColumnHeading (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    drawLine (g, readableTitle (text), area, textDim, boldFont (10.5f));
}

void WizardFrame::drawInlineLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    drawLine (g, text, area, textNormal, boldFont (12.0f));
}

void WizardFrame::drawBoxTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    drawLine (g, text, area, textBright, boldFont (15.0f), juce::Justification::centred);
}

void WizardFrame::drawBoxText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.setColour (juce::Colour (textDim));
    g.setFont (plainFont (12.0f));
    // Unlike drawLine this wraps, over at most three lines, and may squeeze the text to fit the
    // area.
    g.drawFittedText (text, area, juce::Justification::centredTop, 3);
}
