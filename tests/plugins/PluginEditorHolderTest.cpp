/*
 * Checks how the component from makeHostedPluginEditor sizes itself around a plug-in's editor and
 * which editor it shows. The tests wrap a scripted fake instance in a HostedPluginEffect, open a
 * holder on it and compare bounds as the holder or the editor is resized. The effect is declared
 * before its holders, so that the holders are destroyed first.
 */
#include "plugins/PluginEditorHolder.h"
#include "plugins/HostedPluginEffect.h"
#include "tests/plugins/FakePluginFormat.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<HostedPluginEffect> make (const juce::String& id)
{
    return std::make_unique<HostedPluginEffect> (std::make_unique<fakeplugins::FakeInstance> (fakeplugins::Script::parse (id)),
                                                 0x40000007, false);
}

// Null unless the holder has exactly one child; a holder that kept a second editor beside the
// first would give null too.
juce::Component* editorOf (juce::Component& holder)
{
    return holder.getNumChildComponents() == 1 ? holder.getChildComponent (0) : nullptr;
}
} // namespace

TEST (PluginEditorHolder, smallFixedEditorSitsCentredInTheMinimumSize)
{
    auto effect = make ("fake:E;editor=80x40");
    auto holder = makeHostedPluginEditor (*effect);
    EXPECT_EQ (holder->getWidth(), 120);
    EXPECT_EQ (holder->getHeight(), 60);
    auto* editor = editorOf (*holder);
    ASSERT_NE (editor, nullptr);
    // The holder is at least 120x60, so an 80x40 editor starts at ((120-80)/2, (60-40)/2) = (20,
    // 10).
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (20, 10, 80, 40));
    EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor), nullptr);
}

TEST (PluginEditorHolder, fixedEditorThatGrowsResizesTheHolderAndIsCroppedEvenly)
{
    auto effect = make ("fake:E;editor=300x200");
    auto holder = makeHostedPluginEditor (*effect);
    auto* editor = editorOf (*holder);
    ASSERT_NE (editor, nullptr);
    editor->setSize (700, 500);
    EXPECT_EQ (holder->getWidth(), 700);
    EXPECT_EQ (holder->getHeight(), 500);
    holder->setSize (600, 400);
    // A fixed editor keeps its 700x500, and the 100 pixels missing on each axis are split in
    // halves: (600-700)/2 = -50 and (400-500)/2 = -50.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (-50, -50, 700, 500));
}

TEST (PluginEditorHolder, resizableEditorFollowsTheHolderWithoutLooping)
{
    auto effect = make ("fake:E;editor=r200x100");
    auto holder = makeHostedPluginEditor (*effect);
    auto* editor = editorOf (*holder);
    ASSERT_NE (editor, nullptr);
    holder->setSize (500, 300);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 500, 300));
    // Now the editor asks and the holder follows; the two must settle on one size instead of
    // resizing each other again.
    editor->setSize (640, 480);
    EXPECT_EQ (holder->getWidth(), 640);
    EXPECT_EQ (holder->getHeight(), 480);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 640, 480));
}

TEST (PluginEditorHolder, aSecondOpeningOrNoEditorShowsTheGenericEditor)
{
    auto effect = make ("fake:E;editor=200x100");
    auto first = makeHostedPluginEditor (*effect);
    auto second = makeHostedPluginEditor (*effect);
    // The first holder has the plug-in's own editor, and while that is open a second holder falls
    // back to the generic one.
    EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (editorOf (*first)), nullptr);
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (editorOf (*second)), nullptr);
    second.reset();
    first.reset();
    EXPECT_EQ (effect->instance->getActiveEditor(), nullptr) << "closing the holder ends the plug-in's editor";

    auto plain = make ("fake:P");
    auto holder = makeHostedPluginEditor (*plain);
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (editorOf (*holder)), nullptr);
    EXPECT_GE (holder->getWidth(), 120);
}
