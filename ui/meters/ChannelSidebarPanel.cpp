// The Channels list panel: construction, the rows it builds from the host's
// channels, its layout and its painting. The commands, the mouse and the keys
// are in ChannelSidebarActions.cpp, the small widgets and the window in
// ChannelSidebarWindow.cpp.

#include "ui/meters/ChannelSidebar.h"

#include "platform/A11y.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/WindowFront.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <algorithm>
#include <utility>

// Builds a flat list of header and strip rows from the host's channels and lays out and paints the
// panel around it. The constructor reads stored sizes and folds, wires callbacks, builds the rows
// and starts a timer that compares a text signature of the channels and rebuilds only on a
// difference. Rows hold strips weakly, so painting and naming check for a strip that has gone and
// queue a rebuild. One layout pass hands out the height from the top and bottom edges, leaving the
// channel list the remainder. This flag, polled by the timer, hides the pinned meter block while
// true.
bool meterSuiteInRail = false;

namespace ChannelSidebarUi
{
namespace
{
// With a full alpha byte these literals are above the range of int, so they are stored as negative
// ints and cast back to juce::uint32 where a Colour is made.
constexpr int toggleColour = (int) 0xff1a1a1e, toggleTextColour = (int) 0xffe0c040;
constexpr int sectionRowHeight = 22;

// Lenient number reader: it stops at the first character that is not a digit, so "12px" reads as
// 12 and an empty piece or plain text reads as 0. The result is clamped to minStoredSize and
// maxStoredSize.
int readSizePiece (const juce::String& piece)
{
    // Leading blanks and a sign, then the digits; the value is held within the stored range
    // before it can overflow an int.
    auto t = piece.trimStart();
    bool negative = false;
    if (t.startsWithChar ('-') || t.startsWithChar ('+'))
    {
        negative = t[0] == '-';
        t = t.substring (1);
    }
    long long value = 0;
    // Capping at one above maxStoredSize after each digit keeps the product small however long the
    // text is, while a too large number still ends up over the limit and is clamped below.
    for (int i = 0; i < t.length() && juce::CharacterFunctions::isDigit (t[i]); ++i)
        value = std::min<long long> (value * 10 + (t[i] - '0'), (long long) maxStoredSize + 1);
    if (negative)
        value = -value;
    return (int) juce::jlimit<long long> (minStoredSize, maxStoredSize, value);
}

juce::Colour themed (juce::uint32 argb) { return juce::Colour (argb); }

juce::String countText (int n) { return juce::String (n); }
} // namespace

// The first number is the Sections height and the second the Meter Suite height. With fewer than
// two pieces both become -1, which the layout treats as "no choice stored, work out a height";
// pieces after the second are ignored.
std::pair<int, int> parseSizes (const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, ",", "");
    if (pieces.size() < 2)
        return { -1, -1 };
    return { readSizePiece (pieces[0]), readSizePiece (pieces[1]) };
}

// These names are also the keys for comparing headers and remembering folds, so they stay
// untranslated here; paintListBoxItem translates them when it draws. An unlisted type gives an
// empty name.
juce::String typeHeaderName (int type)
{
    switch (type)
    {
        case ChannelTypes::Audio:
            return "AUDIO";
        case ChannelTypes::Instrument:
            return "INSTRUMENT";
        case ChannelTypes::Aux:
            return "AUX";
        case ChannelTypes::Group:
            return "GROUP";
        case ChannelTypes::Master:
            return "MASTER";
        default:
            return {};
    }
}

// The VCA link is tested before the type, so a strip that heads a VCA is listed under VCA whatever
// its own type is.
juce::String headerNameOf (const Channel& channel)
{
    return channel.links().vcaHead ? juce::String ("VCA") : typeHeaderName (channel.identity().type);
}

//==================================================================================================
Panel::Panel (Host hostIn) : host (std::move (hostIn))
{
    setTitle (tr ("Channels"));

    titleLabel.setFont (juce::Font (13.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, themed (textBright));
    titleLabel.setAccessible (false);
    addAndMakeVisible (titleLabel);
    countLabel.setFont (juce::Font (11.0f));
    countLabel.setColour (juce::Label::textColourId, themed (textDim));
    countLabel.setJustificationType (juce::Justification::centredRight);
    // The count takes its whole 70 pixels, so "10 dari 11 tampil" reads whole too; the gap to
    // the keys beside it keeps it apart.
    countLabel.setBorderSize ({ 1, 0, 1, 0 });
    countLabel.setAccessible (false);
    addAndMakeVisible (countLabel);
    titleLabel.setText (tr ("Channels"), juce::dontSendNotification);

    searchField.setTitle (tr ("Search channels"));
    searchField.setDescription (tr ("Type part of a channel name to filter the list."));
    searchField.setTextToShowWhenEmpty (tr ("Search channel"), themed (textDim));
    searchField.setJustification (juce::Justification::centred);
    searchField.setFont (juce::Font (14.0f));
    searchField.addListener (this);
    addAndMakeVisible (searchField);

    const auto command = [this] (juce::TextButton& b, const juce::String& text, const juce::String& title, const juce::String& description)
    {
        b.setButtonText (text);
        b.setTitle (title);
        b.setDescription (description);
        b.setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (b);
    };
    command (showAllButton, tr ("Show all"), tr ("Show all"), tr ("Shows every channel in the mixer"));
    command (hideAllButton, tr ("Hide all"), tr ("Hide all"), tr ("Hides every channel from the mixer"));
    command (onlySelectedButton, tr ("Only selected"), tr ("Only selected"), tr ("Shows only the selected channels and hides the others"));
    command (onTopButton, tr ("On top"), tr ("Always on top"), tr ("On: the Channels window stays above the mixer. Off: it is a normal window."));
    command (pinButton, tr ("PIN"), tr ("Pin the Channels list to the left of the main window"), {});
    pinButton.setTooltip (tr ("Pin: the Channels list sits at the left of the main window (drag its edge to make it wider or slimmer). Off: a window of its own."));
    // Clicking flips these two buttons before onClick runs, so their handlers read
    // getToggleState() as the new state.
    for (auto* b : { &onTopButton, &pinButton })
    {
        b->setClickingTogglesState (true);
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colour ((juce::uint32) toggleColour));
        b->setColour (juce::TextButton::textColourOnId, juce::Colour ((juce::uint32) toggleTextColour));
    }
    showAllButton.onClick = [this]
    { setAllShown (true); };
    hideAllButton.onClick = [this]
    { setAllShown (false); };
    onlySelectedButton.onClick = [this]
    { showOnlySelected(); };
    onTopButton.onClick = [this]
    {
        const bool on = onTopButton.getToggleState();
        // The panel also lives outside a window of its own when pinned, so the enclosing
        // DocumentWindow is looked up at each click rather than stored.
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            WindowFront::applyOnTopChoice (*window, on);
        if (onTopChanged != nullptr)
            onTopChanged (on);
        A11y::announce (on ? tr ("Channels window stays on top") : tr ("Channels window is a normal window"));
    };
    // The host's callback comes last, so the handler uses nothing of the panel after the host has
    // acted on the change.
    pinButton.onClick = [this]
    {
        const bool on = pinButton.getToggleState();
        A11y::announce (on ? tr ("Channels list pinned at the left") : tr ("Channels list in its own window"));
        if (onPinChanged != nullptr)
            onPinChanged (on);
    };

    // Without a loader both sizes keep the values they already have. The order of the tie must
    // match the order parseSizes returns.
    if (host.loadSizes != nullptr)
        std::tie (sectionsSize, meterSize) = parseSizes (host.loadSizes());
    setupGrip (sectionsGrip, sectionsSize, sectionsHeight, tr ("Separator above Sections"));
    setupGrip (meterGrip, meterSize, meterHeight, tr ("Separator above the Meter Suite"));

    // False means the viewport does not delete the content, which is a member of this panel.
    sectionsViewport.setViewedComponent (&sectionsContent, false);
    sectionsViewport.setScrollBarsShown (true, false);
    sectionsViewport.setScrollBarThickness (8);
    // Added hidden: resized() decides whether it is seen, from the fold state of its header.
    addChildComponent (sectionsViewport);
    setupSectionToggles();

    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.updateContent();
    list.setTitle (tr ("Channels"));
    list.setDescription (tr ("One row per channel. Up and Down move between rows, Space or Return shows or hides the channel, Option and Return shows all."));
    list.keyHandler = [this] (const juce::KeyPress& key)
    { return handleListKey (key); };
    addAndMakeVisible (list);
    // True asks for events from nested children too, so clicks on the list's row components also
    // reach the panel's mouse handlers. The destructor takes the listener off again.
    list.addMouseListener (this, true);

    // Folded headers are stored as one comma-separated text, and channel types share the set with
    // the two fixed blocks. This must run before the header states below are read from the set.
    if (host.loadCollapsed != nullptr)
    {
        juce::StringArray keys;
        keys.addTokens (host.loadCollapsed(), ",", "");
        for (const auto& k : keys)
            if (k.isNotEmpty())
                collapsedKeys.insert (k);
    }

    sectionsHeader.collapsed = collapsedKeys.count ("SECTIONS") > 0;
    sectionsHeader.setTitle (tr ("Strip sections"));
    sectionsHeader.setDescription (sectionsHeader.collapsed ? tr ("collapsed") : tr ("expanded"));
    sectionsHeader.setTooltip (tr ("Click to fold or open the list of strip sections."));
    sectionsHeader.onClick = [this]
    { toggleFoldHeader (sectionsHeader, tr ("Strip sections")); };
    sectionsHeader.setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (sectionsHeader);

    meterHeader.onClick = [this]
    { toggleFoldHeader (meterHeader, tr ("Meter Suite")); };
    meterHeader.collapsed = collapsedKeys.count ("METER SUITE") > 0;
    meterHeader.setTitle (tr ("Meter Suite, pinned"));
    meterHeader.setTooltip (tr ("Click to fold or open the pinned Meter Suite. Unpin it with Pin to sidebar in its window."));
    meterHeader.setMouseClickGrabsKeyboardFocus (false);
    addChildComponent (meterHeader);
    addChildComponent (meterSuite);
    // Pinning or unpinning changes what meterBlockShown() returns, so the whole layout is worked
    // out again.
    meterSuite.onPresenceChanged = [this]
    {
        resized();
        repaint();
    };
    // Taking the current value now keeps the first timer tick from seeing a change that did not
    // happen.
    meterRailFlagSeen = meterSuiteInRail;

    // Forced, so that the rows and the count text are filled even when the signature equals the
    // initial one. It runs after the folds are loaded because they decide which rows are built.
    refresh (true);
    startTimerHz (timerHz);
}

Panel::~Panel()
{
    // The timer stops first, so no refresh can start while the list is being detached. The list
    // lets go of its model before the panel's members are destroyed.
    stopTimer();
    list.removeMouseListener (this);
    searchField.removeListener (this);
    list.setModel (nullptr);
    // Makes a refresh still waiting in the message queue find a null weak reference and do
    // nothing.
    masterReference.clear();
}

// Wires one separator to one stored size and one laid-out height. The handlers keep both by
// reference, so they must be members that live as long as the grip, not locals of the caller.
void Panel::setupGrip (Grip& grip, int& size, int& height, const juce::String& name)
{
    grip.setTitle (name);
    grip.setDescription (tr ("Drag up or down, or use the Up and Down keys. Option and click, or Delete: back to the first size."));
    grip.setTooltip (name + tr (": drag up / down. Option + click = the first size."));
    // A drag starts from the height on screen, not from the stored size, which may be -1 or larger
    // than the layout allowed. Otherwise the separator would jump at the first movement.
    grip.onPress = [this, &height]
    { gripStartSize = height; };
    grip.onDrag = [this, &size] (int d)
    {
        const int v = gripStartSize + d;
        // Zero is a real choice meaning "as small as possible", which resized() raises to its
        // minimum; negative values are kept for "no choice". From a height of 100, a change of
        // -130 gives -30 and is stored as 0.
        size = v < 1 ? 0 : juce::jmin (v, maxStoredSize);
        resized();
    };
    // Sizes are saved once at the end of a drag; key steps and resets have no release, so they
    // save at once.
    grip.onRelease = [this]
    { persistSizes(); };
    grip.onStep = [this, &size, &height] (int d)
    {
        const int v = height + d;
        size = v < 1 ? 0 : juce::jmin (v, maxStoredSize);
        resized();
        persistSizes();
    };
    grip.onReset = [this, &size, name]
    {
        // A negative size makes resized() choose the height from the space available again.
        size = -1;
        resized();
        persistSizes();
        A11y::announce (name + tr (": first size"));
    };
    addChildComponent (grip);
}

//==================================================================================================
std::vector<ChannelStrip*> Panel::liveChannels() const
{
    std::vector<ChannelStrip*> live;
    if (host.getChannels != nullptr)
        for (auto* s : host.getChannels())
            if (s != nullptr)
                live.push_back (s);
    return live;
}

// Null has three causes: a row out of range, a header row, or a strip deleted since the rows were
// built. Callers must test for it.
ChannelStrip* Panel::stripOfRow (int row) const
{
    if (row < 0 || row >= (int) rowItems.size())
        return nullptr;
    return rowItems[(size_t) row].strip.getComponent();
}

// A search overrides folding, so matches inside a folded group are still listed. The stored folds
// are untouched and apply again once the field is empty or holds only blanks.
bool Panel::isCollapsed (const juce::String& key) const
{
    return collapsedKeys.count (key) > 0 && searchField.getText().trim().isEmpty();
}

// Rebuilds the rows when something they depend on has changed. Without force, an unchanged
// signature returns early, which keeps the regular timer calls cheap and leaves the list alone.
void Panel::refresh (bool force)
{
    const auto channels = liveChannels();

    // Names, visibility, selection, type, VCA state, folds and the search text all go in. A new
    // property that affects which rows exist must be added here, or the timer will not notice it
    // changing.
    juce::String signature;
    for (auto* s : channels)
        signature << s->channel().identity().name << (s->isVisible() ? "1" : "0") << (s->selected ? "s" : "-") << s->channel().identity().type << (s->channel().links().vcaHead ? "v" : "") << ";";
    for (const auto& k : collapsedKeys)
        signature << "|" << k;
    signature << searchField.getText();
    if (! force && signature == lastSignature)
        return;

    strips.assign (channels.begin(), channels.end());
    lastSignature = signature;
    rowItems.clear();
    const auto filter = searchField.getText().trim();
    juce::String header;
    // The header is remembered by index because push_back may move the vector's storage and leave
    // a pointer or reference dangling.
    int headerRow = -1, shown = 0;
    for (auto* s : channels)
    {
        // Filtered channels still count as shown if visible, so the label speaks for the whole
        // mixer and not for the search result.
        if (filter.isNotEmpty() && ! s->channel().identity().name.containsIgnoreCase (filter))
        {
            shown += s->isVisible() ? 1 : 0;
            continue;
        }
        const auto h = headerNameOf (s->channel());
        // A header starts whenever the name differs from that of the previous listed channel;
        // nothing is sorted. Audio, Audio, Aux gives AUDIO with a count of 2, then AUX with 1,
        // while Audio, Aux, Audio gives three headers.
        if (headerRow < 0 || h != header)
        {
            header = h;
            headerRow = (int) rowItems.size();
            rowItems.push_back ({ nullptr, h, 0 });
        }
        // Counted before the fold test, so a folded header still knows how many channels it hides.
        ++rowItems[(size_t) headerRow].count;
        if (! isCollapsed (h))
            rowItems.push_back ({ s, {}, 0 });
        shown += s->isVisible() ? 1 : 0;
    }
    countLabel.setText (juce::String (shown) + tr (" of ") + juce::String ((int) channels.size()) + tr (" shown"), juce::dontSendNotification);
    list.updateContent();
    list.repaint();
}

// For callers in the middle of painting or naming a row, where rebuilding at once would clear
// rowItems while they hold a reference into it. Several requests before the message loop runs
// collapse into one refresh.
void Panel::queueRefresh()
{
    if (refreshQueued)
        return;
    refreshQueued = true;
    juce::MessageManager::callAsync ([weak = juce::WeakReference<Panel> (this)]
                                     {
                                         if (auto* p = weak.get())
                                         {
                                             // Cleared before the refresh, so a request raised
                                             // during it queues another one instead of being lost.
                                             p->refreshQueued = false;
                                             ++p->queuedRefreshesRun;
                                             p->refresh (true);
                                         } });
}

// Polls state that is changed elsewhere. Each new value is stored before the layout runs, so one
// change causes one layout.
void Panel::timerCallback()
{
    refresh (false);
    syncSectionToggles();
    if (StripView::sectionOrderRevision != seenSectionOrderRevision)
    {
        seenSectionOrderRevision = StripView::sectionOrderRevision;
        resized();
    }
    if (meterSuiteInRail != meterRailFlagSeen)
    {
        meterRailFlagSeen = meterSuiteInRail;
        resized();
        repaint();
    }
}

//==================================================================================================
bool Panel::commandsFitInThirds (int third) const
{
    // As the buttons draw their text: 11 px semibold, 4 px in from each side, squeezed to no
    // less than 0.8 of its width. Longer words (Indonesian's) take the two-row form instead.
    const auto font = ZantuLook::font (11.0f, "Semibold");
    const float room = (float) (third - 8) / 0.8f;
    for (const auto* button : { &showAllButton, &hideAllButton, &onlySelectedButton })
        if (font.getStringWidthFloat (button->getButtonText()) > room)
            return false;
    return true;
}

// The block needs a pinned effect and must not already be displayed in the rail.
bool Panel::meterBlockShown()
{
    return meterSuite.pinnedEffect() != nullptr && ! meterSuiteInRail;
}

void Panel::resized()
{
    using juce::jmax;
    using juce::jmin;
    const int W = getWidth(), H = getHeight();
    // Margins are 8 pixels left and 9 right, so c is the usable width: 300 gives 283, and anything
    // under 17 gives 0. Pieces below are cut to the space left with jmin, so a tiny panel gives
    // empty rectangles rather than negative ones.
    const int b = jmax (W, 17), c = b - 17;
    int d = jmax (H - 12, 0);
    const int rowH = jmin (d, 24);

    const int pw = jmin (c, 40);
    pinButton.setBounds (b - pw - 9, 6, pw, rowH);
    // From here e is the width still free in the title row, used up from the right: pin, on top,
    // count. The title gets what remains.
    int e = c - pw - jmin (c - pw, 4);
    if (onTopButton.isVisible())
    {
        const int ow = jmin (e, 64);
        e -= ow;
        onTopButton.setBounds (e + 8, 6, ow, rowH);
        e -= jmin (e, 4);
    }
    // The count needs 70 pixels, so showing it only from 130 leaves the title at least 60.
    countLabel.setVisible (e > 129);
    if (e > 129)
    {
        const int cw = jmin (e, 70);
        e -= cw;
        countLabel.setBounds (e + 8, 6, cw, rowH);
    }
    titleLabel.setBounds (8, 6, e, rowH);

    int y = rowH + 6;
    d -= rowH;
    const int gap1 = jmin (d, 4);
    d -= gap1;
    const int sh = jmin (d, 28);
    searchField.setBounds (8, y + gap1, c, sh);
    const int gap2 = jmin (d - sh, 4);
    y += gap1 + sh + gap2;
    int rest = d - sh - gap2;
    int bh = jmin (rest, 24);
    rest -= bh;
    int next = y + bh;

    // The 25 is both side margins plus two gaps of 4 between three buttons; in the two-row form,
    // 21 is the margins plus one gap.
    if (W < 217 || ! commandsFitInThirds ((b - 25) / 3))
    {
        const int o = jmin (c, (b - 21) / 2);
        showAllButton.setBounds (8, y, o, bh);
        const int t = jmin (c - o, 4);
        hideAllButton.setBounds (o + t + 8, y, c - o - t, bh);
        const int u = jmin (rest, 4);
        const int v = jmin (rest - u, 24);
        onlySelectedButton.setBounds (8, next + u, c, v);
        rest -= u + v;
        // y and bh now describe the second row, because topArea below is measured from the last
        // row of commands.
        y = next + u;
        bh = v;
        next += u + v;
    }
    else
    {
        // The last button takes the rounding remainder. At a width of 300, o is 91 and the buttons
        // are 91, 91 and 93 wide, ending exactly at the right margin.
        const int o = (b - 25) / 3;
        const int t = jmin (c, o);
        showAllButton.setBounds (8, y, t, bh);
        const int u = c - t - 4;
        const int o2 = jmin (u, o);
        hideAllButton.setBounds (t + 12, y, o2, bh);
        const int v = jmin (u - o2, 4);
        onlySelectedButton.setBounds (t + o2 + v + 12, y, u - o2 - v, bh);
    }

    const int g = jmin (rest, 6);
    next += g;
    rest -= g;

    // Meter Suite block, at the bottom.
    if (! meterBlockShown())
    {
        meterHeader.setVisible (false);
        meterSuite.setVisible (false);
        meterGrip.setVisible (false);
        meterArea = {};
    }
    else
    {
        meterHeader.setVisible (true);
        const bool open = ! meterHeader.collapsed;
        meterSuite.setVisible (open);
        meterGrip.setVisible (open);
        int mh = 0;
        if (open)
        {
            // With no stored size the meter takes 1.25 times the width, or half the remaining
            // height if that is less. With c at 283 and rest at 500, that is min(353, 250) = 250.
            const int v = meterSize >= 0 ? meterSize : jmin ((int) (c * 1.25), rest / 2);
            // Holding back 160 pixels leaves room for this block's 22 pixel header, its 12 pixel
            // separator and 126 for the sections and channel list. The minimum of 60 wins when
            // space is short.
            const int limit = rest < 221 ? 60 : rest - 160;
            mh = v < 60 ? 60 : jmin (limit, v);
        }
        // Kept for the separator, whose drags and key steps start from the height really used.
        meterHeight = mh;
        // The block is cut from the bottom: rest shrinks first, so rest + next is its top edge.
        // With mh at 250 and rest at 500 the block is 272 high and 228 remain, 216 after the
        // separator.
        const int blockH = jmin (rest, mh + 22);
        rest -= blockH;
        const int top = rest + next;
        const int gh = jmin (rest, 12);
        rest -= gh;
        if (open)
            meterGrip.setBounds (8, top - gh, c, gh);
        meterArea = { 3, top - 3, b - 7, blockH < -5 ? 0 : blockH + 6 };
        const int hh = jmin (blockH, 22);
        meterHeader.setBounds (8, top, c, hh);
        const int viewH = blockH - hh - 4;
        meterSuite.setBounds (10, top + hh + 2, W < 22 ? 0 : W - 21, jmax (0, viewH));
    }

    // Sections block, above the Meter Suite.
    const int cols = W < 187 ? 1 : 2;
    const auto& order = StripView::sectionOrder();
    // Entries without a matching toggle are left out, so they reserve no row.
    const int sectionCount = (int) std::count_if (order.begin(), order.end(), [this] (int entry)
                                                  { return entry >= 0 && entry < sectionToggles.size(); });
    // Rounds up: 7 toggles in 2 columns need 4 rows, so listH is 88 and full is 118.
    const int rows = (sectionCount + cols - 1) / cols;
    const int listH = rows * sectionRowHeight;
    const int full = listH + 30;
    const bool sectionsOpen = ! sectionsHeader.collapsed;
    int sh2 = 0;
    if (sectionsOpen)
    {
        const int want = sectionsSize >= 0 ? sectionsSize : full;
        // The 114 is 22 for the header, 12 for the separator and 80 for the channel list. With
        // rest at 216 the cap is 102, so a wanted 118 becomes 102 and the list gets 216 - 124 - 12
        // = 80. When space is tighter, the minimum of 44 wins and the list shrinks below 80.
        int cap = jmin (rest - 114, full);
        if (cap < 45)
            cap = 44;
        sh2 = want < 44 ? 44 : jmin (cap, want);
    }
    sectionsHeight = sh2;
    sectionsGrip.setVisible (sectionsOpen);
    sectionsViewport.setVisible (sectionsOpen);
    const int blockH = jmin (rest, sh2 + 22);
    const int top = next + rest - blockH;
    const int gh = jmin (rest - blockH, 12);
    const int listRest = rest - blockH - gh;
    if (sectionsOpen)
        sectionsGrip.setBounds (8, top - gh, c, gh);
    sectionsArea = { 3, top - 3, b - 7, blockH < -5 ? 0 : blockH + 6 };
    const int hh = jmin (blockH, 22);
    sectionsHeader.setBounds (8, top, c, hh);
    if (sectionsOpen)
    {
        sectionsViewport.setBounds (8, top + hh, c, blockH - hh);
        // When the content is taller than the view a scrollbar appears, so 10 pixels are left free
        // for its 8 pixel width.
        const int cw = sh2 < full ? c - 10 : c;
        sectionsContent.setSize (jmax (0, cw), full);
    }
    layoutSectionToggles (cols);

    for (auto [header, glass] : { std::pair { &meterHeader, meterArea }, std::pair { &sectionsHeader, sectionsArea } })
        if (header->glassArea != glass)
        {
            header->glassArea = glass;
            header->repaint();
        }
    list.setBounds (8, next, c, jmax (0, listRest));
    // Must be set before the count's colour is chosen below, since that colour depends on where
    // the label lies within this panel.
    topArea = { 3, 2, W - 7, y + bh + 1 };
    listArea = { 3, next - 3, b - 7, listRest < -5 ? 0 : listRest + 6 };
    // The count sits on the top glass panel: its dim text reads on that band of the shading.
    countLabel.setColour (juce::Label::textColourId, readableOnGlassIn (themed (textDim), bodyTextContrast, topArea, countLabel.getBounds()));
}

//==================================================================================================
void Panel::paint (juce::Graphics& g)
{
    g.fillAll (themed (stripAreaBg));
    // Blocks that are not shown have an empty area, so no glass is drawn for them.
    for (const auto& area : { topArea, listArea, meterArea, sectionsArea })
        if (area.getWidth() > 0 && area.getHeight() > 0)
            fillGlassPanel (g, area, 7.0f);
    if (getHeight() > 0)
    {
        g.setColour (themed (sectionBorder));
        g.fillRect (getWidth() - 1, 0, 1, getHeight());
    }
}

namespace
{
// Counts only masters that are both a VCA head and a folder; a plain VCA master does not indent
// its members.
int folderDepth (const ChannelStrip& s)
{
    int depth = 0;
    for (auto* m : s.place.collectVcaMasters())
        depth += (m != nullptr && m->channel().links().vcaHead && m->channel().links().vcaFolder) ? 1 : 0;
    return depth;
}
} // namespace

void Panel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // A list can ask for rows beyond the last one to fill its height, and these have no item.
    if (row < 0 || row >= (int) rowItems.size())
        return;
    const auto& item = rowItems[(size_t) row];
    const float m = (float) height / 2.0f;
    if (auto* s = item.strip.getComponent())
    {
        // A selected row's tint lies over the list's fill (or, where the list is clear, its glass
        // panel): its name reads on the tint over what lies under it.
        const auto fill = list.findColour (juce::ListBox::backgroundColourId);
        auto top = fill.isOpaque() ? fill : glassPanelTopColour();
        auto bottom = fill.isOpaque() ? fill : glassPanelBottomColour();
        if (rowIsSelected || s->selected)
        {
            // A selected channel gets the stronger tint, about 55 percent, and a row that is only
            // the list's current one gets 25 percent. If both hold, the channel's tint is used.
            const auto tint = themed (selection).withAlpha ((juce::uint8) (s->selected ? 0x8c : 0x40));
            g.fillAll (tint);
            top = top.overlaidWith (tint);
            bottom = bottom.overlaidWith (tint);
        }
        // Indenting stops at four levels, 48 pixels, so deeply nested channels keep room for their
        // names.
        const int indent = juce::jmin (folderDepth (*s), 4) * 12;
        const bool shown = s->isVisible();
        g.setColour (juce::Colour (s->channel().identity().colour).withAlpha ((juce::uint8) (shown ? 0xff : 0x73)));
        g.fillEllipse ((float) indent + 10.0f, m - 4.5f, 9.0f, 9.0f);
        // The colour is adjusted against the top of the background and the result against the
        // bottom, because the glass is shaded from one to the other.
        g.setColour (readableOn (readableOn (themed (shown ? textBright : textDim), top), bottom));
        g.setFont (juce::Font (14.0f));
        // The text ends 34 pixels from the right edge, 8 before the ring that shows visibility.
        g.drawText (s->channel().identity().name, indent + 26, 0, width - indent - 60, height, juce::Justification::centredLeft, true);
        const float ex = (float) width - 26.0f, ey = m - 7.0f;
        g.setColour (shown ? themed (accentBlue) : juce::Colour (0xff6a6a74));
        // Visible channels get a dot in the middle of the ring, hidden ones a diagonal line
        // through it, so the state does not rest on colour alone.
        g.drawEllipse (ex, ey, 14.0f, 14.0f, 1.6f);
        if (shown)
            g.fillEllipse (ex + 4.06f, ey + 4.06f, 5.88f, 5.88f);
        else
            g.drawLine ((float) width - 25.0f, m + 6.0f, (float) width - 13.0f, m - 6.0f, 1.8f);
        return;
    }
    // Strip rows are stored with an empty header text, so this catches one whose strip was
    // deleted; a header row with a name carries on below.
    if (item.header.isEmpty())
    {
        // The strip went away since the rows were built: nothing of it is painted.
        queueRefresh();
        return;
    }
    if (rowIsSelected)
        g.fillAll (themed (selection).withAlpha ((juce::uint8) 0x40));
    // A dark line over a lighter one makes a groove between groups; the first row has nothing
    // above it to be parted from.
    if (row > 0)
    {
        g.setColour (juce::Colour (0xff050506));
        g.fillRect (6, 1, width - 12, 1);
        g.setColour (juce::Colour (0xff4a4a52));
        g.fillRect (6, 2, width - 12, 1);
    }
    const bool folded = isCollapsed (item.header);
    juce::Path triangle;
    // Folded headers point up and open ones point down. During a search isCollapsed() is false, so
    // headers are drawn open and without a count.
    if (folded)
        triangle.addTriangle (11.0f, m + 5.5f, 19.0f, m + 5.5f, 15.0f, m);
    else
        triangle.addTriangle (11.0f, m + 0.5f, 19.0f, m + 0.5f, 15.0f, m + 6.0f);
    g.setColour (themed (textNormal));
    g.fillPath (triangle);
    auto text = tr (readableTitle (item.header));
    if (folded)
        text << "  (" << countText (item.count) << ")";
    g.setColour (themed (textDim));
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (text, 26, 6, width - 36, height - 6, juce::Justification::centredLeft, true);
}

// Gives screen readers the state that the row otherwise shows only by drawing: folder, visibility
// and selection.
juce::String Panel::getNameForRow (int row)
{
    if (row < 0 || row >= (int) rowItems.size())
        return {};
    const auto& item = rowItems[(size_t) row];
    if (auto* s = item.strip.getComponent())
    {
        auto text = s->channel().identity().name;
        // Only the direct master is named, and only if it is a folder, while the painted indent
        // counts all the levels.
        if (auto* master = s->place.vcaMaster.getComponent(); master != nullptr && master->channel().links().vcaHead && master->channel().links().vcaFolder)
            text << tr (", in folder ") << master->channel().identity().name;
        text << (s->isVisible() ? tr (", shown") : tr (", hidden"));
        if (s->selected)
            text << tr (", selected");
        return text;
    }
    if (item.header.isEmpty())
    {
        // The name is asked for outside the panel's control, so the rebuild is queued here too and
        // the row stays unnamed until it has run.
        queueRefresh();
        return {};
    }
    auto text = item.header + tr (" channels");
    if (collapsedKeys.count (item.header) > 0)
        text << tr (", collapsed, ") << juce::String (item.count);
    else
        text << tr (", expanded");
    return text;
}
} // namespace ChannelSidebarUi
