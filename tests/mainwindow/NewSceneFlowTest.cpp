// The scene commands on the real main window: the New button and the scene
// menu's "New Scene" open the wizard in its dialog, its Create makes the
// scene (port names set with one change call, the Master on the chosen pair),
// Cancel changes nothing; the "file." and "scene." commands reach the scene
// list.

#include "MainFixture.h"

#include "document/ui/NewSceneWizard.h"
#include "mixer/IoNames.h"
#include "mixer/RouteNames.h"
#include "tests/support/MessagePump.h"

namespace
{
/** The new-scene wizard in an open dialog, or null. */
NewSceneWizard* openWizard()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
            if (auto* wizard = dynamic_cast<NewSceneWizard*> (dialog->getContentComponent()))
                return wizard;
    return nullptr;
}

juce::StringArray stripNames (MainComponent& main)
{
    juce::StringArray names;
    for (auto* s : main.mixer.strips)
        names.add (s->channel().identity().name);
    return names;
}
} // namespace

using NewSceneFlow = MainFixture;

TEST_F (NewSceneFlow, theNewButtonsWizardMakesTheSceneAndCancelLeavesAllAsItWas)
{
    main = std::make_unique<MainComponent>();
    main->setBounds (0, 0, 1400, 800);
    ASSERT_EQ (deviceInputCount, 8) << "the device's ports are read at start-up";
    ASSERT_EQ (main->sceneDocument->scenes.size(), 1u);
    const auto before = stripNames (*main);

    // Cancel: no scene, the mixer as it was.
    main->widgets.newSceneButton.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([]
                                     { return openWizard() != nullptr; }));
    juce::Component::SafePointer<NewSceneWizard> wizard (openWizard());
    ASSERT_NE (wizard, nullptr);
    EXPECT_EQ (wizard->info.defaultName, "Scene 2");
    EXPECT_EQ (wizard->info.currentDevice, "Offline Device");
    EXPECT_EQ (wizard->info.monoInLabels.size(), 8);
    wizard->cancelButton.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return wizard == nullptr; }));
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (main->sceneDocument->scenes.size(), 1u);
    EXPECT_EQ (stripNames (*main), before);

    // "New Scene" from the File menu's scene submenu; a fresh scene with a port named and the
    // Master on a pair the 8-output device lacks.
    struct NameChanges : IoNames::Listener
    {
        NameChanges() { IoNames::addListener (this); }
        ~NameChanges() override { IoNames::removeListener (this); }
        void ioNamesChanged() override { ++count; }
        int count = 0;
    };
    auto nameChanges = std::make_unique<NameChanges>();
    main->sceneDocument->handleSceneMenu (1);
    ASSERT_TRUE (testkit::pumpUntil ([]
                                     { return openWizard() != nullptr; }));
    wizard = openWizard();
    ASSERT_NE (wizard, nullptr);
    wizard->nameEditor.setText ("Show");
    wizard->ioRows.monoInRows[0]->setText (" Vocal ");
    wizard->ioRows.stereoOutRows[0]->setText ("Main");
    wizard->rateBox.setSelectedId (2); // a rate asks for the port check
    wizard->masterBox.setSelectedId (13);
    wizard->createButton.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return main->sceneDocument->scenes.size() == 2; }));
    const int namesChanged = nameChanges->count;
    nameChanges.reset();

    EXPECT_EQ (main->sceneDocument->scenes[1].name, "Show");
    EXPECT_EQ (main->sceneDocument->activeScene, 1);
    ASSERT_EQ (main->mixer.strips.size(), 1) << "a fresh scene is one Master channel";
    EXPECT_EQ (main->mixer.strips[0]->channel().identity().type, ChannelStrip::Master);
    EXPECT_EQ (main->mixer.strips[0]->channel().identity().index, 1);
    EXPECT_EQ (IoNames::get (IoNames::InMono, 1), "Vocal");
    EXPECT_EQ (IoNames::get (IoNames::OutPair, 1), "Main");
    EXPECT_EQ (namesChanged, 1) << "every name set, the listeners told once";
    EXPECT_EQ (main->mixer.strips[0]->channel().engine().outputId.load(), 13) << "pair 7-8";
    EXPECT_EQ (main->widgets.sceneBox.getText(), "Show");

    // The port check 500 ms later finds pair 7-8 on the device and leaves it.
    ASSERT_TRUE (testkit::pumpPastTimers (600));
    EXPECT_EQ (main->mixer.strips[0]->channel().engine().outputId.load(), 13);
}

TEST_F (NewSceneFlow, fileAndSceneCommandsReachTheSceneList)
{
    main = std::make_unique<MainComponent>();
    main->sceneDocument->scenes.push_back ({ "Second", main->document->captureMixerState (true), false });
    main->sceneDocument->refreshSceneList();

    EXPECT_TRUE (main->commands.perform ("scene.next"));
    EXPECT_EQ (main->sceneDocument->activeScene, 1);
    EXPECT_TRUE (main->commands.perform ("scene.prev"));
    EXPECT_EQ (main->sceneDocument->activeScene, 0);

    main->mixer.strips[0]->setChannelName ("Lead");
    EXPECT_TRUE (main->commands.perform ("scene.store"));
    EXPECT_EQ (main->sceneDocument->scenes[0].state["strips"][0]["name"].toString(), "Lead");

    // With nothing unsaved, "file.new" starts over with the default strips and one scene.
    main->document->pushUndoIfChanged();
    main->document->unsavedChanges = false;
    EXPECT_TRUE (main->commands.perform ("file.new"));
    testkit::pumpUntil ([this]
                        { return main->sceneDocument->scenes.size() == 1; },
                        5000);
    ASSERT_EQ (main->sceneDocument->scenes.size(), 1u);
    EXPECT_EQ (main->sceneDocument->scenes[0].name, "Init Scene");
    EXPECT_EQ (main->mixer.strips[0]->channel().identity().name, "Audio 1");
}
