// Shots of the strip's routing menus as they show when open: the input,
// output, application and send pickers (top level with one group's submenu
// beside it), the group menu, the rename menu of a port and the sidechain
// filter panel at its shown scale. A small mixer of strips stands behind
// them so that the lists hold real routing.

#include "mixer/IoNames.h"
#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"
#include "tools/uishot/ShotStrips.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/strip/ChannelGroups.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/OutputPickerHolder.h"
#include "ui/strip/StripInternals.h"

namespace
{
using uishot::Placement;

/** Dewi in the room's first slot, while the shot lives. */
struct RoomWithDewi : RouteNameSource
{
    // Registers this object as the source of member names for as long as it lives; the destructor
    // must take it out again, or lookups would reach a dead object.
    RoomWithDewi() { install (this); }
    ~RoomWithDewi() override { uninstall (this); }
    // Slots other than 0 answer with an empty string.
    juce::String roomMemberNameHook (int k) override { return k == 0 ? juce::String ("Dewi") : juce::String(); }
};

/** A few strips routed as a small live set: Vocal on input 1 into bus 1, Keys on pair 2, an Aux
    "Verb" from bus 1, a Group and Master 1; one person in the room. */
struct Mixer
{
    // Besides its own members this sets process-wide state: the device channel counts, the port
    // names and the application registry. Each Mixer clears the names and sets everything again,
    // so a shot does not depend on the one before it.
    Mixer()
    {
        deviceInputCount = 8;
        deviceOutputCount = 8;
        hardwareInputNames.clear();
        IoNames::names().clear();
        IoNames::set (IoNames::InPair, 2, "Keys");
        IoNames::set (IoNames::Bus, 1, "Reverb bus");
        AppRegistry::refresh ({ { "org.example.player", "Music Player" }, { "org.example.call", "Video Call" } });
        container.setSize (600, 800);
        // Adds a strip, names it, places it and gives it its routing. The x position counts on
        // addShotStrip() having appended the strip already: the first lands at 0, the fifth at
        // 400. The returned pointer stays valid as the vector grows, because the strips live on
        // the heap behind unique_ptr.
        auto add = [this] (ChannelStrip::ChannelType type, int index, const juce::String& name, int in, int out)
        {
            auto& s = uishot::addShotStrip (model, strips, type, index);
            s.setChannelName (name);
            s.setBounds ((int) (strips.size() - 1) * 100, 0, 100, 800);
            container.addAndMakeVisible (s);
            s.refreshRoutingChoices (in, out, true);
            return &s;
        };
        vocal = add (ChannelStrip::Audio, 1, "Vocal", 1, 1);
        add (ChannelStrip::Audio, 2, "Keys", 10, 1);
        add (ChannelStrip::Aux, 1, "Verb", 13, 1);
        add (ChannelStrip::Group, 1, "Band", 17, 1);
        add (ChannelStrip::Master, 1, "Master", 17, 10);
        // Gives Vocal a second output and a second input on top of its main ones, before the
        // refresh below so that it sees them.
        vocal->channel().editIoExtras ([] (ChannelModel::IoExtras& x)
                                       {
                                 x.outputExtra[0] = 11;
                                 x.extraInputIds[0] = 2; });
        // The first strip was refreshed while it was alone in the model. Now that all five exist,
        // each is refreshed again so its lists can include the later ones; -1 stands in for the
        // ids, as no new route is chosen here.
        for (auto& s : strips)
            s->refreshRoutingChoices (-1, -1, false);
        // The temporary array lives until the end of this statement, so the pointer is good for
        // the duration of the call and no longer.
        StripInternals::of (*vocal).sends.refreshSendChoices (std::array<int, 4> { 2, 10, 1, 1 }.data(), false);
    }

    // The order of these members is the order of their lifetimes: the room is installed before a
    // strip is built and removed after the last is gone, and the strips are destroyed before the
    // model and the container they sit in.
    RoomWithDewi room;
    juce::Component container;
    MixerModel model;
    std::vector<std::unique_ptr<ChannelStrip>> strips;
    // Points into strips and owns nothing.
    ChannelStrip* vocal = nullptr;
};

/** A popup menu drawn as its window draws it: background, rows (custom rows as themselves),
    separators and headers, and one submenu open beside it. */
class MenuPicture : public juce::Component
{
public:
    // Takes its own copy of the menu, finds the submenu to show and lays both out once. An
    // openSubmenu of -1 matches no item and leaves the picture with the main menu alone.
    MenuPicture (juce::PopupMenu m, int openSubmenu, int width) : menu (std::move (m)), menuWidth (width)
    {
        auto* lf = dynamic_cast<ZantuMixLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
        // The flag sits in the shared default look, so it affects menus beyond this one until the
        // destructor clears it.
        if (lf != nullptr)
            lf->bigMenuTimer.bigMenuOpen = true;
        int index = 0;
        // The index counts every item, separators and headers included. An item without a submenu
        // at that index leaves sub empty.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++index)
            if (index == openSubmenu && it.getItem().subMenu != nullptr)
                sub = *it.getItem().subMenu;
        top = layout (menu, { 8, 8 }, true);
        // The submenu goes 4 pixels right of the main box and 30 down per item above its parent.
        // With width 230 and item 3 it starts at 242, 98.
        if (sub.getNumItems() > 0)
            layout (sub, { 8 + menuWidth + 4, 8 + openSubmenu * 30 }, false);
    }

    // Looks the default look up again instead of keeping a pointer, as it may have been changed
    // since.
    ~MenuPicture() override
    {
        if (auto* lf = dynamic_cast<ZantuMixLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
            lf->bigMenuTimer.bigMenuOpen = false;
    }

    // Stacks the items from top to bottom, keeps what paint() needs and returns the box around
    // them. The box has 4 pixels of padding on each side: a header, a separator and two plain rows
    // take 26 + 8 + 60 = 94, so it is 102 high.
    juce::Rectangle<int> layout (const juce::PopupMenu& m, juce::Point<int> origin, bool first)
    {
        int y = origin.y + 4;
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            const auto& item = it.getItem();
            const int h = item.isSeparator ? 8 : item.isSectionHeader ? 26
                                                                      : 30;
            const juce::Rectangle<int> area (origin.x + 4, y, menuWidth - 8, h);
            if (auto* custom = item.customComponent.get())
            {
                // A custom row becomes a child and paints itself, so it gets no entry in rows.
                // Adding it does not pass ownership: the menu and sub members hold the references
                // that keep it alive.
                addAndMakeVisible (custom);
                custom->setBounds (area);
            }
            else
            {
                rows.push_back ({ area, item.text, item.shortcutKeyDescription, item.isSeparator, item.isSectionHeader,
                                  item.isEnabled, item.isTicked, item.subMenu != nullptr, first && rows.empty() && false });
            }
            y += h;
        }
        const juce::Rectangle<int> box (origin.x, origin.y, menuWidth, y - origin.y + 4);
        boxes.push_back (box);
        return box;
    }

    // Draws the boxes first and the plain rows after them, so no background can cover a row;
    // custom rows follow as children on top.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (stripAreaBg));
        auto& lf = getLookAndFeel();
        for (auto& box : boxes)
        {
            {
                // The look draws the background from 0, 0, so the origin is moved to the box. The
                // inner scope restores it before drawRect(), which takes the box in the picture's
                // own coordinates.
                juce::Graphics::ScopedSaveState save (g);
                g.setOrigin (box.getPosition());
                lf.drawPopupMenuBackground (g, box.getWidth(), box.getHeight());
            }
            g.setColour (findColour (juce::PopupMenu::backgroundColourId).brighter (0.35f));
            g.drawRect (box, 1);
        }
        for (const auto& r : rows)
        {
            if (r.header)
                lf.drawPopupMenuSectionHeader (g, r.area, r.text);
            else
                lf.drawPopupMenuItem (g, r.area, r.separator, r.enabled, false, r.ticked, r.submenu, r.text, r.shortcut, nullptr, nullptr);
        }
    }

private:
    // A plain row copied out of the menu, so that paint() need not walk the menu again.
    struct Row
    {
        juce::Rectangle<int> area;
        juce::String text, shortcut;
        bool separator, header, enabled, ticked, submenu, highlighted;
    };
    // Kept for the life of the picture although the layout is done, since they hold the custom row
    // components.
    juce::PopupMenu menu, sub;
    int menuWidth;
    juce::Rectangle<int> top;
    std::vector<juce::Rectangle<int>> boxes;
    std::vector<Row> rows;
};

/** A picker opened from the mixer's Vocal strip, pictured with one group open. */
class PickerShot : public juce::Component
{
public:
    // Lets the strip open its real picker, then closes the window and draws the same menu from the
    // picker's buildMenu().
    PickerShot (std::function<void (ChannelStrip&)> open, int openSubmenu)
    {
        open (*mixer.vocal);
        // Locked before the menus are dismissed: the strip is asked for a weak reference, and this
        // shared one keeps the holder alive once its window closes.
        picker = StripInternals::of (*mixer.vocal).routingMenus.lastPicker.lock();
        juce::PopupMenu::dismissAllActiveMenus();
        // If the strip opened no picker there is no picture, and resized() checks for that too.
        if (picker != nullptr)
        {
            picture = std::make_unique<MenuPicture> (picker->buildMenu(), openSubmenu, 230);
            addAndMakeVisible (*picture);
        }
    }
    void resized() override
    {
        if (picture != nullptr)
            picture->setBounds (getLocalBounds());
    }

    // Destroyed in reverse order: the picture first, then the picker whose rows it may show, then
    // the strips behind both.
    Mixer mixer;
    std::shared_ptr<OutputPickerHolder> picker;
    std::unique_ptr<MenuPicture> picture;
};

// For menus that can be had as a plain PopupMenu, with no picker to open. The build function gets
// the mixer, so it can change the routing before it asks for the menu.
class PlainMenuShot : public juce::Component
{
public:
    explicit PlainMenuShot (std::function<juce::PopupMenu (Mixer&)> build, int openSubmenu = -1)
    {
        picture = std::make_unique<MenuPicture> (build (mixer), openSubmenu, 260);
        addAndMakeVisible (*picture);
    }
    void resized() override { picture->setBounds (getLocalBounds()); }

    Mixer mixer;
    std::unique_ptr<MenuPicture> picture;
};

// The sidechain filter panel of Vocal's first filter, with a source and an amount already set.
class ScPanelShot : public juce::Component
{
public:
    ScPanelShot()
    {
        auto* keys = mixer.strips[1].get();
        ChannelStrip::FilterScSettings sc;
        sc.src = channelCode (0, 2);
        sc.amount = 60.0;
        // Set before the panel is made, for the same filter index 0, so that the panel starts out
        // with these values.
        mixer.vocal->setFilterScSettings (0, sc);
        (void) keys;
        panel = StripInternals::of (*mixer.vocal).scPanel.makeFilterScPanel (0);
        addAndMakeVisible (*panel);
        // Takes on the panel's own size. This must come last, because setSize() calls resized(),
        // which uses the panel unchecked.
        setSize (panel->getWidth(), panel->getHeight());
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (bodyBg)); }
    void resized() override { panel->setBounds (getLocalBounds()); }

    // Declared before the panel, so the strip the panel was made from outlives it.
    Mixer mixer;
    std::unique_ptr<juce::Component> panel;
};

// The last argument is the index of the item whose submenu is shown open, counted as MenuPicture
// counts. A change in the menu's order means a change here.
const uishot::Registration inputPicker ({ "strip-input-picker", { 520, 420 }, Placement::fill, []
                                          { return std::make_unique<PickerShot> ([] (ChannelStrip& s)
                                                                                 { StripInternals::of (s).routingMenus.showInputMenu(); },
                                                                                 1); } });
const uishot::Registration outputPicker ({ "strip-output-picker", { 520, 420 }, Placement::fill, []
                                           { return std::make_unique<PickerShot> ([] (ChannelStrip& s)
                                                                                  { StripInternals::of (s).routingMenus.showOutputMenu(); },
                                                                                  3); } });
const uishot::Registration appMenu ({ "strip-app-menu", { 300, 240 }, Placement::fill, []
                                      {
                                          return std::make_unique<PickerShot> (
                                              [] (ChannelStrip& s)
                                              {
                                                  // Puts Vocal on an application's audio first, so
                                                  // that the menu has a current choice. The key must
                                                  // be one that Mixer registers, here the music
                                                  // player; the output is passed as -1.
                                                  s.refreshRoutingChoices (RouteIds::appBase + appKeyHash ("org.example.player"), -1, false);
                                                  // Adds the pads as an extra source in the first
                                                  // slot, next to the application chosen above.
                                                  s.channel().editIoExtras ([] (ChannelModel::IoExtras& x)
                                                                            { x.extraAppHashes[0] = RouteIds::padsCode; });
                                                  StripInternals::of (s).routingMenus.showAppCaptureMenu();
                                              },
                                              -1);
                                      } });
// Opens the menu of the first send, which Mixer set to 2.
const uishot::Registration sendPicker ({ "strip-send-picker", { 520, 300 }, Placement::fill, []
                                         { return std::make_unique<PickerShot> ([] (ChannelStrip& s)
                                                                                { StripInternals::of (s).routingMenus.showSendMenu (0); },
                                                                                1); } });
const uishot::Registration groupMenu ({ "strip-group-menu", { 560, 360 }, Placement::fill, []
                                        {
                                            return std::make_unique<PlainMenuShot> (
                                                [] (Mixer& m)
                                                {
                                                    // The groups must exist in the model before Vocal is
                                                    // put into one: number 2 is "Vocals", so the menu is
                                                    // built for a strip that already has a group.
                                                    m.model.setGroups ({ { 1, "Drums", ChannelGroups::groupColour (1), false },
                                                                         { 2, "Vocals", ChannelGroups::groupColour (2), false } });
                                                    m.vocal->channel().setIdentityField (&ChannelModel::Identity::group, 2);
                                                    return StripInternals::of (*m.vocal).groups.groupMenu();
                                                },
                                                2);
                                        } });
// The build function ignores its mixer, but needs it to exist: the Mixer constructor gave input
// pair 2 the name "Keys" that this menu is for.
const uishot::Registration ioRename ({ "strip-io-rename", { 300, 120 }, Placement::fill, []
                                       { return std::make_unique<PlainMenuShot> ([] (Mixer&)
                                                                                 { return StripRoutingMenus::ioRenameMenu (IoNames::InPair, 2); }); } });
const uishot::Registration scPanel ({ "strip-sc-panel", { 290, 335 }, Placement::window, []
                                      { return std::make_unique<ScPanelShot>(); } });
} // namespace
