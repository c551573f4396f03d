// Shots of the main window's frame: the toolbar in an arrangement of its own
// (groups moved between the rows, two hidden), a group being dragged with its
// drop marker, and the toolbar and buffer-size menus drawn item by item with
// the look-and-feel's menu operations.

#include "tools/uishot/MainWindowShot.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace
{
using uishot::MainWindowShot;
using uishot::Placement;

/** A main window whose toolbar was rearranged from its menu: tempo and theme moved, scenes to
    the bottom row, visualiser and CPU hidden. */
class ArrangedShot : public juce::Component
{
public:
    ArrangedShot()
    {
        addAndMakeVisible (shot);
        auto& main = *shot.main;
        main.toolbarControl.placeToolbarGroup ("scenes", 2);
        main.toolbarControl.placeToolbarGroup ("tempo", 1);
        main.toolbarControl.placeToolbarGroup ("visualiser", 0);
        main.toolbarControl.placeToolbarGroup ("cpu", 0);
        main.toolbarControl.moveToolbarGroup ("tempo", 1);
        main.toolbarControl.moveToolbarGroup ("theme", 0);
    }
    void resized() override { shot.setBounds (getLocalBounds()); }

protected:
    MainWindowShot shot { false };
};

/** The Key group dragged with Ctrl from the bottom row to the top row, before Ducking. */
class DragShot : public ArrangedShot
{
public:
    void resized() override
    {
        ArrangedShot::resized();
        auto& main = *shot.main;
        auto& tap = main.widgets.keyButton;
        const auto from = tap.getBounds().getCentre();
        const auto now = juce::Time::getCurrentTime();
        const auto at = [&] (juce::Point<int> p)
        {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), tap.getLocalPoint (&main, p).toFloat(),
                                     juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier),
                                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &tap, &tap, now,
                                     tap.getLocalPoint (&main, from).toFloat(), now, 1, false);
        };
        main.toolbarControl.toolbarDragger.mouseDown (at (from));
        const auto ducking = main.toolbarControl.toolbarGroupBounds ("ducking");
        main.toolbarControl.toolbarDragger.mouseDrag (at ({ ducking.getX() - 4, 14 }));
    }
};

/** A popup menu drawn the way its window draws it: background, then every item at its ideal
    height (sub-menus with their arrow, headers in their own style). */
class MenuPicture : public juce::Component
{
public:
    MenuPicture (juce::PopupMenu m, int width) : menu (std::move (m))
    {
        auto& lf = getLookAndFeel();
        const int border = lf.getPopupMenuBorderSize();
        int height = 2 * border;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            height += itemHeight (it.getItem());
        setSize (width, height);
    }

    void paint (juce::Graphics& g) override
    {
        auto& lf = getLookAndFeel();
        const int border = lf.getPopupMenuBorderSize();
        lf.drawPopupMenuBackground (g, getWidth(), getHeight());
        int y = border;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            const juce::Rectangle<int> area (border, y, getWidth() - 2 * border, itemHeight (item));
            if (item.isSectionHeader)
            {
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (area.getPosition());
                lf.drawPopupMenuSectionHeader (g, area.withPosition (0, 0), item.text);
            }
            else
            {
                lf.drawPopupMenuItem (g, area, item.isSeparator, item.isEnabled, false, item.isTicked, item.subMenu != nullptr, item.text, item.shortcutKeyDescription,
                                      nullptr, nullptr);
            }
            y += area.getHeight();
        }
    }

private:
    int itemHeight (const juce::PopupMenu::Item& item)
    {
        int w = 0, h = 0;
        getLookAndFeel().getIdealPopupMenuItemSize (item.text, item.isSeparator, item.isSectionHeader ? -1 : 30, w, h);
        return h;
    }

    juce::PopupMenu menu;
};

/** The toolbar menu as a right-click on the top row opens it, with one group's sub-menu beside it. */
class ToolbarMenuShot : public juce::Component
{
public:
    ToolbarMenuShot()
    {
        shot.main->toolbarControl.placeToolbarGroup ("visualiser", 0);
        juce::PopupMenu menu;
        menu.addSectionHeader (tr ("Toolbar"));
        shot.main->toolbarControl.addToolbarMenuItems (menu);
        top = std::make_unique<MenuPicture> (menu, 260);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == tr ("Ducking") && it.getItem().subMenu != nullptr)
                sub = std::make_unique<MenuPicture> (*it.getItem().subMenu, 180);
        addAndMakeVisible (*top);
        if (sub != nullptr)
            addAndMakeVisible (*sub);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (bodyBg)); }
    void resized() override
    {
        top->setTopLeftPosition (8, 8);
        if (sub != nullptr)
            sub->setTopLeftPosition (top->getRight() - 4, 8 + 7 * 30);
    }

private:
    MainWindowShot shot { false };
    std::unique_ptr<MenuPicture> top, sub;
};

/** The buffer-size menu of a device offering 32 to 2048 samples at 48 kHz, at 256 now. */
class BufferMenuShot : public juce::Component
{
public:
    BufferMenuShot()
    {
        picture = std::make_unique<MenuPicture> (AudioStatusController::buildBufferMenu ({ 32, 48, 64, 96, 128, 256, 512, 1024, 2048 }, 256, 48000.0, 0, 0), 280);
        addAndMakeVisible (*picture);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (bodyBg)); }
    void resized() override { picture->setTopLeftPosition (8, 8); }

private:
    std::unique_ptr<MenuPicture> picture;
};

const uishot::Registration arranged ({ "frame-toolbar-arranged", { 1400, 800 }, Placement::fill, []
                                       { return std::make_unique<ArrangedShot>(); } });
const uishot::Registration dragged ({ "frame-toolbar-drag", { 1400, 800 }, Placement::fill, []
                                      { return std::make_unique<DragShot>(); } });
const uishot::Registration toolbarMenu ({ "menu-toolbar", { 460, 560 }, Placement::fill, []
                                          { return std::make_unique<ToolbarMenuShot>(); } });
const uishot::Registration bufferMenu ({ "menu-buffer-size", { 300, 260 }, Placement::fill, []
                                         { return std::make_unique<BufferMenuShot>(); } });
} // namespace
