/*
 * Draws and lays out the pieces of the rooms panel: cards that stack rows, wrapped texts and
 * avatar rows. Adding a row only records it; Card::resized later gives each component its bounds,
 * asking rowHeightAt for the row's height, which for an automatic row measures the wrapped text.
 * Card::resized also stores the rule rectangles that Card::paint fills, so rows changed afterwards
 * need another resized. Text colours are settled while painting, because their contrast depends on
 * where the component sits on its card.
 */
#include "online/ui/rooms/OrvixLinkCards.h"

#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"

#include <algorithm>
#include <cmath>

namespace OrvixLinkUi
{
namespace
{
// Taken off at both sides of a card, so a card 300 wide gives its rows 284.
constexpr int cardMargin = 8;
constexpr int titledHeaderSpace = 34;
constexpr int untitledHeaderSpace = 8;
constexpr int automaticRowHeight = 30;
constexpr int buttonHeight = 30;
constexpr int avatarSize = 26;
constexpr int dotSize = 7;
// The dot spans x 1 to 8, which leaves 6 pixels before the text area. Words::heightFor and
// Words::paint must take off the same indent, or the text wraps differently from how it was
// measured.
constexpr int dotIndent = 14;
// Room kept at each side of a text for glyphs whose outline reaches past their advance (the
// hook of a J at the start of a line, the arm of an r at its end).
constexpr int glyphOverhang = 1;

// avatarColour masks its hash with 7, so the table has to keep exactly eight entries; changing
// their order changes the colours people already have.
constexpr juce::uint32 avatarPalette[] = { 0xffe5484d, 0xffe8902a, 0xffe0a030, 0xff4cc04a,
                                           0xff2fb8c9, 0xff3a7fe0, 0xff8a4fe0, 0xffd43f8f };

// Only the first item is asked for its height. A Words further along the row does not make it
// taller, and a row with no items or another leading component gets the fixed height.
int automaticHeight (const Card::Row& row, int wordsWidth)
{
    if (! row.items.empty())
        if (auto* words = dynamic_cast<Words*> (row.items.front().first))
            return words->heightFor (wordsWidth);
    return automaticRowHeight;
}

/** A handler that reads as static text (the component's accessible title). */
class StaticTextHandler : public juce::AccessibilityHandler
{
public:
    StaticTextHandler (juce::Component& c, juce::AccessibilityActions actions)
        : juce::AccessibilityHandler (c, juce::AccessibilityRole::staticText, std::move (actions))
    {
    }
};
/** The colour as it stays readable where the component sits: on the band of a card's glass
    that the component covers (the card's own texts: its header), or on the window's body inside
    a flat card. A component outside any card keeps its colour. */
juce::Colour readableWhereShown (const juce::Component& c, juce::Colour colour, double minRatio = bodyTextContrast)
{
    // The parent search below starts above the component, so a card painting its own header has to
    // be recognised here first.
    const auto* card = dynamic_cast<const Card*> (&c);
    const bool own = card != nullptr;
    if (card == nullptr)
        card = c.findParentComponentOfClass<Card>();
    if (card == nullptr)
        return colour;
    // A flat card paints no glass, so its texts are judged against the plain body colour.
    if (card->flat)
        return readableOn (colour, juce::Colour (bodyBg), minRatio);
    // At least 1, because the height is a divisor and a card may be painted or asked before it has
    // a size.
    const auto height = (float) std::max (1, card->getHeight());
    // The header band is 2 * 8 + 20 = 36 pixels: on a card 144 high it runs from 0 to 0.25 of the
    // height.
    if (own)
        return readableOnGlassBand (colour, minRatio, 0.0f, (float) (2 * cardMargin + 20) / height);
    // getLocalArea also converts through components nested between this one and the card. A row
    // from y 42 to 82 on a card 200 high gives the band 0.21 to 0.41.
    const auto area = card->getLocalArea (&c, c.getLocalBounds());
    return readableOnGlassBand (colour, minRatio, (float) area.getY() / height, (float) area.getBottom() / height);
}
} // namespace

juce::Font font (bool bold, float height)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Colour avatarColour (const juce::String& id)
{
    // The hash is h = 31 h + c over the code points from 0, as juce::String::hashCode gives it;
    // written out here so the colour never depends on how the framework hashes.
    juce::uint32 h = 0;
    // The unsigned arithmetic wraps on long identifiers, which is well defined. For "ab" the hash
    // is 31 * 97 + 98 = 3105, and 3105 & 7 is 1, the second colour; an empty identifier gets the
    // first.
    for (auto p = id.getCharPointer(); ! p.isEmpty();)
        h = 31u * h + (juce::uint32) p.getAndAdvance();
    return juce::Colour (avatarPalette[h & 7u]);
}

juce::String atUsername (const juce::var& person)
{
    auto name = person.getProperty ("username", {}).toString().trim();
    return name.isEmpty() ? juce::String() : "@" + name;
}

juce::String accountName (const OrvixLinkModel::State& state)
{
    // The label is used only when the account is no object or lacks "name"; a name that is present
    // but empty is returned as it is.
    if (auto* account = state.account.getDynamicObject())
        if (account->hasProperty ("name"))
            return account->getProperty ("name").toString();
    return state.accountLabel;
}

juce::String appMessage (const juce::String& type, const std::vector<std::pair<juce::String, juce::var>>& fields)
{
    // The Ptr and the var share one reference-counted object, so nothing has to be deleted. A
    // field that is itself called "type" would replace the value set first.
    auto object = juce::DynamicObject::Ptr (new juce::DynamicObject());
    object->setProperty ("type", type);
    for (auto& [name, value] : fields)
        object->setProperty (juce::Identifier (name), value);
    return juce::JSON::toString (juce::var (object.get()), true);
}

void styleEditor (juce::TextEditor& editor, const juce::String& placeholder, const juce::String& tooltip, std::function<void()> onReturn)
{
    // TextEditor::setFont applies to text added later, so style an editor before putting text into
    // it.
    editor.setFont (font (false, 14.0f));
    editor.setTextToShowWhenEmpty (placeholder, juce::Colour (textDim));
    editor.setJustification (juce::Justification::centredLeft);
    editor.setIndents (8, 0);
    // The placeholder disappears once something is typed; the title keeps the field's name for
    // screen readers.
    editor.setTitle (placeholder);
    editor.setTooltip (tooltip);
    editor.onReturnKey = std::move (onReturn);
}

const std::vector<int>& newRoomSizes()
{
    static const std::vector<int> sizes { 2, 3, 4, 6, 8, 12, 16 };
    return sizes;
}

const juce::StringArray& newRoomTagChoices()
{
    static const juce::StringArray tags { "Jam", "Podcast", "Rock", "Jazz", "Electronic", "Hip hop", "Other" };
    return tags;
}

//==============================================================================
Words::Words (const juce::String& t, juce::Colour c) : text (t), colour (c)
{
    // Taken from the text once: code that assigns the public text field later has to set the title
    // too.
    setTitle (t);
    setInterceptsMouseClicks (false, false);
}

Words::~Words() = default;

juce::TextLayout Words::layoutAt (float width, juce::Colour shown) const
{
    // Shared by measuring and painting so that both wrap alike. The colour has no effect on the
    // wrap, but bold, size and justification are read here, so set them before the card is laid
    // out.
    juce::AttributedString s;
    s.append (text, font (bold, size), shown);
    s.setJustification (juce::Justification (justification));
    s.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (s, width);
    return layout;
}

int Words::heightFor (int width) const
{
    // Must match the space paint leaves: at width 200 the text gets 198, or 184 with a dot.
    auto w = (dot.getAlpha() != 0 ? width - dotIndent : width) - 2 * glyphOverhang;
    // A floor for tiny or negative widths, which would otherwise ask for a layout with no room and
    // a huge height.
    if (w <= 20)
        w = 20;
    auto h = (int) std::ceil (layoutAt ((float) w, colour).getHeight());
    // A layout 16 high gives 18, and one 34 high gives 36.
    return h <= 16 ? 18 : h + 2;
}

void Words::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat();
    if (dot.getAlpha() != 0)
    {
        // Placed at a fixed y of 6 to 13, so the dot stays beside the first line however many
        // lines follow.
        g.setColour (dot);
        g.fillEllipse (1.0f, 6.0f, (float) dotSize, (float) dotSize);
        area.removeFromLeft ((float) std::min (dotIndent, getWidth()));
    }
    // The inset is at most half the width, so a very narrow component does not end up with a
    // negative text width.
    area.reduce ((float) std::min (glyphOverhang, (int) area.getWidth() / 2), 0.0f);
    layoutAt (area.getWidth(), readableWhereShown (*this, colour)).draw (g, area);
}

std::unique_ptr<juce::AccessibilityHandler> Words::createAccessibilityHandler()
{
    return std::make_unique<StaticTextHandler> (*this, juce::AccessibilityActions());
}

//==============================================================================
Person::Person (const juce::String& n, const juce::String& s, juce::Colour a)
    : statusColour (juce::Colour (textDim)), name (n), status (s), avatar (a)
{
    updateTitle();
}

Person::~Person() = default;

void Person::updateTitle()
{
    // The fields are public and nothing watches them, so call this after changing name, extra or
    // status. The constructor's call covers only name and status.
    auto title = name;
    if (extra.isNotEmpty())
        title << " " << extra;
    if (status.isNotEmpty())
        title << ", " << status;
    setTitle (title);
    repaint();
}

void Person::mouseDown (const juce::MouseEvent& e)
{
    // isPopupMenu covers control-click on macOS only; the second test makes it open the menu on
    // the other platforms too.
    if ((e.mods.isPopupMenu() || e.mods.isCtrlDown()) && onMenu)
        onMenu();
}

void Person::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The width of the avatar that fits. In a narrower row the circle keeps its full size and is
    // cropped evenly on both sides: at width 16 it starts at x -5, so its centre and the initial
    // stay at 8.
    const int s = std::min (avatarSize, w);
    const juce::Rectangle<float> circle ((float) -((avatarSize - s) / 2), (float) ((h - avatarSize) / 2), (float) avatarSize, (float) avatarSize);
    g.setColour (avatar);
    g.fillEllipse (circle);
    // The initial sits on the circle, so its contrast is measured against the avatar colour and
    // not the card.
    g.setColour (readableOn (juce::Colour (textBright), avatar, bodyTextContrast));
    g.setFont (font (true, 14.0f));
    g.drawText (name.trim().substring (0, 1).toUpperCase(), circle, juce::Justification::centred, false);

    const int x0 = s + std::min (8, w - s);
    const int textW = std::max (0, w - x0 - glyphOverhang);
    const auto nameFont = font (false, 14.0f);
    g.setFont (nameFont);
    // With a status, the name is bottom-aligned in the upper half and the status top-aligned in
    // the lower one, so the two lines meet at the middle of the row.
    const bool twoLines = status.isNotEmpty();
    const juce::Rectangle<int> nameArea = twoLines ? juce::Rectangle<int> (x0, 0, textW, h / 2) : juce::Rectangle<int> (x0, 0, textW, h);
    const auto nameJust = twoLines ? juce::Justification::bottomLeft : juce::Justification::centredLeft;
    g.setColour (readableWhereShown (*this, juce::Colour (textNormal)));
    g.drawText (name, nameArea, nameJust, true);

    if (extra.isNotEmpty())
    {
        // With 200 pixels for text and a name 60 wide, nameW is 68 and extra gets the other 132.
        // When 24 or fewer would be left, extra is dropped instead of being cut to a stub.
        const int nameW = (int) std::ceil (textWidth (nameFont, name)) + 8;
        if (nameW < textW - 24)
        {
            g.setColour (readableWhereShown (*this, juce::Colour (textDim)));
            g.drawText (extra, nameArea.withX (x0 + nameW).withWidth (textW - nameW), nameJust, true);
        }
    }

    if (twoLines)
    {
        // h - h / 2 gives the odd pixel to the lower half: a height of 41 splits into 20 and 21.
        auto line = juce::Rectangle<int> (x0, h / 2, textW, h - h / 2);
        if (dot.getAlpha() != 0)
        {
            g.setColour (dot);
            g.fillEllipse ((float) (x0 + 1), (float) (h / 2 + 6), (float) dotSize, (float) dotSize);
            line.removeFromLeft (std::min (dotIndent, line.getWidth()));
        }
        g.setColour (readableWhereShown (*this, statusColour));
        g.drawText (status, line, juce::Justification::topLeft, true);
    }
}

std::unique_ptr<juce::AccessibilityHandler> Person::createAccessibilityHandler()
{
    juce::AccessibilityActions actions;
    // The action is offered only if onMenu is set when the handler is created, so assign it before
    // the row is shown. The safe pointer and the second test cover a row deleted, or a menu
    // removed, before the action runs.
    if (onMenu)
        actions.addAction (juce::AccessibilityActionType::showMenu, [safe = juce::Component::SafePointer<Person> (this)]
                           {
            if (safe != nullptr && safe->onMenu)
                safe->onMenu(); });
    return std::make_unique<StaticTextHandler> (*this, std::move (actions));
}

//==============================================================================
Card::Card (const juce::String& t, const juce::String& c) : title (t), count (c)
{
}

Card::~Card() = default;

Card::Row& Card::addRow (std::vector<std::pair<juce::Component*, int>> items, int height)
{
    // Being a child does not transfer ownership, and rows keeps the raw pointers, so each item
    // must live as long as its row is used.
    for (auto& item : items)
    {
        jassert (item.first != nullptr);
        addAndMakeVisible (item.first);
    }
    rows.push_back ({ std::move (items), height, 6, false });
    // The reference holds only until the next row is added, since the vector may then move its
    // rows.
    return rows.back();
}

juce::TextButton* Card::addButton (const juce::String& label, const juce::String& description, std::function<void()> onClick, bool toggled, bool enabled)
{
    // The button is owned at once but is no child of the card yet; without a later addRow it never
    // appears.
    auto* button = own (new juce::TextButton (label));
    button->setTitle (label);
    button->setTooltip (description);
    button->setDescription (description);
    button->getProperties().set ("menuFont", true);
    // No notification, and onClick is assigned last, so building a toggled button does not act
    // like a click.
    button->setToggleState (toggled, juce::dontSendNotification);
    button->setEnabled (enabled);
    button->onClick = std::move (onClick);
    return button;
}

Words* Card::addWords (Words* words, int gap)
{
    own (words);
    addAndMakeVisible (words);
    // Height -1 marks the row as automatic, and width 0 lets the words take the whole row.
    rows.push_back ({ { { words, 0 } }, -1, gap, false });
    return words;
}

void Card::addDivider()
{
    rows.push_back ({ {}, 1, 6, true });
}

int Card::rowHeightAt (const Row& row, int contentWidth)
{
    // Takes the card's full width and removes the margins itself, so callers must not subtract
    // them first. A height of 0 is a fixed height, not an automatic one.
    return row.height >= 0 ? row.height : automaticHeight (row, contentWidth - 2 * cardMargin);
}

void Card::paint (juce::Graphics& g)
{
    if (! flat)
        fillGlassPanel (g, getLocalBounds(), 6.0f);

    if (title.isNotEmpty())
    {
        // avail is what remains of the header line: the count takes its share first, then the
        // title, and the rule fills the rest. For a card 316 wide, a count of 14 and a title of
        // 64, it goes 300, 286, 280, 216, 210: the rule runs from x 78 to 288 and the count starts
        // at 294.
        int avail = std::max (0, getWidth() - 2 * cardMargin);
        // The texts get 20 pixels while resized reserves 26, which leaves 6 above the first row.
        const int headerH = std::min (20, std::max (0, getHeight() - 2 * cardMargin));
        const auto headerFont = font (true, 14.0f);
        g.setColour (readableWhereShown (*this, juce::Colour (textDim)));
        g.setFont (headerFont);
        if (count.isNotEmpty())
        {
            const int countW = std::min (avail, (int) std::ceil (textWidth (headerFont, count)) + 4);
            avail -= countW;
            g.drawText (count, cardMargin + avail, cardMargin, countW, headerH, juce::Justification::centredRight, false);
            avail -= std::min (6, avail);
        }
        const int titleW = std::min (avail, (int) std::ceil (textWidth (headerFont, title)) + 4);
        avail -= titleW;
        g.drawText (title, cardMargin, cardMargin, titleW, headerH, juce::Justification::centredLeft, true);
        const int gap = std::min (6, avail);
        avail -= gap;
        g.setColour (juce::Colour (separator));
        g.fillRect (cardMargin + titleW + gap, cardMargin + (headerH - 1) / 2, avail, 1);
    }

    g.setColour (juce::Colour (separator));
    for (auto& d : dividers)
        g.fillRect (d);
}

void Card::resized()
{
    // Rebuilt on each pass, or rules from the previous size would be painted as well.
    dividers.clear();
    const int H = std::max (0, getHeight() - 2 * cardMargin);
    const int headerH = title.isEmpty() ? 0 : std::min (26, H);
    auto free = juce::Rectangle<int> (cardMargin, cardMargin + headerH, std::max (0, getWidth() - 2 * cardMargin), H - headerH);

    for (auto& row : rows)
    {
        // rowH is the height the row wants and rowArea what is left of it. Once the card is full,
        // further rows get no height instead of running over its edge.
        const int rowH = rowHeightAt (row, getWidth());
        auto rowArea = free.removeFromTop (std::min (rowH, free.getHeight()));
        free.removeFromTop (std::min (free.getHeight(), row.gap));

        if (row.divider)
        {
            dividers.push_back (rowArea.toFloat());
            continue;
        }

        const int n = (int) row.items.size();
        int fixed = 0, flexCount = 0;
        for (auto& item : row.items)
        {
            if (item.second > 0)
                fixed += item.second;
            else
                ++flexCount;
        }
        // Rows whose items all share the width sit 2 apart, mixed rows 6; automatic rows get no
        // spacing.
        int spacing = 0;
        if (n >= 2 && row.height > 0)
            spacing = flexCount == n ? 2 : 6;
        // In a row 284 wide with one flexible item and one of 66, the flexible one gets 284 - 66 -
        // 6 = 212. The division rounds down, so three flexible items get 93 each and one pixel
        // stays free at the right.
        const int flexW = flexCount > 0 ? std::max (0, rowArea.getWidth() - fixed - (n - 1) * spacing) / flexCount : 0;

        int x = rowArea.getX(), remaining = rowArea.getWidth();
        for (auto& [component, width] : row.items)
        {
            // Fixed widths that do not fit are cut at the row's end, and the items after them get
            // width 0.
            const int w = std::min (remaining, width > 0 ? width : flexW);
            // Buttons keep their normal height in taller rows: in a row of 40 the button starts 5
            // pixels down, beside a two-line Person.
            if (dynamic_cast<juce::Button*> (component) != nullptr && rowArea.getHeight() > buttonHeight)
                component->setBounds (x, rowArea.getY() + (rowH - buttonHeight) / 2, w, buttonHeight);
            else
                component->setBounds (x, rowArea.getY(), w, rowArea.getHeight());
            remaining -= w;
            x += w;
            const int s = std::min (remaining, spacing);
            x += s;
            remaining -= s;
        }
    }
}
} // namespace OrvixLinkUi
