// The toolbar arrangement on a controller with no main window: the menu's
// places, moves, reset and the lists it writes and reads back, and a
// Command-drag into the other row, over a frame of plain boxes.

#include "mainwindow/toolbar/ToolbarController.h"
#include "mainwindow/ToolbarLogic.h"
#include "tests/support/ControllerHosts.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace
{
using ToolbarGroups::MenuIds;
using ToolbarGroups::Row;

/** The window's part: counts its layouts. */
struct Frame : juce::Component
{
    // The tests do not resize the frame after it is built, so a later rise in this count means the
    // controller asked for a new layout.
    void resized() override { ++layouts; }
    int layouts = 0;
};

/** One plain box per group in a 1400 x 800 frame. */
class BoxesHost final : public ToolbarController::Host
{
public:
    BoxesHost()
    {
        // This first change of size already counts as one layout, which is why the test compares
        // with a remembered count and not with zero.
        frameComponent.setSize (1400, 800);
        for (const auto& group : ToolbarGroups::table())
        {
            juce::ignoreUnused (group);
            // Boxes are added in table order, so boxes[i] belongs to the group for which indexOf
            // gives i. The array owns them; the frame only shows them.
            frameComponent.addAndMakeVisible (boxes.add (new juce::Component()));
        }
    }

    std::vector<juce::Component*> toolbarGroupComponents (const juce::String& id) override
    {
        // An id that is not in the table gives a negative index, and the answer is then an empty
        // list instead of a read outside the array.
        const int i = ToolbarGroups::indexOf (id);
        return i < 0 ? std::vector<juce::Component*> {} : std::vector<juce::Component*> { boxes[i] };
    }
    void showToolbarGroups (const juce::StringArray&) override { ++visibilityRuns; }

    Frame frameComponent;
    juce::OwnedArray<juce::Component> boxes;
    int visibilityRuns = 0;
};

struct ToolbarControllerTest : ::testing::Test
{
    testkit::TempDataFolder home;
    std::unique_ptr<juce::PropertiesFile> settingsFile = std::make_unique<juce::PropertiesFile> (testkit::settingsOptions ("toolbar", "ToolbarControllerTest"));
    juce::PropertiesFile& settings = *settingsFile;
    BoxesHost host;
    // Takes the host, its frame and the settings file, so it must be declared after them.
    ToolbarController toolbar { host, host.frameComponent, settingsFile };

    // Four menu ids are set aside for each group, one per row value. The group at index 3 uses
    // firstPlace + 12 and up, with the row added.
    static int placeId (const char* id, Row row) { return (int) MenuIds::firstPlace + 4 * ToolbarGroups::indexOf (id) + (int) row; }
    // Two ids per group, the even offset for a step left and the odd one for a step right. The
    // group at index 3 has firstMove + 6 and firstMove + 7.
    static int moveId (const char* id, int step) { return (int) MenuIds::firstMove + 2 * ToolbarGroups::indexOf (id) + (step > 0 ? 1 : 0); }
};
} // namespace

TEST_F (ToolbarControllerTest, theMenuPlacesMovesAndResetsGroupsAndWritesEachList)
{
    // Nothing is stored yet, so the defaults are loaded, and loading applies the visibility once.
    toolbar.loadToolbarLayout();
    EXPECT_EQ (toolbar.toolbarBottom.joinIntoString (","), Toolbar::defaultBottomRow());
    EXPECT_EQ (host.visibilityRuns, 1);

    EXPECT_TRUE (toolbar.handleToolbarMenuResult (placeId ("ducking", Row::hidden)));
    EXPECT_EQ (toolbar.toolbarRowOf ("ducking"), Row::hidden);
    EXPECT_EQ (settings.getValue ("toolbarHidden"), "ducking");
    EXPECT_TRUE (toolbar.handleToolbarMenuResult (placeId ("scenes", Row::bottom)));
    // A group sent to the bottom row is added after the three that stand there by default.
    EXPECT_EQ (settings.getValue ("toolbarBottom"), "transpose,status,tempo,scenes");
    // One run from loading and one from each of the two placements.
    EXPECT_EQ (host.visibilityRuns, 3);

    // Move Right passes the next group of the same row; the window is laid out again.
    const int layouts = host.frameComponent.layouts;
    // The default order starts with undo and then channels, so one step to the right swaps the
    // two.
    EXPECT_TRUE (toolbar.handleToolbarMenuResult (moveId ("undo", 1)));
    EXPECT_TRUE (settings.getValue ("toolbarOrder").startsWith ("channels,undo,"));
    EXPECT_GT (host.frameComponent.layouts, layouts);

    // Enable All keeps an emptied list apart from a missing key.
    EXPECT_TRUE (toolbar.handleToolbarMenuResult ((int) MenuIds::enableAll));
    EXPECT_EQ (settings.getValue ("toolbarHidden"), "none");
    EXPECT_TRUE (toolbar.handleToolbarMenuResult ((int) MenuIds::disableAll));
    EXPECT_EQ (toolbar.toolbarHidden.size(), (int) ToolbarGroups::table().size());

    // A controller made later reads what this one wrote.
    {
        // It shares the host and the settings file but not the lists, so equal lists can only have
        // come through the settings.
        ToolbarController again (host, host.frameComponent, settingsFile);
        again.loadToolbarLayout();
        EXPECT_EQ (again.toolbarOrder, toolbar.toolbarOrder);
        EXPECT_EQ (again.toolbarHidden, toolbar.toolbarHidden);
        EXPECT_EQ (again.toolbarBottom, toolbar.toolbarBottom);
    }

    EXPECT_TRUE (toolbar.handleToolbarMenuResult ((int) MenuIds::reset));
    EXPECT_EQ (settings.getValue ("toolbarOrder"), Toolbar::defaultOrder());
    EXPECT_EQ (settings.getValue ("toolbarBottom"), Toolbar::defaultBottomRow());
    EXPECT_EQ (settings.getValue ("toolbarHidden"), "none");

    // Ids outside the toolbar's ranges are left to the menu's other items.
    EXPECT_FALSE (toolbar.handleToolbarMenuResult ((int) MenuIds::disableAll - 1));
    // The first id after the last move id: with 12 groups the moves end at firstMove + 23 and this
    // is firstMove + 24.
    EXPECT_FALSE (toolbar.handleToolbarMenuResult ((int) MenuIds::firstMove + 2 * (int) ToolbarGroups::table().size()));
}

TEST_F (ToolbarControllerTest, aCommandDragIntoTheBottomBandMovesTheGroupToTheBottomRow)
{
    toolbar.loadToolbarLayout();
    // The frame only counts its layouts and places nothing, so the test lays out the top row
    // itself. Without this the boxes would have no bounds and the press below would have no real
    // place to start from.
    auto top = host.frameComponent.getLocalBounds().removeFromTop (ToolbarGroups::topBarHeight);
    for (const auto& id : normaliseToolbarOrder (toolbar.toolbarOrder))
        if (toolbar.toolbarRowOf (id) == Row::top)
            toolbar.layoutToolbarGroup (id, top, ToolbarGroups::topBarHeight);

    auto& box = *host.boxes[ToolbarGroups::indexOf ("ducking")];
    const auto from = box.getBounds().getCentre();
    // Builds a mouse event as the box would receive it. Points are given in the frame's
    // coordinates and converted to the box's own, and the press position stays at the starting
    // point while the current position moves.
    const auto event = [&] (juce::Point<int> at, bool command)
    {
        const auto mods = juce::ModifierKeys ((command ? juce::ModifierKeys::commandModifier : 0) | juce::ModifierKeys::leftButtonModifier);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), box.getLocalPoint (&host.frameComponent, at).toFloat(), mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &box, &box, now,
                                 box.getLocalPoint (&host.frameComponent, from).toFloat(), now, 1, false);
    };

    // Without Command a press starts no drag.
    auto& dragger = toolbar.toolbarDragger;
    dragger.mouseDown (event (from, false));
    EXPECT_TRUE (dragger.dragGroupId.isEmpty());

    dragger.mouseDown (event (from, true));
    EXPECT_EQ (dragger.dragGroupId, "ducking");
    // The frame is 800 high, so y = 790 is ten pixels above its lower edge, inside the bottom
    // row's band.
    dragger.mouseDrag (event ({ 40, 790 }, true));
    EXPECT_TRUE (dragger.dragging);
    EXPECT_EQ (dragger.dropRow, 2);
    // The drag only marks the target row. The release moves the group and writes the list.
    dragger.mouseUp (event ({ 40, 790 }, true));
    EXPECT_FALSE (dragger.dragging);
    EXPECT_EQ (toolbar.toolbarRowOf ("ducking"), Row::bottom);
    EXPECT_TRUE (settings.getValue ("toolbarBottom").contains ("ducking"));
}
