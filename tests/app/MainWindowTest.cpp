#include "app/MainWindow.h"
#include "app/DeviceStatus.h"

#include <gtest/gtest.h>

TEST (DeviceStatus, describesADeviceOrSaysThereIsNone)
{
    EXPECT_EQ (describeAudioDevice ("JACK", "system", 48000.0, 256), "JACK: system (48000 Hz, 256 samples)");
    EXPECT_EQ (describeAudioDevice ({}, {}, 0.0, 0), noAudioDeviceText);
    EXPECT_EQ (describeAudioDevice ("ALSA", "hw:0", 0.0, 512), noAudioDeviceText);
}

TEST (MainWindow, isTitledAndLimitedAndReportsTheDevice)
{
    MainWindow window;
    EXPECT_EQ (window.getName(), "Zantu Mix");
    auto* constrainer = window.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 600);
    EXPECT_EQ (constrainer->getMinimumHeight(), 400);
    EXPECT_EQ (constrainer->getMaximumWidth(), 8000);
    EXPECT_EQ (constrainer->getMaximumHeight(), 4000);

    auto* content = dynamic_cast<StartupContent*> (window.getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_TRUE (content->statusText().isNotEmpty());
}
