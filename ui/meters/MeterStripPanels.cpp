// The Meter Strip's panel cards (PanelBox, its MoveKey, PartBody, paintCard)
// and the body's side of them: creating the cards, the Panels menu, the
// stored panel text, the suite the panels show, the input picker, the
// stacked panel column with its pooled height grabs, and the minimum width
// of the Large mode rows.

#include "ui/meters/MeterStripPanels.h"

#include "effects/metering/MeterSuiteEffect.h"
#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/meters/MeterStripContent.h"
#include "ui/meters/MeterStripLargeView.h"
#include "ui/meters/MeterSuiteMenus.h"
#include "ui/strip/ChannelStrip.h"

#include <cmath>

namespace MeterStripUi
{
namespace
{
// One row per panel kind. The name and view title are source text that goes through tr() where it
// is used, the token is what panelText() writes and stays untranslated, part becomes the compact
// view's partsMask, and defaultHeight is a relative share, not pixels.
struct KindInfo
{
    const char* name;
    const char* token;
    int part;
    const char* viewTitle;
    int defaultHeight;
};

// The position in this table is the panel kind itself: panels, panelSizes, panelUp and the menu
// ids use the same index, so a row can't move without the kind constants moving too.
constexpr KindInfo kinds[numPanelKinds] = {
    { "Loudness", "num", 1, "Loudness", 20 },
    { "Level / VU", "level", 2, "Level meters", 20 },
    { "Spectrum", "spec", 4, "Spectrum analyzer", 30 },
    { "Stereo Field", "field", 8, "Stereo field", 30 },
};

// Menu ids are this base plus the kind. A dismissed menu reports 0, which gives kind -100 and is
// turned away by validKind().
constexpr int panelsMenuBase = 100;
// The last pixel row of the 22 px header, counted from 0. Presses below it neither drag the card
// nor open its menu.
constexpr int headerPressLimit = 21;
// panelChrome is what a card costs before it gets its share of the height: 22 px of header plus
// the 6 px gap after it.
constexpr int stackInset = 4, stackGap = 6, foldedPanelHeight = 22, panelChrome = 28;
// Limits for a share set by dragging; the lower one keeps a card from being squeezed down to its
// header alone.
constexpr int minShare = 4, maxShare = 400;
constexpr juce::uint32 pinOnColour = 0xff1a1a1e, pinTextOnColour = 0xffe0c040;

void announce (const juce::String& text)
{
    if (text.isNotEmpty())
        A11y::announce (text);
}

bool validKind (int kind) { return kind >= 0 && kind < numPanelKinds; }
} // namespace

//==================================================================================================
void paintCard (juce::Graphics& g, juce::Point<float> topLeft, juce::Point<float> size, float r)
{
    // The half-pixel inset puts the 1 px border on whole pixels instead of blurring it over two,
    // and the clamps keep a very small card from getting a negative border size.
    const float x = topLeft.x, y = topLeft.y, w = size.x, h = size.y;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1b1c21), x + w / 2, y, juce::Colour (0xff111215), x + w / 2, y + h, false));
    g.fillRoundedRectangle (x, y, w, h, r);
    g.setColour (juce::Colour (0xff2b2d33));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), r, 1.0f);
    // The top light runs only between the rounded corners, so a card no wider than two radii has
    // none: with r = 7 that is 14 px or less.
    if (x + w - r > x + r)
    {
        g.setColour (juce::Colour (0x12ffffff));
        g.fillRect (x + r, (float) (int) y + 1.0f, w - 2.0f * r, 1.0f);
    }
}

juce::Image onBody (const juce::Image& picture)
{
    if (! picture.isValid())
        return {};
    // Opaque, so without an alpha channel: drawn each tick, it is then a copy, not a blend.
    juce::Image out (juce::Image::RGB, picture.getWidth(), picture.getHeight(), false);
    juce::Graphics g (out);
    // The image was created without clearing, so this fill has to come before the picture; it also
    // gives the picture's transparent parts, such as rounded corners, the body's colour.
    g.fillAll (juce::Colour (bodyColour));
    g.drawImageAt (picture, 0, 0);
    return out;
}

//==================================================================================================
PartBody::PartBody()
{
    compact.plainFrames = true;
    addAndMakeVisible (compact);
}

PartBody::~PartBody() { stopTimer(); }

// Hands the current suite to the compact view on each poll, but repaints only when the suite or
// the "no suite anywhere" state differs from the last poll. The remembered suite pointer is only
// compared, not followed.
void PartBody::timerCallback()
{
    auto* suite = suiteGetter != nullptr ? suiteGetter() : nullptr;
    compact.effect = suite;
    compact.setVisible (suite != nullptr);
    const bool empty = meterSuiteInstances.empty();
    // polledOnce lets the first poll through even when it finds no suite, which is what the
    // initial values already say.
    if (polledOnce && suite == shownSuite && empty == shownEmpty)
        return;
    polledOnce = true;
    shownSuite = suite;
    shownEmpty = empty;
    repaint();
}

void PartBody::resized() { compact.setBounds (getLocalBounds()); }

void PartBody::paint (juce::Graphics& g)
{
    // The hint depends on whether any suite exists, not on what suiteGetter returned: a null suite
    // while others exist leaves the body blank.
    if (! meterSuiteInstances.empty())
        return;
    g.setColour (juce::Colour (textDim));
    g.setFont (juce::Font (11.0f));
    g.drawFittedText (tr ("No Meter Suite yet. Add the effect Meter Suite from the INSERT menu of a channel or the Master."),
                      6, 6, std::max (getWidth() - 12, 0), std::max (getHeight() - 12, 0), juce::Justification::centred, 4);
}

//==================================================================================================
PanelBox::MoveKey::MoveKey() : juce::Button ("move")
{
    setComponentID ("move");
    setWantsKeyboardFocus (true);
    // The key can still be reached with the keyboard, but a click on it leaves the focus where it
    // was.
    setMouseClickGrabsKeyboardFocus (false);
}

void PanelBox::MoveKey::setDirection (bool isUp, const juce::String& panelName)
{
    up = isUp;
    setTitle (panelName + (up ? tr (", move down") : tr (", move up")));
    setTooltip (up ? tr ("Move this meter down, next to the spectrum") : tr ("Move this meter up, next to the channel meters"));
    repaint();
}

void PanelBox::MoveKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float cx = (float) getWidth() / 2.0f, cy = (float) getHeight() / 2.0f;
    juce::Path p;
    // The triangle points where the card would go, not where it is: a card that is up gets one
    // pointing down.
    if (up)
        p.addTriangle (cx - 5, cy - 3, cx + 5, cy - 3, cx, cy + 4);
    else
        p.addTriangle (cx - 5, cy + 3, cx + 5, cy + 3, cx, cy - 4);
    const auto c = juce::Colour (headerColour);
    g.setColour (highlighted || down ? c.brighter (0.7f) : c);
    g.fillPath (p);
}

//==================================================================================================
PanelBox::PanelBox (const juce::String& panelName, std::unique_ptr<PartBody> cardBody, bool pinned)
    : name (panelName), body (std::move (cardBody))
{
    setTitle (name);
    // The card picture covers every pixel, and its body's view takes what lies under it from the
    // picture: a moving reading repaints the view alone.
    setOpaque (true);
    // The callback captures this card, which owns the body, so a body must not be handed on to
    // another owner with this callback still set.
    if (body != nullptr)
        body->compact.setBackdrop ([this] (juce::Rectangle<int> area)
                                   { return backdropFor (area); });
    moveKey.setDirection (false, name);
    pinToggle.setButtonText (tr ("Pin"));
    pinToggle.setClickingTogglesState (true);
    // The button's toggle state is the one record of whether the panel is pinned;
    // Content::isPinned() reads it from here.
    pinToggle.setToggleState (pinned, juce::dontSendNotification);
    pinToggle.setColour (juce::TextButton::buttonOnColourId, juce::Colour (pinOnColour));
    pinToggle.setColour (juce::TextButton::textColourOnId, juce::Colour (pinTextOnColour));
    pinToggle.setTitle (name + tr (", pin"));
    pinToggle.setTooltip (tr ("Pin: shows this meter in the Meters window (kept for the next time). Press again to hide it."));
    pinToggle.onClick = [this]
    { pinClicked(); };
    moveKey.onClick = [this]
    {
        if (onMove != nullptr)
            onMove (! moveKey.up);
    };
    addAndMakeVisible (pinToggle);
    addAndMakeVisible (moveKey);
    if (body != nullptr)
        addAndMakeVisible (*body);
}

// Runs after the button has flipped, so the toggle state read here is the new one. Pinning need
// not change the card's size, so resized() is called directly to show or hide the body before the
// owner is told.
void PanelBox::pinClicked()
{
    announce (pinToggle.getToggleState() ? name + tr (" pinned: the meter is shown") : name + tr (" not pinned: the meter is hidden"));
    resized();
    if (onPinToggled != nullptr)
        onPinToggled();
}

void PanelBox::resized()
{
    const int W = getWidth(), H = getHeight();
    // pinClicked() and panelsMenuResult() also call resized() with the size unchanged; the picture
    // is then kept and only the children are placed again.
    if (cardPicture.getWidth() != W || cardPicture.getHeight() != H)
    {
        cardPicture = {};
        if (W > 0 && H > 0)
        {
            // Drawn on a clear ground first, so that onBody() can put the body's colour behind the
            // rounded corners and the opaque card covers every pixel.
            juce::Image card (juce::Image::ARGB, W, H, true);
            {
                juce::Graphics g (card);
                paintCard (g, {}, { (float) W, (float) H }, 7.0f);
            }
            cardPicture = onBody (card);
        }
    }
    moveKey.setBounds (W - 28, 2, 22, 18);
    const int hh = std::min (H, headerHeight);
    if (body != nullptr)
    {
        // The body needs a pinned card and 30 px under the header. A card 60 px high has 38 and
        // gets a body of 34 px from y = 24; one of 50 px has 28 and shows its header only.
        const bool open = pinToggle.getToggleState() && H - hh >= 30;
        body->setVisible (open);
        if (open)
            body->setBounds (4, hh + 2, std::max (W - 8, 0), H - hh - 4);
    }
}

juce::Image PanelBox::backdropFor (juce::Rectangle<int> area) const
{
    if (body == nullptr || ! cardPicture.isValid())
        return {};
    // Moves the area from the view's coordinates through the body's into the card's: with the body
    // at (4, 24) and the view at its origin, (10, 10) becomes (14, 34). The part outside the
    // picture is cut off, so the result can be smaller than the area asked for.
    const auto inCard = (area + body->getPosition() + body->compact.getPosition()).getIntersection (cardPicture.getBounds());
    return inCard.isEmpty() ? juce::Image() : cardPicture.getClippedImage (inCard);
}

void PanelBox::paint (juce::Graphics& g)
{
    const int W = getWidth();
    // Only the clipped part: a whole image would be clipped line by line.
    if (const auto area = g.getClipBounds().getIntersection (cardPicture.getBounds()); cardPicture.isValid() && ! area.isEmpty())
        g.drawImageAt (cardPicture.getClippedImage (area), area.getX(), area.getY());
    // A narrow movable card shifts its title left, away from the move key: at 120 px the text box
    // runs from 4 to 94 rather than from 8 to 112.
    const bool narrow = movable && W < 150;
    const int x = narrow ? 4 : 8, m = narrow ? 30 : 16;
    g.setColour (juce::Colour (headerColour));
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (name.toUpperCase(), x, 3, W - m, 18, juce::Justification::centred, true);
}

juce::PopupMenu PanelBox::moveMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, tr ("Move up"), ! moveKey.up);
    menu.addItem (2, tr ("Move down"), moveKey.up);
    return menu;
}

void PanelBox::applyMoveChoice (juce::Component::SafePointer<PanelBox> card, int result)
{
    // Results other than 1 and 2 must stop here, since the call below would take a dismissed
    // menu's 0 for "move down". The card may have been deleted while the menu was open.
    if (card == nullptr || (result != 1 && result != 2) || card->onMove == nullptr)
        return;
    card->onMove (result == 1);
}

void PanelBox::mouseDown (const juce::MouseEvent&) { dragMoved = false; }

// Moves the card at most once per press, when the pointer has gone more than 40 px towards the
// other row; dragging the other way does nothing.
void PanelBox::mouseDrag (const juce::MouseEvent& e)
{
    if (! movable || dragMoved || e.mods.isPopupMenu() || juce::roundToInt (e.mouseDownPosition.y) > headerPressLimit)
        return;
    // Measured on the screen because the card itself may move during the drag, which would make a
    // distance in its own coordinates jump.
    const int d = e.getScreenY() - e.getMouseDownScreenY();
    if ((moveKey.up && d > dragThreshold) || (! moveKey.up && d < -dragThreshold))
    {
        // Set before the callback, so drag events that follow the move can't send the card
        // straight back.
        dragMoved = true;
        if (onMove != nullptr)
            onMove (! moveKey.up);
    }
}

void PanelBox::mouseUp (const juce::MouseEvent& e)
{
    if (! movable || ! e.mods.isPopupMenu() || e.position.y > (float) headerPressLimit)
        return;
    const auto at = juce::Desktop::getMousePosition();
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    moveMenu().showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 1, 1 }).withStandardItemHeight (30),
                              [safe = juce::Component::SafePointer<PanelBox> (this)] (int result)
                              { applyMoveChoice (safe, result); });
}

//==================================================================================================
juce::String Content::panelKindName (int kind)
{
    return validKind (kind) ? tr (kinds[kind].name) : juce::String();
}

// Creates the card for a kind once. When it already exists the call does nothing, and the pinned
// argument does not change its pin.
void Content::setPanel (int kind, bool pinned)
{
    if (! validKind (kind) || panels[(size_t) kind] != nullptr)
        return;
    const auto& info = kinds[kind];

    auto body = std::make_unique<PartBody>();
    body->suiteGetter = [this]
    { return currentSuite(); };
    body->compact.partsMask = info.part;
    body->compact.setTitle (tr (info.viewTitle));
    body->startTimerHz (PartBody::pollHz);
    // A first poll by hand, so the new card has its suite at once instead of after the timer's
    // first 250 ms.
    body->timerCallback();

    const auto name = panelKindName (kind);
    auto card = std::make_unique<PanelBox> (name, std::move (body), pinned);
    // A stored size below 1 counts as none and gives the kind's default share.
    const int stored = panelSizes[(size_t) kind];
    card->heightShare = stored >= 1 ? stored : info.defaultHeight;
    // The reference stays good after the move below, which hands over the pointer and leaves the
    // card where it is. The card must be in panels before refreshSuitePicker(), because isPinned()
    // looks it up there.
    auto& c = *card;
    panels[(size_t) kind] = std::move (card);

    c.onPinToggled = [this]
    {
        savePanels();
        resized();
        if (onWidthChanged != nullptr)
            onWidthChanged();
    };
    c.onMove = [this, kind] (bool up)
    {
        if (panelUp[(size_t) kind] == up)
            return;
        panelUp[(size_t) kind] = up;
        layoutString();
        resized();
        announce (panelKindName (kind) + (up ? tr (" moved up") : tr (" moved down")));
    };
    c.setVisible (true);
    panelStack.addAndMakeVisible (c);
    refreshSuitePicker();
}

bool Content::isPinned (int kind) const
{
    return validKind (kind) && panels[(size_t) kind] != nullptr && panels[(size_t) kind]->pinToggle.getToggleState();
}

// The Large view takes the place of the small spectrum card. That card keeps its pin meanwhile and
// shows again once the Large view is gone.
bool Content::isPanelShown (int kind) const
{
    return isPinned (kind) && (kind != spectrumPanel || largeView == nullptr);
}

bool Content::panelsVisible() const
{
    if (! panelsShown)
        return false;
    for (int k = 0; k < numPanelKinds; ++k)
        if (isPanelShown (k))
            return true;
    return false;
}

// Counts pins, not visible cards: a spectrum card hidden by the Large view is included, unlike in
// panelsVisible().
int Content::pinnedPanelCount() const
{
    int n = 0;
    for (int k = 0; k < numPanelKinds; ++k)
        n += isPinned (k) ? 1 : 0;
    return n;
}

juce::PopupMenu Content::panelsMenu() const
{
    juce::PopupMenu menu;
    for (int kind : { loudnessPanel, levelPanel, fieldPanel })
        menu.addItem (panelsMenuBase + kind, panelKindName (kind), true, isPinned (kind));
    const bool large = largeView != nullptr;
    // With the Large view open this item is disabled and unticked, though the pin underneath is
    // unchanged.
    menu.addItem (panelsMenuBase + spectrumPanel, tr ("Spectrum (small)"), ! large, isPinned (spectrumPanel) && ! large);
    return menu;
}

void Content::showPanelsMenu()
{
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    panelsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&panelsButton).withStandardItemHeight (30),
                                [safe = juce::Component::SafePointer<Content> (this)] (int id)
                                { panelsMenuResult (safe, id); });
}

void Content::panelsMenuResult (juce::Component::SafePointer<Content> content, int id)
{
    const int kind = id - panelsMenuBase;
    if (content == nullptr || ! validKind (kind))
        return;
    auto& c = *content.getComponent();
    if (auto& card = c.panels[(size_t) kind]; card != nullptr)
    {
        // Flipped without a notification, so pinClicked() does not run: the card's body is updated
        // by the next line, and saving, layout and the announcement happen once at the end of this
        // method.
        card->pinToggle.setToggleState (! card->pinToggle.getToggleState(), juce::dontSendNotification);
        card->resized();
    }
    else
    {
        c.setPanel (kind, true);
    }
    // Unpinning the last panel closes the panels and pinning one opens them. This has to be
    // settled before savePanels(), whose text starts with "open," when they are shown.
    c.panelsShown = c.pinnedPanelCount() > 0;
    c.panelsButton.setToggleState (c.panelsShown, juce::dontSendNotification);
    c.savePanels();
    c.refreshSuitePicker();
    c.resized();
    if (c.onWidthChanged != nullptr)
        c.onWidthChanged();
    announce (panelKindName (kind) + (c.isPinned (kind) ? tr (" shown") : tr (" hidden")));
}

// Lists the pinned kinds in table order, not in the order they were pinned: Loudness and Spectrum
// pinned and shown give "open,num,spec,".
juce::String Content::panelText() const
{
    juce::String text (panelsShown ? "open," : "");
    for (int k = 0; k < numPanelKinds; ++k)
        if (isPinned (k))
            text << kinds[k].token << ",";
    return text;
}

void Content::savePanels()
{
    if (host.setPanelList != nullptr)
        host.setPanelList (panelText());
}

// The host's choice comes first, then the first live suite with its pinToSidebar parameter on,
// then the first live suite of all. The result is null when the host offers none and none is live.
MeterSuiteEffect* Content::currentSuite() const
{
    if (host.meterSuite != nullptr)
        if (auto* suite = host.meterSuite())
            return suite;
    const auto& live = meterSuiteInstances;
    if (live.empty())
        return nullptr;
    for (auto* suite : live)
        if (suite != nullptr && suite->getParam (MeterSuiteMenus::pinToSidebar) > 0.5f)
            return suite;
    return live.front();
}

void Content::refreshSuitePicker()
{
    bool any = false;
    for (int k = 0; k < numPanelKinds; ++k)
        any = any || isPinned (k);

    sourceStrips.clear();
    sourceCombo.clear (juce::dontSendNotification);
    auto* monitor = host.monitorStrip != nullptr ? host.monitorStrip() : nullptr;
    if (host.strips != nullptr)
        for (auto* strip : host.strips())
        {
            // Each strip takes a slot, even a null or unnamed one that gets no item, so an item's
            // id minus 1 is its index in sourceStrips. With the second of three strips unnamed the
            // ids are 1 and 3. Ids start at 1 because a ComboBox keeps 0 for "nothing selected".
            sourceStrips.emplace_back (strip);
            const int id = (int) sourceStrips.size();
            if (strip == nullptr || strip->channel().identity().name.isEmpty())
                continue;
            sourceCombo.addItem (strip->channel().identity().name, id);
            if (strip == monitor)
                sourceCombo.setSelectedId (id, juce::dontSendNotification);
        }
    // The monitor strip and, below, the suite count are noted as they were when the picker was
    // built.
    shownMonitorStrip = monitor;
    sourceCombo.setVisible (host.meterSuite != nullptr && ((any && panelsShown) || largeView != nullptr) && ! sourceStrips.empty());
    suiteCountSeen = (int) meterSuiteInstances.size();
    resized();
}

// The wider of the two rows decides. With a 108 px level card low and the field card up, the lower
// row needs 300 + 108 = 408 and the upper 200 + 298 = 498, so the result is 498. Loudness and
// spectrum cards add nothing.
int Content::largeViewMinWidth() const
{
    if (largeView == nullptr || ! panelsShown || pinnedPanelCount() <= 0)
        return 0;
    const bool L = isPinned (levelPanel), F = isPinned (fieldPanel);
    const int lvl = levelHasOwnWidth ? 108 : 298;
    const bool upL = panelUp[levelPanel], upF = panelUp[fieldPanel];
    const int lower = 300 + (L && ! upL ? lvl : 0) + (F && ! upF ? 298 : 0);
    const int upper = 200 + (L && upL ? lvl : 0) + (F && upF ? 298 : 0);
    return std::max (lower, upper);
}

//==================================================================================================
SplitGrab& Content::panelGrab (size_t index)
{
    // The pool grows on demand and holds pointers, so a grab's reference survives later growth. A
    // new grab starts hidden until layoutPanels() places it.
    while (panelGrabs.size() <= index)
    {
        auto& grab = *panelGrabs.emplace_back (std::make_unique<SplitGrab> (tr ("Panel height"), false));
        panelStack.addChildComponent (grab);
    }
    return *panelGrabs[index];
}

void Content::layoutPanels()
{
    if (auto& level = panels[levelPanel]; level != nullptr && level->body != nullptr && ! level->body->compact.tallLevelLayout)
    {
        level->body->compact.tallLevelLayout = true;
        level->body->compact.repaint();
    }
    std::vector<PanelBox*> stack;
    for (int k = 0; k < numPanelKinds; ++k)
        if (auto& card = panels[(size_t) k]; card != nullptr)
        {
            // Cards in the stacked column have no other row to go to, so the move key, the header
            // drag and the header's menu are all switched off.
            card->movable = false;
            card->moveKey.setDirection (false, card->name);
            card->moveKey.setVisible (false);
            card->setVisible (isPanelShown (k));
            if (isPanelShown (k))
                stack.push_back (card.get());
        }

    const int columnW = panelColumn.getWidth(), columnH = panelColumn.getHeight();
    panelStack.setSize (columnW, columnH);
    int total = 0, unsized = 0;
    for (auto* card : stack)
    {
        total += card->heightShare;
        unsized += card->heightShare == 0 ? 1 : 0;
    }
    // Pixels left to divide by share. A 400 px column with shares 20 and 30 leaves 400 - 56 - 6 =
    // 338.
    const int available = std::max (columnH - foldedPanelHeight * unsized - panelChrome * (int) stack.size() - stackGap, 0);

    size_t grabsUsed = 0;
    int y = stackGap;
    for (size_t i = 0; i < stack.size(); ++i)
    {
        auto* a = stack[i];
        // Multiplied before dividing, so the integer division loses less than a pixel per card and
        // rounds down: 338 px at shares 20 and 30 give heights 22 + 135 = 157 and 22 + 202 = 224.
        const int height = a->heightShare > 0 && total > 0 ? foldedPanelHeight + a->heightShare * available / total : foldedPanelHeight;
        a->setBounds (stackInset, y, columnW - 2 * stackInset, height);
        // A grab trades height between two neighbours, so both need a share; a card without one
        // has the fixed header height and gets no grab on either side.
        if (i + 1 < stack.size() && a->heightShare > 0 && stack[i + 1]->heightShare > 0)
        {
            auto* b = stack[i + 1];
            auto& grab = panelGrab (grabsUsed++);
            grab.setTitle (tr ("Height between ") + a->name + tr (" and ") + b->name);
            grab.setBounds (stackInset, y + height, columnW - 2 * stackInset, stackGap);
            grab.setVisible (true);
            // The callbacks stay on the pooled grab after this pass, so they hold the cards
            // through pointers that turn null if a card is deleted.
            const juce::Component::SafePointer<PanelBox> safeA (a), safeB (b);
            const int span = std::max (1, available);
            grab.onStart = [this, safeA, safeB]
            {
                if (safeA != nullptr && safeB != nullptr)
                    panelDragStart = { safeA->heightShare, safeB->heightShare };
            };
            const auto move = [this, safeA, safeB, total, span] (int d)
            {
                if (safeA == nullptr || safeB == nullptr)
                    return;
                // Counts from the shares stored by onStart, not the current ones, so d is the
                // whole distance and rounding does not add up over a drag.
                const int startA = panelDragStart[0], startB = panelDragStart[1];
                // Turns pixels into shares: 34 px of 338 with a total of 50 is 5.03, so 5, and
                // shares 20 and 30 become 25 and 25.
                int c = (int) std::nearbyint ((float) total * (float) d / (float) span);
                // Keeps both cards at minShare or more while one gains what the other loses: from
                // 20 and 30, c stays between -16 and 26.
                c = std::max (std::min (c, startB - minShare), minShare - startA);
                safeA->heightShare = juce::jlimit (minShare, maxShare, startA + c);
                safeB->heightShare = juce::jlimit (minShare, maxShare, startB - c);
                // layoutPanels replaces this very callback: nothing captured is touched after it.
                layoutPanels();
            };
            grab.onDrag = move;
            grab.onStep = move;
            // Gives both neighbours the default share of their kind, which is found by looking the
            // card up in panels since a card does not know its kind.
            grab.onReset = [this, safeA, safeB]
            {
                for (auto* card : { safeA.getComponent(), safeB.getComponent() })
                    if (card != nullptr)
                        for (int k = 0; k < numPanelKinds; ++k)
                            if (panels[(size_t) k].get() == card)
                                card->heightShare = kinds[k].defaultHeight;
                layoutPanels();
            };
            grab.onEnd = [this]
            { layoutString(); };
        }
        y += height + stackGap;
    }
    // Spare grabs are hidden rather than deleted: this method can be running inside a grab's own
    // callback, and the next layout may need them again.
    for (size_t i = grabsUsed; i < panelGrabs.size(); ++i)
        panelGrabs[i]->setVisible (false);
}
} // namespace MeterStripUi
