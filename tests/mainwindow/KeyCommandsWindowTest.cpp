// The Key Commands window: its rows, filter and status, the click zones of a
// row, key capture with its conflict question, removal and Reset All, and the
// main window opening it once.

#include "MainFixture.h"

#include "control/LearnActions.h"
#include "mainwindow/KeyBindings.h"
#include "mainwindow/KeyCommandsWindow.h"
#include "mainwindow/LearnedKeys.h"
#include "platform/A11y.h"
#include "tests/control/FakeLearnHost.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"

#include <map>

namespace
{
using KeyCommandsUi::Content;

// Looks through the open top-level windows for an alert with exactly this title; null when there
// is none.
juce::AlertWindow* findAlert (const juce::String& title)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (alert->getName() == title)
                return alert;
    return nullptr;
}

/** Answers the open question with the button's text; false when there is no such question. */
bool answer (const juce::String& title, const juce::String& button)
{
    // Questions open asynchronously, so pending messages run before the search.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    auto* alert = findAlert (title);
    if (alert == nullptr)
        return false;
    for (auto* child : alert->getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == button)
        {
            // triggerClick only posts the click. The messages have to run once more before the
            // caller can check its effect.
            b->triggerClick();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
            return true;
        }
    return false;
}

// A single left-over-free click: the down position equals the current one and nothing was dragged,
// so a row handler sees a plain click at x, y of the given component.
juce::MouseEvent clickAt (juce::Component& c, int x, int y)
{
    const juce::Point<float> p ((float) x, (float) y);
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), p, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false };
}

// Runs the window's content on its own. Command keys go to the global overrides, pad and learned
// keys to the fake host, and announcements to the sink, so each effect of a click or key can be
// checked where it is stored.
struct KeyCommandsContent : ::testing::Test
{
    void SetUp() override
    {
        KeyCommands::keyOverrides.clear();
        A11y::setSink (&sink);
        // Announcements must not depend on whether the test process happens to be in front.
        previousQuery = A11y::setForegroundQuery ([]
                                                  { return true; });
        content = std::make_unique<Content>();
        content->onChanged = [this]
        { ++changes; };
    }

    void TearDown() override
    {
        // The content goes first, then the messages it left behind run while the sink and the host
        // still exist.
        content.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        KeyCommands::keyOverrides.clear();
        A11y::setForegroundQuery (previousQuery);
        A11y::setSink (nullptr);
    }

    void useLearnedKeys()
    {
        learned = { { "1:0/fader", "Audio 1 - fader", "F9" } };
        // The rows hold their own copies, so a key added to the host shows up only after a
        // rebuild.
        content->rebuild();
    }

    // The index counts headings as well and changes with the filter, so it is looked up again
    // after each change. -1 means that the row is not shown.
    int rowOf (const juce::String& id) const
    {
        for (size_t i = 0; i < content->rows.size(); ++i)
            if (content->rows[i].id == id)
                return (int) i;
        return -1;
    }

    // Repeated headings are kept, in the order in which they are shown.
    std::vector<juce::String> headings() const
    {
        std::vector<juce::String> list;
        for (const auto& r : content->rows)
            if (r.isHeading())
                list.push_back (r.heading);
        return list;
    }

    void filter (const juce::String& text)
    {
        content->search.setText (text, true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10); // the editor reports changes asynchronously
    }

    juce::String lastAnnouncement() const { return sink.entries.empty() ? juce::String() : sink.entries.back().text; }

    /** The pads' and the learned keys, as the learn host keeps them. */
    FakeLearnHost host;
    // These references point into the host, which therefore has to be declared before them.
    // Writing through them changes what the host reports.
    std::map<int, juce::String>& pads = host.padKeys;
    std::vector<KeyCommands::Learned>& learned = host.learned;
    A11y::RecordingSink sink;
    A11y::ForegroundQuery previousQuery = nullptr;
    std::unique_ptr<Content> content;
    // Counts the calls of onChanged.
    int changes = 0;
};
} // namespace

TEST_F (KeyCommandsContent, theFilterNarrowsRowsUnderTheirHeadings)
{
    LearnActions::rebuild();
    const auto entries = LearnActions::catalogue.size();
    const auto commandRows = [this]
    { return (size_t) std::count_if (content->rows.begin(), content->rows.end(), [] (const Content::Row& r)
                                     { return ! r.isHeading(); }); };

    // A filter of spaces alone must act like no filter at all.
    for (const char* blank : { "", "   " })
    {
        filter (blank);
        EXPECT_EQ (commandRows(), entries) << "'" << blank << "'";
        ASSERT_FALSE (content->rows.empty());
        EXPECT_EQ (content->rows[0].heading, "File");
        // A heading is set whenever the category changes, not once per category, so Edit appears
        // twice.
        const auto shown = headings();
        EXPECT_EQ (std::count (shown.begin(), shown.end(), "Edit"), 2) << "Edit comes back after Mixer and Window";
    }

    // Every command row sits under the heading of its own category.
    const auto underOwnHeadings = [this]
    {
        // Starts empty, so a command row that came before the first heading would fail as well.
        juce::String heading;
        for (const auto& r : content->rows)
            if (r.isHeading())
                heading = r.heading;
            else if (heading != r.category)
                return false;
        return true;
    };

    // The word "none" finds the rows without a key.
    filter ("none");
    // Counted from the catalogue and not from the rows. The count finds missing rows, and the loop
    // below finds wrong ones; either check alone could pass with a bad list.
    size_t keyless = 0;
    for (const auto& row : LearnActions::catalogue)
        keyless += LearnActions::keyTextFor (row.id).isEmpty() ? 1 : 0;
    EXPECT_EQ (commandRows(), keyless);
    for (const auto& r : content->rows)
        EXPECT_TRUE (r.isHeading() || LearnActions::keyTextFor (r.id).isEmpty()) << r.id;
    EXPECT_TRUE (underOwnHeadings());

    // Category names are searched too. Other rows may match as well, so only the presence of each
    // scene command is checked.
    filter ("Scenes");
    for (const auto& row : LearnActions::catalogue)
        if (juce::String (row.category) == "Scenes")
        {
            EXPECT_GE (rowOf (row.id), 0) << row.id;
        }
    EXPECT_TRUE (underOwnHeadings());

    // Keys are found by the framework's words for their modifiers.
    filter ("shift + s");
    EXPECT_GE (rowOf ("file.saveAs"), 0);
    // file.save has S without Shift and must not be found by a text that asks for Shift.
    EXPECT_LT (rowOf ("file.save"), 0);

    filter ("no such command at all");
    EXPECT_TRUE (content->rows.empty());
    EXPECT_TRUE (content->status.getText().isNotEmpty());

    // The last filter hides everything, so it is lifted before the learned row is looked for.
    filter ("");
    useLearnedKeys();
    ASSERT_FALSE (headings().empty());
    EXPECT_EQ (headings().back(), "Learned keys");
    EXPECT_EQ (content->rows.back().id, "learn:1:0/fader");
}

TEST_F (KeyCommandsContent, conflictsAndChangedKeysAreShown)
{
    EXPECT_TRUE (content->status.getText().startsWith ("Click a key"));
    EXPECT_EQ (content->status.findColour (juce::Label::textColourId), juce::Colour (textDim));

    setCommandKey ("edit.find", "ctrl + N");
    // setCommandKey changes only the stored key. The status text is brought up to date by hand
    // here.
    content->updateStatus();
    EXPECT_TRUE (content->status.getText().startsWith ("Conflict: \"")) << content->status.getText();
    // The mute red, kept readable on the window's glass (the plain red stood at 3.5-4.0:1 there).
    const auto conflictColour = content->status.findColour (juce::Label::textColourId);
    // More than 40 above green keeps the colour recognisably red, even after it was adjusted for
    // contrast.
    EXPECT_GT (conflictColour.getRed(), conflictColour.getGreen() + 40) << conflictColour.toString();
    // The glass runs from a top to a bottom colour, so the text has to be readable on both ends
    // and in between.
    for (const auto under : { glassPanelTopColour(), juce::Colour (sectionBg), glassPanelBottomColour() })
        EXPECT_GE (colourContrast (conflictColour, under), bodyTextContrast) << conflictColour.toString() << " on " << under.toString();
    const auto name = content->getNameForRow (rowOf ("edit.find"));
    EXPECT_TRUE (name.contains (", conflict") && name.endsWith (", changed")) << name;

    // The cases run in order and build on each other: pad.1 is first checked untouched and then
    // after its key was set. An empty function means that nothing is changed before the check.
    const struct
    {
        const char* id;
        std::function<void()> change;
        bool isDefault;
    } cases[] = {
        { "learn:1:0/fader", {}, true },
        { "pad.1", {}, true },
        { "pad.1", [this]
          { pads[0] = "Q"; },
          false },
        { "file.new", {}, true },
        { "file.new", []
          { setCommandKey ("file.new", ""); },
          false },
        { "scene.next", []
          { setCommandKey ("scene.next", ""); },
          true }, // no default key: the empty key is the default
    };
    for (const auto& c : cases)
    {
        if (c.change != nullptr)
            c.change();
        EXPECT_EQ (Content::hasDefaultKey (c.id), c.isDefault) << c.id;
    }

    // Pictures of every row, after the catalogue was rebuilt under the window (as a language
    // change does): the rows hold their own texts.
    content->setSize (Content::width, Content::height);
    LearnActions::detail::forgetBuild();
    LearnActions::rebuild();
    // No pixels are checked. The loop takes headings and commands through the painting code, with
    // row 1 drawn as selected.
    for (int row = 0; row < (int) content->rows.size(); ++row)
    {
        juce::Image image (juce::Image::ARGB, 660, Content::rowHeight, true);
        juce::Graphics g (image);
        content->paintListBoxItem (row, g, 660, Content::rowHeight, row == 1);
    }
}

TEST_F (KeyCommandsContent, clickZonesCaptureRemoveAndReplace)
{
    content->setSize (Content::width, Content::height);
    // The zones are measured from the right edge: 40 from it removes the key, 150 from it starts a
    // capture, and x = 40 falls on the name. The size is set first, because the row width follows
    // from it.
    const int w = content->list->getVisibleRowWidth();
    const int newRow = rowOf ("file.new");
    ASSERT_GE (newRow, 0);

    content->listBoxItemClicked (newRow, clickAt (*content->list, 40, 14));
    EXPECT_EQ (content->captureRow, -1) << "the name only selects";
    content->listBoxItemClicked (newRow, clickAt (*content->list, w - 40, 14));
    // A removed key is stored as an empty text, since a missing entry would mean the default key.
    EXPECT_EQ (KeyCommands::keyOverrides.at ("file.new"), "");
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (lastAnnouncement(), "New Project: key removed.");

    content->listBoxItemClicked (newRow, clickAt (*content->list, w - 150, 14));
    EXPECT_EQ (content->captureRow, newRow);
    EXPECT_EQ (sink.entries.back().priority, 90);
    // Escape is used up by the capture and cannot be assigned. The key removed above stays
    // removed, which the announcement has to say.
    EXPECT_TRUE (content->captureKey (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (content->captureRow, -1);
    EXPECT_EQ (lastAnnouncement(), "Cancelled. New Project keeps no key.");

    // Starting a capture announces itself once. One more entry than this means that Tab ended the
    // capture without a word.
    const auto announced = sink.entries.size();
    content->startCapture (rowOf ("edit.find"));
    // False reports the key as not used.
    EXPECT_FALSE (content->captureKey (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_EQ (content->captureRow, -1);
    EXPECT_EQ (sink.entries.size(), announced + 1) << "only the capture's own announcement";

    // A pad key is one key without modifiers.
    content->startCapture (rowOf ("pad.1"));
    // True means only that the press was handled: a pad refuses a key with a modifier, and its own
    // key stays empty.
    EXPECT_TRUE (content->captureKey (juce::KeyPress ('q', juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (pads[0], "");
    EXPECT_TRUE (lastAnnouncement().startsWith ("A pad key is a single key")) << lastAnnouncement();
    content->startCapture (rowOf ("pad.1"));
    EXPECT_TRUE (content->captureKey (juce::KeyPress ('q')));
    EXPECT_TRUE (keyTextMatches (pads[0], juce::KeyPress ('q'))) << pads[0];

    // Control with B arrives as control character 2 and is stored as the letter.
    content->startCapture (rowOf ("mixer.zoomIn"));
    // 2 + 64 = 66 is 'B', so the stored text names the letter and not the control character.
    EXPECT_TRUE (content->captureKey (juce::KeyPress (2, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (findAlert ("Shortcut already used"), nullptr);
    EXPECT_EQ (KeyCommands::keyOverrides.at ("mixer.zoomIn"), "ctrl + B");

    // Another command's key asks first: Cancel keeps both, Replace leaves the other without key.
    for (const char* button : { "Cancel", "Replace" })
    {
        // The second pass depends on the first. Had Cancel moved the key already, file.open would
        // have none, no question would come up and the ASSERT below would fail.
        content->startCapture (rowOf ("edit.find"));
        EXPECT_TRUE (content->captureKey (juce::KeyPress ('o', juce::ModifierKeys::commandModifier, 0)));
        // The capture is over before the question is answered, so keys pressed meanwhile are not
        // captured.
        EXPECT_EQ (content->captureRow, -1);
        ASSERT_TRUE (answer ("Shortcut already used", button)) << button;
    }
    EXPECT_EQ (KeyCommands::keyOverrides.at ("file.open"), "");
    EXPECT_FALSE (Content::hasDefaultKey ("file.open"));
    EXPECT_TRUE (keyTextMatches (KeyCommands::keyOverrides.at ("edit.find"), juce::KeyPress::createFromDescription ("command + O")));
    EXPECT_EQ (sink.entries.back().priority, 90);
    EXPECT_TRUE (lastAnnouncement().endsWith ("The other command has no key.")) << lastAnnouncement();

    // A learned key counts as taken too.
    useLearnedKeys();
    content->startCapture (rowOf ("edit.cut"));
    EXPECT_TRUE (content->captureKey (juce::KeyPress (juce::KeyPress::F9Key)));
    ASSERT_TRUE (answer ("Shortcut already used", "Replace"));
    // Only the key is emptied; the learned entry itself stays in the host's list.
    EXPECT_EQ (learned[0].key, "");

    // Reset All brings the defaults back and leaves pad and learned keys alone.
    learned[0].key = "F10";
    // The click is only posted here. The message loop inside answer delivers it, and the question
    // opens then.
    content->resetAllButton.triggerClick();
    ASSERT_TRUE (answer ("Reset all keys", "Reset"));
    // An empty map means that every command is back to its default, including the ones left
    // without a key above.
    EXPECT_TRUE (KeyCommands::keyOverrides.empty());
    EXPECT_EQ (LearnActions::keyTextFor ("file.new"), "command + N");
    EXPECT_TRUE (keyTextMatches (pads[0], juce::KeyPress ('q')));
    EXPECT_EQ (learned[0].key, "F10");
    EXPECT_EQ (lastAnnouncement(), "All keys are back to their defaults.");
}

TEST_F (KeyCommandsContent, aKeyNoSetterTakesIsNotAnnouncedAsSet)
{
    // The host now refuses pad keys, so the capture runs to its end but the key is stored nowhere.
    host.takesPadKeys = false;
    content->startCapture (rowOf ("pad.2"));
    EXPECT_TRUE (content->captureKey (juce::KeyPress ('w')));
    EXPECT_EQ (pads[1], "");
    EXPECT_FALSE (lastAnnouncement().contains (" is now ")) << lastAnnouncement();
    EXPECT_EQ (changes, 1) << "the finishing step still runs";
}

//==================================================================================================
TEST_F (MainFixture, theKeyCommandsWindowOpensOnceSavesAndCloses)
{
    main = std::make_unique<MainComponent>();
    main->keysControl.showKeyCommands();
    ASSERT_NE (main->panels[PanelNames::keyCommandsWindow], nullptr);
    auto* window = dynamic_cast<KeyCommandsUi::Window*> (main->panels[PanelNames::keyCommandsWindow].get());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Key Commands");
    // The text marks this very window. A rebuilt one would start with an empty search field, even
    // if it came to lie at the same address.
    window->content->search.setText ("zoom", true);
    main->keysControl.showKeyCommands();
    EXPECT_EQ (main->panels[PanelNames::keyCommandsWindow].get(), window) << "raised, not rebuilt";
    EXPECT_EQ (window->content->search.getText(), "zoom");

    // The search field reports its change asynchronously, so the list is filtered and its
    // selection settled only after the messages ran.
    runMessages (50);
    const int selected = window->content->list->getSelectedRow();
    ASSERT_GE (selected, 0);
    EXPECT_FALSE (window->content->rows[(size_t) selected].isHeading());

    // A copy of the id, which stays valid whatever the removal does to the rows.
    const auto removed = window->content->rows[(size_t) selected].id;
    window->content->removeKey (selected);
    EXPECT_TRUE (main->appProperties->getValue ("keyCommands").contains (removed));

    // The click is delivered by the message loop below and closes the window. The window pointer
    // must not be used after that.
    window->content->closeButton.triggerClick();
    runMessages (50);
    EXPECT_EQ (main->panels[PanelNames::keyCommandsWindow], nullptr);

    // The next start reads the removed key back.
    main.reset();
    // The map is global and outlives the window. Without clearing it, the check below would pass
    // even if nothing had been read from the settings.
    KeyCommands::keyOverrides.clear();
    main = std::make_unique<MainComponent>();
    // An ASSERT, because at() throws when the entry is missing.
    ASSERT_EQ (KeyCommands::keyOverrides.count (removed), 1u) << removed;
    EXPECT_EQ (KeyCommands::keyOverrides.at (removed), "");
    KeyCommands::keyOverrides.clear();
}
