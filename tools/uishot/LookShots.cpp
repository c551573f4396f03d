// Shots of the look and feel: every standard control in the program's look,
// the glass panels and the built-in themes side by side.

#include "tools/uishot/UiShotRegistry.h"

#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

namespace
{
using uishot::Board;
using uishot::Painted;
using uishot::Placement;

// Gives null when the default look is of another class. paintMenu tests for that; the other
// callers count on the tool having installed this look.
ZantuMixLookAndFeel* ourLook()
{
    return dynamic_cast<ZantuMixLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
}

// Each name becomes a property set to true on the button, which is how a caller asks the look for
// a variant, such as alertRed or tinyText, without a class of its own.
std::unique_ptr<juce::TextButton> button (const juce::String& text, std::initializer_list<const char*> properties = {})
{
    auto b = std::make_unique<juce::TextButton> (tr (text));
    for (const auto* p : properties)
        b->getProperties().set (p, true);
    return b;
}

// The values are vars, so a property can be a flag or a number, such as extraCount 12. The given
// text is item 1 and selected silently; the second item gives the list more than one choice.
std::unique_ptr<juce::ComboBox> combo (const juce::String& text, std::initializer_list<std::pair<const char*, juce::var>> properties = {})
{
    auto box = std::make_unique<juce::ComboBox>();
    box->addItem (tr (text), 1);
    box->addItem (tr ("Compressor"), 2);
    box->setSelectedId (1, juce::dontSendNotification);
    for (const auto& [name, value] : properties)
        box->getProperties().set (name, value);
    return box;
}

//==============================================================================
std::unique_ptr<juce::Component> buttonsShot()
{
    auto board = std::make_unique<Board> (4, 26);
    board->add ("plain", button ("Save"));
    // add returns the control it was given, so its state can still be changed on the board. The
    // hover and pressed states are forced this way because no mouse is involved.
    board->add ("hover", button ("Save")).setState (juce::Button::buttonOver);
    board->add ("pressed", button ("Save")).setState (juce::Button::buttonDown);
    auto& on = board->add ("toggle on", button ("Mute"));
    on.setClickingTogglesState (true);
    on.setToggleState (true, juce::dontSendNotification);
    auto& onHover = board->add ("toggle on, hover", button ("Mute"));
    // The toggle state is set before the hover state, so the button shows both at once.
    onHover.setToggleState (true, juce::dontSendNotification);
    onHover.setState (juce::Button::buttonOver);
    board->add ("disabled", button ("Save")).setEnabled (false);
    auto& kept = board->add ("keepColours, on", button ("Record", { "keepColours" }));
    // This button carries colours of its own, and the keepColours property is there to show them
    // next to the look's usual ones.
    kept.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFFC8352Cu));
    kept.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    kept.setToggleState (true, juce::dontSendNotification);
    board->add ("alertDefault", button ("OK", { "alertDefault" }));
    board->add ("alertRed", button ("Delete channel", { "alertRed" }));
    board->add ("alertRed, pressed", button ("Remove", { "alertRed", "alertDefault" })).setState (juce::Button::buttonDown);
    board->add ("tinyText", button ("PRE", { "tinyText" }));
    board->add ("menuFont", button ("Settings", { "menuFont" }));
    board->add ("pillFont", button ("SOLO", { "pillFont" }));
    board->add ("dropArrow", button ("Init Scene", { "dropArrow" }));
    board->add ("dropArrow, disabled", button ("Init Scene", { "dropArrow" })).setEnabled (false);
    // Far longer than its cell, to show how the look fits a text that has no room.
    board->add ("long text", button ("Store current mixer into this scene and save the file (Cmd+S)"));
    return board;
}

std::unique_ptr<juce::Component> combosShot()
{
    auto board = std::make_unique<Board> (3, 24);
    board->add ("plain", combo ("Reverb"));
    board->add ("centredBig", combo ("Built-in Output", { { "centredBig", true } }));
    board->add ("recessed", combo ("EQ", { { "recessed", true } }));
    board->add ("fxOpen", combo ("Compressor", { { "fxOpen", true } }));
    board->add ("slotSel", combo ("Delay", { { "slotSel", true } }));
    board->add ("fxOpen + slotSel", combo ("Limiter", { { "fxOpen", true }, { "slotSel", true } }));
    board->add ("slotOff", combo ("Chorus", { { "slotOff", 1 } }));
    board->add ("extraCount 12", combo ("Browser", { { "extraCount", 12 } }));
    board->add ("disabled", combo ("Gate")).setEnabled (false);
    return board;
}

//==============================================================================
std::unique_ptr<juce::Slider> knob (double minimum, double maximum, double value)
{
    // The range is set before the value, because a slider limits its value to the current range:
    // 1000 Hz set first would be cut to the default maximum of 10.
    auto s = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    s->setRange (minimum, maximum);
    s->setValue (value, juce::dontSendNotification);
    s->setTextBoxStyle (juce::Slider::TextBoxBelow, true, 60, 14);
    // Wide ranges get one decimal and narrow ones two: -12 to 12 spans 24 and shows 6.0, while 0
    // to 1 shows 0.65.
    s->setNumDecimalPlacesToDisplay (maximum - minimum > 10.0 ? 1 : 2);
    return s;
}

// Shows sliders in two zones: upright faders side by side at the left, and the others in a grid of
// four columns to their right. The constructor queues them through add(), resized() places them in
// that order, and paint() puts a caption over each from the bounds it then has.
class SlidersBoard : public juce::Component
{
public:
    SlidersBoard()
    {
        const auto fader = [this] (const juce::String& caption, double value, double handleW, double handleH)
        {
            auto s = std::make_unique<juce::Slider> (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
            s->setRange (0.0, 1.0);
            s->setValue (value, juce::dontSendNotification);
            // The handle size travels as properties on the slider, so three faders of one class
            // can show three handle shapes.
            s->getProperties().set ("faderHandleW", handleW);
            s->getProperties().set ("faderHandleH", handleH);
            add (caption, std::move (s), true);
        };
        // Three faders match the width that resized() keeps free at the left; a fourth would run
        // into the knob grid.
        fader ("fader", 0.75, 30.0, 46.0);
        fader ("handle 24 x 38", 0.4, 24.0, 38.0);
        fader ("handle 34 x 60", 0.1, 34.0, 60.0);

        auto small = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        small->setRange (0.0, 1.0);
        small->setValue (0.3, juce::dontSendNotification);
        add ("horizontal", std::move (small), false);

        add ("knob 0..1", knob (0.0, 1.0, 0.65), false);
        add ("bipolar -12..12", knob (-12.0, 12.0, 6.0), false);
        auto fromEnd = knob (0.0, 1.0, 0.35);
        fromEnd->getProperties().set ("arcFromEnd", true);
        add ("arcFromEnd", std::move (fromEnd), false);
        auto live = knob (20.0, 20000.0, 1000.0);
        // The skew puts 1000 halfway along the travel, so this knob points straight up although
        // 1000 is near the low end of 20 to 20000.
        live->setSkewFactorFromMidPoint (1000.0);
        // The property is separate from the slider's value, which stays at 1000, so the picture
        // shows both positions.
        live->getProperties().set ("liveProp", 0.8);
        add ("liveProp 0.8", std::move (live), false);
        auto disabled = knob (0.0, 1.0, 0.5);
        disabled->setEnabled (false);
        add ("disabled", std::move (disabled), false);
        auto tiny = knob (0.0, 1.0, 0.5);
        // Removing the text box is also what makes resized() choose the 28 px square for this
        // knob.
        tiny->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        add ("small knob", std::move (tiny), false);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (bodyBg));
        g.setColour (juce::Colour (textDim));
        g.setFont (ZantuLook::font (10.0f, "Semibold"));
        for (const auto& item : items)
        {
            const auto b = item.slider->getBounds();
            // The caption sits 14 px above the slider and is 20 px wider, so a long one can reach
            // past a narrow control. This is why faders start at y 28 and the grid keeps 16 px
            // free at its top.
            g.drawText (item.caption, b.getX() - 10, b.getY() - 14, b.getWidth() + 20, 12, juce::Justification::centred, true);
        }
    }

    void resized() override
    {
        int faderX = 12;
        int knobIndex = 0;
        // The trim of 264 is three fader steps of 80 plus 24. At 720 x 260 the grid is then 432 x
        // 236 from (276, 12), with columns of 108.
        const auto knobArea = getLocalBounds().withTrimmedLeft (3 * 80 + 24).reduced (12);
        for (auto& item : items)
        {
            if (item.vertical)
            {
                item.slider->setBounds (faderX, 28, 70, getHeight() - 40);
                faderX += 80;
            }
            else
            {
                // The index counts grid items alone, not faders. The small knob has index 6, so it
                // goes to column 2, row 1, and lands at (532, 148) in a 720 x 260 board.
                const auto column = knobIndex % 4;
                const auto row = knobIndex / 4;
                const auto w = knobArea.getWidth() / 4;
                // Tested before the text box, because the horizontal slider has no text box either
                // and would otherwise be squeezed into the small knob's square.
                if (item.slider->getSliderStyle() == juce::Slider::LinearHorizontal)
                    item.slider->setBounds (knobArea.getX() + column * w + 4, knobArea.getY() + 16 + row * 100 + 30, w - 8, 22);
                else if (item.slider->getTextBoxPosition() == juce::Slider::NoTextBox)
                    item.slider->setBounds (knobArea.getX() + column * w + (w - 28) / 2, knobArea.getY() + 16 + row * 100 + 20, 28, 28);
                else
                    item.slider->setBounds (knobArea.getX() + column * w + 4, knobArea.getY() + 16 + row * 100, w - 8, 76);
                ++knobIndex;
            }
        }
    }

private:
    struct Item
    {
        juce::String caption;
        std::unique_ptr<juce::Slider> slider;
        // Picks the fader zone in resized(). The horizontal slider has it false and counts as a
        // grid item.
        bool vertical;
    };

    // The board owns the slider through items. It is added as a child first, since the pointer is
    // empty after the move; the slider itself stays at its address when the vector grows.
    void add (const juce::String& caption, std::unique_ptr<juce::Slider> slider, bool vertical)
    {
        addAndMakeVisible (*slider);
        items.push_back ({ caption, std::move (slider), vertical });
    }

    std::vector<Item> items;
};

//==============================================================================
// A popup menu drawn the way the menu window draws it: the background, then
// each item at its ideal height inside the border.
struct MenuRow
{
    const char* text;
    const char* shortcut;
    // An inactive row is drawn as disabled. A separator row has an empty text and still takes up
    // its own height.
    bool separator, active, highlighted, ticked, subMenu;
};

// Works in two passes, because the background needs the full height before any row is drawn. Only
// the position and width of the area count; its height is not used, as the rows decide how tall
// the menu becomes.
void paintMenu (juce::Graphics& g, juce::Rectangle<int> area, const std::vector<MenuRow>& rows, bool big)
{
    auto* lf = ourLook();
    if (lf == nullptr)
        return;
    // The look takes the menu size from this flag, so it has to be set before the rows are
    // measured and stay set until they are drawn.
    lf->bigMenuTimer.bigMenuOpen = big;
    const auto border = lf->getPopupMenuBorderSize();

    int height = 2 * border;
    std::vector<int> heights;
    for (const auto& row : rows)
    {
        int w = 0, h = 0;
        lf->getIdealPopupMenuItemSize (tr (row.text), row.separator, big ? 30 : -1, w, h);
        // The measured heights are kept, so the drawing pass uses the same numbers that gave the
        // background its size.
        heights.push_back (h);
        height += h;
    }

    juce::Graphics::ScopedSaveState state (g);
    // After the shift the menu is drawn from (0, 0), as in a window of its own, and the clip keeps
    // the look from painting past its edges. The saved state undoes both on return, so the second
    // menu is not shifted twice.
    g.setOrigin (area.getPosition());
    g.reduceClipRegion (0, 0, area.getWidth(), height);
    lf->drawPopupMenuBackground (g, area.getWidth(), height);
    int y = border;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const juce::Rectangle<int> item (border, y, area.getWidth() - 2 * border, heights[i]);
        // The two null pointers stand for no icon and no special text colour.
        lf->drawPopupMenuItem (g, item, row.separator, row.active, row.highlighted, row.ticked, row.subMenu, tr (row.text), row.shortcut, nullptr, nullptr);
        y += heights[i];
    }
    // The look is shared by the whole tool, so a flag left on would enlarge menus drawn later.
    lf->bigMenuTimer.bigMenuOpen = false;
}

std::unique_ptr<juce::Component> menuShot()
{
    return std::make_unique<Painted> ([] (juce::Graphics& g, Painted& self)
                                      {
        g.fillAll (juce::Colour (bodyBg));
        // One list serves both menus, so they differ by size alone. Between them the rows cover a
        // tick, a highlight, a separator, a sub-menu arrow and a disabled item.
        const std::vector<MenuRow> rows {
            { "Show Mixer", "Ctrl+1", false, true, false, true, false },
            { "Duplicate Channel", "Ctrl+D", false, true, true, false, false },
            { "Rename...", "", false, true, false, false, false },
            { "", "", true, true, false, false, false },
            { "Menu Style", "", false, true, false, false, true },
            { "Paste Effect", "Ctrl+V", false, false, false, false, false },
            { "Remove Channel", "", false, true, false, false, false },
        };
        // At a width of 520 a half is 260, and the 16 px margins leave each menu 228.
        const auto half = self.getWidth() / 2;
        g.setColour (juce::Colour (textDim));
        g.setFont (ZantuLook::font (10.0f, "Semibold"));
        g.drawText ("menu", 16, 4, half - 32, 12, juce::Justification::bottomLeft, true);
        g.drawText ("big menu", half + 16, 4, half - 32, 12, juce::Justification::bottomLeft, true);
        paintMenu (g, { 16, 20, half - 32, self.getHeight() - 36 }, rows, false);
        paintMenu (g, { half + 16, 20, half - 32, self.getHeight() - 36 }, rows, true); });
}

//==============================================================================
std::unique_ptr<juce::Component> alertShot()
{
    // A dialog that builds its own alert window: no title bar, a question icon.
    auto alert = std::make_unique<juce::AlertWindow> (tr ("Save changes?"), tr ("The mixer has unsaved changes. Save them before closing?"), juce::MessageBoxIconType::QuestionIcon);
    alert->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    alert->addButton (tr ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    // addButton returns nothing, so the button is found among the children by its text. Both
    // places translate the same key, so the search works in any language.
    for (auto* child : alert->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == tr ("OK"))
            b->getProperties().set ("alertDefault", true);
    return alert;
}

std::unique_ptr<juce::Component> alertDangerShot()
{
    // This dialog comes from the look's own factory, unlike the one above, so it shows what the
    // look adds to an alert. The factory returns a raw pointer that the caller owns, hence the
    // unique_ptr; the assertion is checked in debug builds alone.
    auto* lf = ourLook();
    jassert (lf != nullptr);
    std::unique_ptr<juce::AlertWindow> alert (lf->createAlertWindow (tr ("Delete channel?"), tr ("The channel \"Vocals\" and its effects will be removed. This cannot be undone."), tr ("Delete channel"), tr ("Cancel"), {}, juce::MessageBoxIconType::WarningIcon, 2, nullptr));
    return alert;
}

//==============================================================================
std::unique_ptr<juce::Component> labelsShot()
{
    auto board = std::make_unique<Board> (3, 30);
    auto label = [] (const juce::String& text)
    { return std::make_unique<juce::Label> (juce::String(), tr (text)); };
    board->add ("label", label ("Channel name"));
    board->add ("disabled", label ("Frequency in hertz")).setEnabled (false);
    auto& big = board->add ("bold 18", label ("Master"));
    big.setFont (juce::Font (18.0f, juce::Font::bold));
    auto& squeezed = board->add ("long text, one line", label ("The default streaming mixer, or a template you saved"));
    // The text may be squeezed to half its width before the label shortens it.
    squeezed.setMinimumHorizontalScale (0.5f);
    auto& right = board->add ("right aligned", std::make_unique<juce::Label> (juce::String(), "-12.0 dB")); // a reading, never translated
    right.setJustificationType (juce::Justification::centredRight);

    board->add ("tooltip", std::make_unique<Painted> ([] (juce::Graphics& g, Painted& self)
                                                      {
        auto* lf = ourLook();
        const auto text = tr ("Solo this channel");
        // No tooltip window is opened: the look is asked where the tip would go for a pointer at
        // the middle, 40 px down, with the cell as the screen area, and then draws it there.
        const auto tip = lf->getTooltipBounds (text, { self.getWidth() / 2, 40 }, { 0, 0, self.getWidth(), self.getHeight() });
        juce::Graphics::ScopedSaveState state (g);
        // drawTooltip gets just a width and a height and draws from (0, 0), so the origin has to
        // move to the tip first.
        g.setOrigin (tip.getPosition());
        lf->drawTooltip (g, text, tip.getWidth(), tip.getHeight()); }));

    struct Progress
    {
        const char* caption;
        double value;
        const char* text;
        int height;
    };
    // A progress below zero is JUCE's way to ask for a bar without a known end.
    for (const auto& p : { Progress { "progress 0", 0.0, "", 20 }, Progress { "progress 0.5", 0.5, "50%", 20 }, Progress { "indeterminate", -1.0, "", 20 }, Progress { "height 5", 0.6, "", 5 } })
    {
        // The entry is captured by value because the list it comes from is gone when the cell is
        // painted.
        board->add (p.caption, std::make_unique<Painted> ([p] (juce::Graphics& g, Painted& self)
                                                          {
            // ProgressBar keeps a reference to a double, so the local has to outlive it. The bar
            // is not shown; the look needs it as an argument, while the value drawn is passed
            // separately.
            double dummy = p.value;
            juce::ProgressBar bar (dummy);
            juce::Graphics::ScopedSaveState state (g);
            // Centres the bar in the cell: a 5 px bar in a height of 30 starts at 12.
            g.setOrigin (0, (self.getHeight() - p.height) / 2);
            ourLook()->drawProgressBar (g, bar, self.getWidth(), p.height, p.value, tr (p.text)); }));
    }

    auto header = std::make_unique<juce::TableHeaderComponent>();
    // Column ids start at 1, as JUCE does not allow 0.
    header->addColumn (tr ("Name"), 1, 100);
    header->addColumn (tr ("Type"), 2, 80);
    header->addColumn (tr ("Size"), 3, 60);
    board->add ("table header 100 / 80 / 60", std::move (header));
    return board;
}

//==============================================================================
std::unique_ptr<juce::Component> glassShot()
{
    return std::make_unique<Painted> ([] (juce::Graphics& g, Painted& self)
                                      {
        g.fillAll (juce::Colour (bodyBg));
        // Texture and depth are global look variables, so the state is captured once here and put
        // back after each panel. Otherwise the last cell's values would stay on for whatever is
        // painted next.
        const auto saved = LookSnapshot::capture();
        const int columns = 3;
        const int rows = 3;
        // At 600 x 330 a cell is 178 x 74: four gaps of 16 leave 536 for three columns, and 16
        // plus three times 30 leaves 224 for three rows. The 30 is a gap and the 14 px of a
        // caption.
        const auto cellW = (self.getWidth() - 16 * (columns + 1)) / columns;
        const auto cellH = (self.getHeight() - 16 - rows * (16 + 14)) / rows;
        const char* textureNames[] = { "no texture", "brushed", "woven" };
        for (int row = 0; row < rows; ++row)
        {
            for (int column = 0; column < columns; ++column)
            {
                const int depth = column == 0 ? 0 : column == 1 ? 60 : 100;
                // The row number is the texture number, so the order of textureNames has to follow
                // it.
                panelTexture = row;
                panelDepth = depth;
                // Row 2, column 1 at that size starts at (210, 238) and ends at y 312, inside the
                // 330 px height.
                const juce::Rectangle<int> cell (16 + column * (cellW + 16), 30 + row * (cellH + 30), cellW, cellH);
                fillGlassPanel (g, cell, 7.0f);
                // Restored before the caption is drawn, so the text is in the current look and not
                // in that of the panel.
                saved.restore();
                g.setColour (juce::Colour (textDim));
                g.setFont (ZantuLook::font (10.0f, "Semibold"));
                g.drawText (juce::String (textureNames[row]) + ", depth " + juce::String (depth), cell.getX(), cell.getY() - 14, cell.getWidth(), 12, juce::Justification::bottomLeft, true);
            }
        } });
}

//==============================================================================
// One column of controls under one theme. The column has a look and feel of
// its own, made while the theme was applied, so the colour ids its controls
// take (label colours of combo boxes included) are the theme's; the look
// variables, which painting reads directly, are switched to the theme while
// the column and its children paint and put back afterwards.
class ThemeColumn : public juce::Component
{
public:
    explicit ThemeColumn (Theme themeIn) : theme (std::move (themeIn))
    {
        // The theme is applied just long enough to build the look, which picks up its colours on
        // construction, and the previous variables return before the constructor goes on.
        const auto previous = LookSnapshot::capture();
        applyThemeLook (theme.values);
        look = std::make_unique<ZantuMixLookAndFeel>();
        previous.restore();

        on.setToggleState (true, juce::dontSendNotification);
        box.addItem (tr ("Reverb"), 1);
        box.setSelectedId (1, juce::dontSendNotification);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.6, juce::dontSendNotification);
        fader.setRange (0.0, 1.0);
        fader.setValue (0.7, juce::dontSendNotification);
        fader.getProperties().set ("faderHandleW", 26);
        fader.getProperties().set ("faderHandleH", 40);
        for (auto* c : std::initializer_list<juce::Component*> { &name, &plain, &on, &box, &knob, &fader, &dim })
            addAndMakeVisible (c);
        name.setJustificationType (juce::Justification::centred);
        // The longest built-in name ("Zantu Mix Classic") whole in the column.
        name.setFont (juce::Font (13.0f));
        // With no border at the left and right, the name can use the full width of the label.
        name.setBorderSize ({ 1, 0, 1, 0 });
        dim.setJustificationType (juce::Justification::centred);
        setLookAndFeel (look.get()); // after the children are added, so they all take its colours
    }

    // A component must not keep a pointer to a look that is destroyed before it, and the look is a
    // member here, so it is detached first.
    ~ThemeColumn() override { setLookAndFeel (nullptr); }

    // JUCE paints a component, then its children, then calls paintOverChildren. The theme is
    // switched on here and off there, so the children are painted in between with this column's
    // variables.
    void paint (juce::Graphics& g) override
    {
        saved = LookSnapshot::capture();
        applyThemeLook (theme.values);
        // The theme's texts as its panels draw them: readable on the band of the glass they lie on.
        const auto panel = getLocalBounds().reduced (4);
        // Worked out on painting, because the colour depends on the applied theme and on where the
        // label lies on the glass. The panel has to be the same rectangle that is filled below.
        name.setColour (juce::Label::textColourId, readableOnGlassIn (juce::Colour (textNormal), bodyTextContrast, panel, name.getBounds()));
        dim.setColour (juce::Label::textColourId, readableOnGlassIn (juce::Colour (textDim), bodyTextContrast, panel, dim.getBounds()));
        g.fillAll (juce::Colour (bodyBg));
        fillGlassPanel (g, getLocalBounds().reduced (4), 7.0f);
    }

    // Puts back what paint() stored, so the next column starts from the tool's own look and not
    // from this theme.
    void paintOverChildren (juce::Graphics&) override { saved.restore(); }

    // Takes strips off the top in turn; the dim label comes off the bottom before the knob and
    // fader, so the fader gets what is left. At a height of 380 that is 170.
    void resized() override
    {
        auto area = getLocalBounds().reduced (10);
        name.setBounds (area.removeFromTop (20));
        area.removeFromTop (4);
        plain.setBounds (area.removeFromTop (24));
        area.removeFromTop (6);
        on.setBounds (area.removeFromTop (24));
        area.removeFromTop (6);
        box.setBounds (area.removeFromTop (22));
        area.removeFromTop (6);
        dim.setBounds (area.removeFromBottom (16));
        knob.setBounds (area.removeFromTop (56).withSizeKeepingCentre (56, 56));
        area.removeFromTop (6);
        fader.setBounds (area.withSizeKeepingCentre (40, area.getHeight()));
    }

private:
    // Declared before the name label, whose initialiser reads theme.name; members are built in
    // this order.
    Theme theme;
    std::unique_ptr<ZantuMixLookAndFeel> look;
    // Carries the previous look from paint() to paintOverChildren().
    LookSnapshot saved;
    juce::Label name { {}, tr (theme.name) };
    juce::TextButton plain { tr ("Save") };
    juce::TextButton on { tr ("On") };
    juce::ComboBox box;
    juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    juce::Slider fader { juce::Slider::LinearVertical, juce::Slider::NoTextBox };
    juce::Label dim { {}, tr ("Hidden") };
};

class ThemesBoard : public juce::Component
{
public:
    // The columns are made here, before the board has a size, so resized() finds them. The themes
    // are moved out of the list, which is not used again.
    ThemesBoard()
    {
        std::vector<Theme> list;
        addBuiltInThemes (list);
        for (auto& theme : list)
        {
            columns.push_back (std::make_unique<ThemeColumn> (std::move (theme)));
            addAndMakeVisible (*columns.back());
        }
    }

    void resized() override
    {
        // Needs at least one built-in theme, since it divides by their number. Pixels left over by
        // the whole-number division stay free at the right.
        const auto w = getWidth() / (int) columns.size();
        for (size_t i = 0; i < columns.size(); ++i)
            columns[i]->setBounds ((int) i * w, 0, w, getHeight());
    }

private:
    std::vector<std::unique_ptr<ThemeColumn>> columns;
};

const uishot::Registration buttons ({ "look.buttons", { 640, 230 }, Placement::fill, buttonsShot });
const uishot::Registration combos ({ "look.combos", { 560, 170 }, Placement::fill, combosShot });
// The lambda names the base pointer as its result, so the factory returns the same type as the
// plain functions given to the other registrations.
const uishot::Registration sliders ({ "look.sliders", { 720, 260 }, Placement::fill, []
                                      { return std::unique_ptr<juce::Component> (std::make_unique<SlidersBoard>()); } });
const uishot::Registration menu ({ "look.menu", { 520, 300 }, Placement::fill, menuShot });
const uishot::Registration alert ({ "look.alert", { 560, 260 }, Placement::window, alertShot });
const uishot::Registration alertDanger ({ "look.alert-danger", { 560, 260 }, Placement::window, alertDangerShot });
const uishot::Registration labels ({ "look.labels", { 780, 260 }, Placement::fill, labelsShot });
const uishot::Registration glass ({ "look.glass", { 600, 330 }, Placement::fill, glassShot });
const uishot::Registration themes ({ "look.themes", { 960, 380 }, Placement::fill, []
                                     { return std::unique_ptr<juce::Component> (std::make_unique<ThemesBoard>()); } });
} // namespace
