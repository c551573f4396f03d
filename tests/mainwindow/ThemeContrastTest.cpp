// Every built-in theme chosen in the running window, as the View menu chooses it, leaves the
// texts of the menu bar, the strips, the toolbar, a menu, a dialog and the Key Commands list
// readable: the painted text stands at least 4.5:1 from its painted background (3:1 for bold
// captions). The same holds, in a light and a dark theme, for the fixed texts of the Audio
// Hardware pages, the effect displays' readouts on their dark plots, the rooms' cards, the sync
// badge, the Meter Strip's loudness figures and the Harmonizer's captions on its dark boxes.

#include "FxChainEditor.h"
#include "MainFixture.h"
#include "hardware/HardwareWindowRecords.h"
#include "media/ui/RecorderContent.h"
#include "tests/support/StripControls.h"

#include "control/LearnActions.h"
#include "effects/registry/EffectRegistry.h"
#include "hardware/ui/DevicesPanel.h"
#include "hardware/ui/MidiPanel.h"
#include "mainwindow/KeyCommandsWindow.h"
#include "media/ui/TransportLcd.h"
#include "online/ui/rooms/OrvixLinkCards.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/controls/KeySourceBox.h"
#include "ui/editors/BusCompEditor.h"
#include "ui/editors/EffectVisualModel.h"
#include "ui/editors/EffectVisuals.h"
#include "ui/editors/HarmonizerEditor.h"
#include "ui/look/Themes.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/meters/MeterPaint.h"
#include "ui/meters/StatusBadges.h"
#include "ui/strip/StripInternals.h"

#include <functional>
#include <map>

namespace
{
double luminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v)
    {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

double ratio (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

/** Pictures are painted three times enlarged, so that a thin glyph stem has pixels of the full
    text colour rather than only anti-aliased edges. */
constexpr float zoom = 3.0f;

/** The most frequent colour of an area (in unzoomed coordinates) is its background; the text is
    the pixel that stands furthest from it. */
double textContrast (const juce::Image& image, juce::Rectangle<int> area)
{
    area = (area.toFloat() * zoom).toNearestInt().getIntersection (image.getBounds());
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];
    if (counts.empty())
        return 0.0;
    const auto background = juce::Colour (std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b)
                                                            { return a.second < b.second; })
                                              ->first);
    double best = 1.0;
    for (const auto& [argb, n] : counts)
        best = std::max (best, ratio (juce::Colour (argb), background));
    return best;
}

/** A component as painted on its own, opaque, its inside probed clear of its outline. */
double componentContrast (juce::Component& c, int inset = 3)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, zoom);
    return textContrast (image, c.getLocalBounds().reduced (inset));
}

constexpr double body = 4.5, caption = 3.0;

/** The first label under a component whose text starts so. */
juce::Label* findLabel (juce::Component& root, const juce::String& start)
{
    for (auto* child : root.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().startsWith (start))
            return label;
        if (auto* found = findLabel (*child, start))
            return found;
    }
    return nullptr;
}

struct Probe
{
    const char* what;
    double contrast;
    double needed;
};
} // namespace

struct ThemeContrast : MainFixture
{
    // The look is program-wide: the themes switched through leave the next test the one it had.
    LookSnapshot savedLook = LookSnapshot::capture();

    void TearDown() override
    {
        MainFixture::TearDown();
        savedLook.restore();
        lastChosenThemeName() = {};
    }
};

TEST_F (ThemeContrast, everyBuiltInThemeChosenWhileRunningLeavesEveryProbedTextReadable)
{
    main = std::make_unique<MainComponent>();
    auto* audio = main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Audio));
    auto* group = main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Group));
    ChannelStrip* master = nullptr;
    for (auto* s : main->mixer.strips)
        if (s->channel().identity().type == ChannelStrip::Master)
            master = s;
    ASSERT_NE (audio, nullptr);
    ASSERT_NE (group, nullptr);
    ASSERT_NE (master, nullptr);

    // The window as the program makes it: the content under a menu bar of its model.
    juce::DocumentWindow window ("Zantu Mix", juce::Colour (bodyBg), 0);
    window.setContentNonOwned (main.get(), false);
    window.setMenuBar (main->commandsControl.getMenuBarModel(), MainComponent::menuBarHeight);
    window.setBounds (0, 0, 1400, 824);
    window.addToDesktop (0);
    window.setVisible (true);
    runMessages (50);
    auto* bar = window.getMenuBarComponent();
    ASSERT_NE (bar, nullptr);

    KeyCommandsUi::Content keys;
    int keyRow = -1;
    for (size_t i = 0; i < keys.rows.size() && keyRow < 0; ++i)
        if (! keys.rows[i].isHeading() && LearnActions::keyTextFor (keys.rows[i].id).isNotEmpty())
            keyRow = (int) i;
    ASSERT_GE (keyRow, 0);

    // The FX Chain window's content: its latency readout lies on the window's own body.
    auto chain = fxchainui::makeChainWithGate();
    auto chainEditor = fxchainui::makeChainEditor (*chain);
    ASSERT_NE (chainEditor, nullptr);
    chainEditor->setSize (1240, 640);
    auto* latency = findLabel (*chainEditor, "Latency");
    ASSERT_NE (latency, nullptr);

    const auto themes = buildThemeList();
    ASSERT_GE (themes.size(), 8u);
    for (int t = 0; t < 8; ++t)
    {
        const auto refreshes = main->themesControl.themeRefreshCount;
        main->themesControl.chooseTheme (t + 1);
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return main->themesControl.themeRefreshCount > refreshes; },
                                         10000))
            << "theme " << t + 1 << " was not applied";
        runMessages (20);
        auto& lf = main->getLookAndFeel();

        std::vector<Probe> probes;
        {
            const auto image = bar->createComponentSnapshot (bar->getLocalBounds(), true, zoom);
            probes.push_back ({ "menu bar titles", textContrast (image, { 0, 3, 220, bar->getHeight() - 6 }), body });
        }
        probes.push_back ({ "INV", componentContrast (StripControls::phaseButton (*audio), 2), body });
        probes.push_back ({ "STEREO", componentContrast (StripControls::monoButton (*master)), caption });
        probes.push_back ({ "Ducking", componentContrast (main->widgets.duckingButton), body });
        probes.push_back ({ "theme box", componentContrast (main->widgets.themeButton), body });
        {
            const auto image = group->createComponentSnapshot (group->getLocalBounds(), true, zoom);
            const auto in = StripInternals::of (*group).bands.inputArea;
            const juce::Rectangle<int> badge (in.getX() + 8, in.getY() + 16 + (std::max (14, in.getHeight() - 4) - 34) / 2, in.getWidth() - 16, 20);
            probes.push_back ({ "GROUP BUS", textContrast (image, badge.reduced (4, 3)), caption });
            const auto p = StripInternals::of (*group).bands.presetArea;
            probes.push_back ({ "section caption", textContrast (image, { p.getCentreX() - 10, p.getY() + 2, 20, 10 }), caption });
        }
        {
            juce::Image image (juce::Image::ARGB, (int) (240 * zoom), (int) (48 * zoom), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (zoom));
            lf.drawPopupMenuBackground (g, 240, 48);
            lf.drawPopupMenuItem (g, { 0, 0, 240, 24 }, false, true, false, false, false, "Save Project", "Ctrl+S", nullptr, nullptr);
            lf.drawPopupMenuItem (g, { 0, 24, 240, 24 }, false, true, true, false, false, "Open Project", "Ctrl+O", nullptr, nullptr);
            probes.push_back ({ "menu item", textContrast (image, { 8, 3, 220, 18 }), body });
            probes.push_back ({ "menu item, highlighted", textContrast (image, { 8, 27, 220, 18 }), body });
        }
        {
            juce::AlertWindow alert ("Open Failed", "The project could not be read.", juce::MessageBoxIconType::NoIcon);
            alert.addButton ("OK", 1);
            alert.setSize (360, 140);
            const auto image = alert.createComponentSnapshot (alert.getLocalBounds(), true, zoom);
            probes.push_back ({ "dialog message", textContrast (image, { 10, 10, 340, 70 }), body });
            for (auto* child : alert.getChildren())
                if (auto* ok = dynamic_cast<juce::TextButton*> (child))
                    probes.push_back ({ "dialog button", componentContrast (*ok), body });
        }
        {
            keys.setSize (680, 400);
            juce::Image image (juce::Image::ARGB, (int) (680 * zoom), (int) (28 * zoom), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (zoom));
            g.fillAll (juce::Colour (stripAreaBg));
            keys.paintListBoxItem (keyRow, g, 680, 28, false);
            probes.push_back ({ "key binding", textContrast (image, { 680 - 225, 6, 160, 16 }), body });
        }

        {
            chainEditor->sendLookAndFeelChange();
            const auto image = chainEditor->createComponentSnapshot (chainEditor->getLocalBounds(), true, zoom);
            probes.push_back ({ "FX Chain latency", textContrast (image, chainEditor->getLocalArea (latency, latency->getLocalBounds())), body });
            // The body is the theme's window colour, not the default dark one on a light theme.
            EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (bodyBg)) << themes[(size_t) t].name << ": FX Chain body";
        }

        for (const auto& p : probes)
            EXPECT_GE (p.contrast, p.needed) << themes[(size_t) t].name << ": " << p.what;
    }
    window.clearContentComponent();
}

namespace
{
struct NewerWindowsContrast : ::testing::Test
{
    LookSnapshot savedLook = LookSnapshot::capture();

    void TearDown() override { savedLook.restore(); }
};

/** The text of a child, probed inside its bounds in the parent's picture. */
double childContrast (const juce::Image& image, juce::Component& parent, juce::Component& child, juce::Rectangle<int> inChild)
{
    return textContrast (image, parent.getLocalArea (&child, inChild));
}

/** The effect's display at 300 x 150, painted once with its readouts at rest. */
struct Display
{
    std::unique_ptr<InsertEffect> effect;
    std::unique_ptr<juce::Component> visual;

    explicit Display (int code)
    {
        createInsertEffect (effect, code);
        if (effect == nullptr)
            return;
        effect->prepare (48000.0, 512);
        effect->allocateMeteringBuffers();
        visual = createEffectVisual (*effect);
        if (visual != nullptr)
            visual->setSize (300, 150);
        if (auto* timer = dynamic_cast<juce::Timer*> (visual.get()))
            timer->stopTimer();
    }
};
} // namespace

TEST_F (NewerWindowsContrast, fixedTextsOfTheHardwarePagesTheEffectDisplaysAndTheRoomCardsReadInLightAndDarkThemes)
{
    const auto themes = buildThemeList();
    for (const juce::String name : { "Light", "Plovi" })
    {
        const auto theme = std::find_if (themes.begin(), themes.end(), [&] (const Theme& t)
                                         { return t.name == name; });
        ASSERT_NE (theme, themes.end()) << name;
        applyThemeLook (theme->values);
        ZantuMixLookAndFeel look;
        std::vector<Probe> probes;

        // The Audio Hardware page: its heading, help text and summary lie on the theme's glass,
        // the move keys on their own fixed grey.
        {
            HardwareDialogInfo info;
            info.devices = { { "Studio Desk", 16, 16, false }, { "Monitor Box", 2, 8, false } };
            info.setup = { { { "Studio Desk", 16, 16 }, { "Monitor Box", 2, 8 } }, "Studio Desk" };
            HardwareUi::Panel panel (info, {});
            panel.setLookAndFeel (&look);
            panel.resized();
            const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, zoom);
            const int h = panel.getHeight();
            probes.push_back ({ "Audio Hardware heading", textContrast (image, { 24, 14, 170, 26 }), caption });
            probes.push_back ({ "hardware help text", textContrast (image, { 24, 42, 300, 15 }), body });
            probes.push_back ({ "device summary", textContrast (image, { 24, h - 84, 200, 18 }), body });
            for (auto* child : panel.getChildren())
                if (auto* key = dynamic_cast<juce::TextButton*> (child); key != nullptr && key->getButtonText() == "Move up")
                    probes.push_back ({ "Move up", componentContrast (*key, 6), body });
            panel.setLookAndFeel (nullptr);
        }
        {
            HardwareUi::MidiPortSource source;
            source.inputs = []
            { return juce::Array<juce::MidiDeviceInfo> { juce::MidiDeviceInfo ("Launch Keys 49", "seq:20:0") }; };
            source.outputs = []
            { return juce::Array<juce::MidiDeviceInfo> {}; };
            HardwareUi::MidiPanel midi (source);
            midi.setSize (740, 300);
            const auto image = midi.createComponentSnapshot (midi.getLocalBounds(), true, zoom);
            const auto in = midi.getInputsArea();
            probes.push_back ({ "MIDI INPUTS", textContrast (image, { in.getCentreX() - 40, in.getY() + 8, 80, 18 }), body });
            probes.push_back ({ "MIDI input name", textContrast (image, { in.getX() + 30, in.getY() + 34, 110, 22 }), body });
        }

        // Readouts on the displays' plots, which stay dark in every theme.
        {
            Display loudness (52), pitch (56), delay (60);
            ASSERT_NE (loudness.visual, nullptr);
            ASSERT_NE (pitch.visual, nullptr);
            ASSERT_NE (delay.visual, nullptr);
            // Clear of the plot's edge, where the theme's panel shows.
            const auto inner = VisualModel::innerAreaOf (300, 150).toFloat();
            const auto picture = [] (Display& d)
            { return d.visual->createComponentSnapshot (d.visual->getLocalBounds(), true, zoom); };
            probes.push_back ({ "loudness value", textContrast (picture (loudness), VisualModel::loudnessLayout (inner).big.reduced (3.0f).toNearestInt()), caption });
            probes.push_back ({ "pitch deviation", textContrast (picture (pitch), VisualModel::pitchLayout (inner).deviation.reduced (3.0f).toNearestInt()), body });
            const auto rowHeight = (inner.getHeight() - 8.0f) / 2.0f;
            const juce::Rectangle<float> delayText (inner.getX() + 24.0f, inner.getY() + 6.0f + 0.45f * rowHeight, 160.0f, 0.55f * rowHeight - 2.0f);
            probes.push_back ({ "sample delay readout", textContrast (picture (delay), delayText.toNearestInt()), body });
        }

        // Texts on the editors' sections, which follow the theme: the Bus Comp's name and a
        // harmony voice's interval.
        {
            std::unique_ptr<InsertEffect> busComp, harmonizer;
            createInsertEffect (busComp, 44);
            createInsertEffect (harmonizer, 17);
            ASSERT_NE (busComp, nullptr);
            ASSERT_NE (harmonizer, nullptr);
            harmonizer->prepare (48000.0, 512);
            auto busEditor = createBusCompEditor (*busComp);
            auto harmonyEditor = createHarmonizerEditor (*harmonizer);
            ASSERT_NE (busEditor, nullptr);
            ASSERT_NE (harmonyEditor, nullptr);
            for (auto* editor : { busEditor.get(), harmonyEditor.get() })
                if (auto* timer = dynamic_cast<juce::Timer*> (editor))
                    timer->stopTimer();
            const auto busImage = busEditor->createComponentSnapshot (busEditor->getLocalBounds(), true, zoom);
            probes.push_back ({ "Bus Comp name", textContrast (busImage, { 165, 230, 110, 16 }), caption });
            const auto harmonyImage = harmonyEditor->createComponentSnapshot (harmonyEditor->getLocalBounds(), true, zoom);
            probes.push_back ({ "harmony interval", textContrast (harmonyImage, { 638, 80, 30, 16 }), body });
            // The dim captions on the Harmonizer's dark note and chord boxes, which stay dark.
            probes.push_back ({ "harmonizer no pitch", textContrast (harmonyImage, { 50, 65, 58, 10 }), body });
            probes.push_back ({ "harmonizer pitch classes", textContrast (harmonyImage, { 255, 130, 120, 9 }), body });
        }

        // The sync badge's EXT in the solo yellow on the bar colour, and the Meter Strip's loudness
        // figures and captions on a plain frame, which stays dark.
        {
            SyncIndicator sync;
            sync.state = 1;
            sync.setSize (64, 22);
            probes.push_back ({ "sync badge EXT", textContrast (sync.createComponentSnapshot (sync.getLocalBounds(), true, zoom), { 8, 4, 28, 14 }), caption });

            juce::Image loudness (juce::Image::ARGB, (int) (400 * zoom), (int) (34 * zoom), true);
            {
                juce::Graphics g (loudness);
                g.addTransform (juce::AffineTransform::scale (zoom));
                g.fillAll (juce::Colour (bodyBg));
                MeterPaint::drawFrame (g, true, { 0, 0, 400, 34 });
                MeterPaint::drawLoudness (g, true, { 2, 2, 396, 30 }, -99.5f, -23.0f, -3.2f, -0.2f, -1.0f, 0.0f, MeterPaint::frameFill (true));
            }
            probes.push_back ({ "loudness figure on a plain frame", textContrast (loudness, { 170, 6, 60, 14 }), caption });
            probes.push_back ({ "loudness caption on a plain frame", textContrast (loudness, { 175, 22, 50, 8 }), body });
        }

        // The Media window's display while a take records (probed above its progress line).
        {
            RecorderUi::TransportLcd lcd;
            auto state = RecorderUi::recordingLcdState (12.0, 0.0);
            state.recText = "RETRO: Master   WAV 24-bit";
            lcd.show (state);
            lcd.setSize (600, 50);
            const auto image = lcd.createComponentSnapshot (lcd.getLocalBounds(), true, zoom);
            probes.push_back ({ "Recording", textContrast (image, { 10, 29, 100, 11 }), body });
            probes.push_back ({ "REC: source", textContrast (image, { 420, 29, 170, 11 }), body });
        }

        // A room's member card: warnings in the solo colour, a muted member's status, and the
        // chosen quality keys a member who is not the owner sees but may not change.
        {
            OrvixLinkUi::Card card ({}, {});
            card.setLookAndFeel (&look);
            auto* person = card.own (new OrvixLinkUi::Person ("Citra Dewi", "Muted by a moderator", juce::Colour (0xff3a7fe0)));
            person->statusColour = juce::Colour (soloYellow);
            card.addRow ({ { person, 0 } }, 40);
            auto* warning = card.addWords (new OrvixLinkUi::Words ("Breaking up", juce::Colour (soloYellow)), 6);
            auto* lossless = card.addButton ("Lossless", {}, {}, true, false);
            auto* each = card.addButton ("Each person", {}, {}, true, false);
            card.addRow ({ { lossless, 0 }, { each, 0 } }, 30);
            card.setSize (320, 160);
            const auto image = card.createComponentSnapshot (card.getLocalBounds(), true, zoom);
            probes.push_back ({ "muted member status", childContrast (image, card, *person, { 34, 20, 150, 20 }), body });
            probes.push_back ({ "Breaking up", childContrast (image, card, *warning, warning->getLocalBounds().withWidth (90)), body });
            probes.push_back ({ "chosen Lossless, not the owner", childContrast (image, card, *lossless, lossless->getLocalBounds().reduced (8, 6)), body });
            probes.push_back ({ "chosen Each person, not the owner", childContrast (image, card, *each, each->getLocalBounds().reduced (8, 6)), body });
            card.setLookAndFeel (nullptr);
        }

        for (const auto& p : probes)
            EXPECT_GE (p.contrast, p.needed) << name << ": " << p.what;
    }
}

TEST_F (NewerWindowsContrast, theMediaDisplayAndTheKeysTintedByAnEffectsAccentReadInEveryBuiltInTheme)
{
    // The display's glint over its upper half was left out of its texts' colours (Arctic's time
    // at 2.6:1, Studio Dark's REC mark at 2.5:1); the key source's "+2" was made readable on its
    // tint as if the tint were opaque (1.3-2.2:1), and a chosen text pill of a light accent held
    // white text at 3.8-4.1:1 (Titanium, Studio Teal).
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
    {
        themeDefaults.restore();
        applyThemeLook (theme.values);
        ZantuMixLookAndFeel look;
        std::vector<Probe> probes;
        {
            RecorderUi::TransportLcd lcd;
            lcd.show (RecorderUi::songLcdState (80.0, 225.0, "Night Song"));
            lcd.setSize (600, 50);
            const auto image = lcd.createComponentSnapshot (lcd.getLocalBounds(), true, zoom);
            probes.push_back ({ "display time", textContrast (image, { 10, 5, 60, 24 }), caption });
            probes.push_back ({ "display time left", textContrast (image, { 84, 5, 150, 24 }), body });
        }
        {
            RecorderUi::TransportLcd lcd;
            lcd.show (RecorderUi::recordingLcdState (12.0, 0.0));
            lcd.setSize (600, 50);
            const auto image = lcd.createComponentSnapshot (lcd.getLocalBounds(), true, zoom);
            probes.push_back ({ "display REC mark", textContrast (image, { 520, 5, 60, 24 }), body });
        }

        std::unique_ptr<InsertEffect> compressor, scale;
        createInsertEffect (compressor, 4);
        ASSERT_NE (compressor, nullptr);
        compressor->extraKeySources[0].store (101);
        compressor->extraKeySources[1].store (105);
        KeySourceBox keySource (*compressor, compressor->keyParamIndex());
        keySource.setLookAndFeel (&look);
        keySource.setSize (200, 24);
        ASSERT_EQ (keySource.getExtraButton().getButtonText(), "+2");
        probes.push_back ({ "key source count", componentContrast (keySource.getExtraButton(), 6), body });
        keySource.setLookAndFeel (nullptr);

        createInsertEffect (scale, 56);
        ASSERT_NE (scale, nullptr);
        GenericEffectEditor editor (*scale);
        editor.setLookAndFeel (&look);
        int chosenPills = 0;
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* pill = dynamic_cast<juce::TextButton*> (child); pill != nullptr && pill->getToggleState() && pill->getRadioGroupId() != 0
                                                                          && pill->getWidth() > 12 && pill->getHeight() > 12)
                {
                    ++chosenPills;
                    probes.push_back ({ "chosen pill", componentContrast (*pill, 4), body });
                }
                visit (*child);
            }
        };
        visit (editor);
        EXPECT_GT (chosenPills, 0) << theme.name;
        editor.setLookAndFeel (nullptr);

        for (const auto& p : probes)
            EXPECT_GE (p.contrast, p.needed) << theme.name << ": " << p.what;
    }
}
