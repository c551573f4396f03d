/*
 * Draws and times one borderless window that serves as start-up splash or About box, depending on
 * the constructor's arguments. A 60 Hz timer calls tick(), which compares clock() with startMs and
 * creditsStartMs and decides on the reveal, the fade, the credits page and the closing; paint()
 * only reads that state. While showDonation is set the timer changes nothing, and closeDonation()
 * clears it and starts the count afresh. The timer and a click both close through dismiss(), which
 * hands out each callback once, reveal before close. The sound has its own device, player and
 * source, which stopSound() must take apart before the members are destroyed.
 */
#include "app/ZantuSplash.h"

#include "app/AppVersion.h"
#include "common/base/DataFolders.h"
#include "common/resources/BinaryData.h"
#include "platform/SharedOutput.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

namespace
{
constexpr int splashWidth = 640;
constexpr juce::uint32 revealMs = 3000;
constexpr double fadeMs = 350.0;
// One millisecond past the end of the fade: 3000 + 350 = 3350 is where the alpha reaches 0. A
// change to the reveal or fade time must be carried over here by hand.
constexpr juce::uint32 dismissMs = 3351;
constexpr juce::uint32 creditsAfterMs = 5000;
// The names rise for 352 / 26 = 13.54 s and then rest, so this leaves the last two names readable
// for about 2 s before the window closes.
constexpr juce::uint32 creditsRunMs = 15537;
// The splash's own frame, dark in every theme: its gradient from top to bottom.
constexpr juce::uint32 frameTop = 0xff34343a, frameBottom = 0xff1a1a1e;
// The names' band lies between the heading and the thanks line. A name's letters take
// y + 4 .. y + 18 of its 22-pixel row; it is drawn while they are all inside the band and
// fades over the last 4 px before either edge, so no name is ever cut.
constexpr int bandTop = 347, bandBottom = 391, rowHeight = 22;
constexpr int nameTop = 4, nameBottom = 18, edgeFadePx = 4;
constexpr int firstRowY = 391;
const juce::Rectangle<int> namesClip (20, bandTop - 2, splashWidth - 40, bandBottom - bandTop + 4);

const char* const makerAddress = "zantumix.example";
const char* const makerUrl = "https://zantumix.example";

bool markerExists (const juce::File& f)
{
    return f.existsAsFile();
}

void createMarker (const juce::File& f)
{
    if (! f.getParentDirectory().isDirectory())
        f.getParentDirectory().createDirectory();
    if (! f.existsAsFile())
        f.create();
}

// Texts of the splash that the translation table does not hold (the notice,
// the rights line and the author credit are this program's own): tr first, and
// the Indonesian given here when tr has none.
juce::String trOr (const char* english, const char* indonesian)
{
    // tr gives the English back when its table lacks the text; that equality, with language 1
    // active, selects the Indonesian. A table entry added later therefore wins over the text given
    // here.
    const auto text = tr (english);
    return uiLanguage.load() == 1 && text == english ? juce::String (juce::CharPointer_UTF8 (indonesian)) : text;
}

void drawCentred (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, int lines)
{
    g.drawFittedText (text, area, juce::Justification::centred, lines, 1.0f);
}
} // namespace

// creditsRows() counts to 16 and stops the scroll after 16 x 22 = 352 px, so adding or removing a
// name here means changing both numbers, and creditsRunMs with them.
const char* const contributorNames[16] = { "Ayu Contoh", "Bima Contoh", "Citra Contoh", "Dimas Contoh", "Eka Contoh", "Fajar Contoh",
                                           "Gita Contoh", "Hadi Contoh", "Indah Contoh", "Joko Contoh", "Kirana Contoh", "Lukas Contoh",
                                           "Maya Contoh", "Nanda Contoh", "Oka Contoh", "Putri Contoh" };

juce::File startupSoundOffFile()
{
    return makeDataFolders().libraryFolder.getChildFile (DataFileNames::startupSoundOff);
}

juce::File donationShownFile()
{
    return makeDataFolders().libraryFolder.getChildFile (DataFileNames::donationShown);
}

std::vector<CreditsRow> creditsRows (juce::uint32 elapsedMs)
{
    std::vector<CreditsRow> rows;
    // The cap of 352 px brings the list to rest with the last two names on show: row 15 at y 391 -
    // 352 + 330 = 369, its letters from 373 to 387, and row 14 at 347, both at full alpha.
    const double offset = std::min ((double) elapsedMs * 0.001 * 26.0, 352.0);
    for (int i = 0; i < 16; ++i)
    {
        const int y = (int) std::lround (firstRowY - offset) + rowHeight * i;
        // Distance from the letters to the nearer edge, 0 or negative when they touch or cross it.
        // At y 371 the letters end at 389, so room is min (28, 2) = 2 and the name is drawn at
        // half alpha.
        const int room = std::min (y + nameTop - bandTop, bandBottom - (y + nameBottom));
        if (room <= 0)
            continue;
        rows.push_back ({ i, y, alphaByte (std::min (1.0, room / (double) edgeFadePx)) });
    }
    return rows;
}

std::function<juce::uint32()>& ZantuSplash::clock()
{
    static std::function<juce::uint32()> c = []
    { return juce::Time::getMillisecondCounter(); };
    return c;
}

std::function<juce::String (juce::AudioDeviceManager&)>& ZantuSplash::openSoundOutput()
{
    static std::function<juce::String (juce::AudioDeviceManager&)> open = platform::openSharedOutput;
    return open;
}

bool& ZantuSplash::soundAllowed()
{
    static bool allowed = true;
    return allowed;
}

ZantuSplash::ZantuSplash (std::function<void()> onCloseToUse, bool about, std::function<void()> onRevealToUse, juce::Component* parent,
                          bool donation)
    : makerLink (makerAddress, juce::URL (makerUrl)),
      onClose (std::move (onCloseToUse)),
      onReveal (std::move (onRevealToUse)),
      aboutMode (about),
      showDonation (donation)
{
    logo = juce::ImageFileFormat::loadFrom (BinaryData::logo_png, (size_t) BinaryData::logo_pngSize);

    if (! aboutMode)
        startupHold = std::make_unique<DialogUtil::StartupScreen>();

    // The extra 52 px make room for the donate button (y 522 to 556) and move the toggle down from
    // 512 to 562. The height is set once, so a splash stays 626 high after its donate button has
    // gone.
    const int h = (aboutMode || showDonation) ? 626 : 574;
    const int w = splashWidth;
    setSize (w, h);
    setOpaque (false);
    addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setCentrePosition (display->userArea.getCentre());
    if (parent != nullptr)
        placeOver (*parent);
    setAlwaysOnTop (true);
    setVisible (true);
    startTimerHz (60);

    // Read once, as paint() picks the frame's alpha from it. The hook then runs three times within
    // 250 ms; the splash may be gone or the hook cleared by then, so each call checks both.
    blurBackdrop = static_cast<bool> (menuBackdropHook);
    if (blurBackdrop)
        for (int delayMs : { 0, 60, 250 })
            juce::Timer::callAfterDelay (delayMs,
                                         [safe = juce::Component::SafePointer<ZantuSplash> (this)]
                                         {
                                             if (safe != nullptr && menuBackdropHook)
                                                 menuBackdropHook (*safe, 3, false);
                                         });

    startMs = clock()();

    if (aboutMode || showDonation)
    {
        donateButton.setButtonText ("Donate");
        donateButton.setBounds (w / 2 - 120, 522, 240, 34);
        donateButton.onClick = [this]
        { openDonation(); };
        addAndMakeVisible (donateButton);
    }

    makerLink.setFont (ZantuLook::font (14.0f, "Regular"), false, juce::Justification::centred);
    makerLink.setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xff8fb4e8));
    makerLink.setBounds (w / 2 - 70, 494, 140, 20);
    addAndMakeVisible (makerLink);

    soundToggle.setButtonText (tr ("Turn off this sound"));
    soundToggle.setToggleState (markerExists (startupSoundOffFile()), juce::dontSendNotification);
    // The theme's dim text, kept readable on the splash's own dark frame (a light theme's is dark).
    soundToggle.setColour (juce::ToggleButton::textColourId,
                           readableOn (readableOn (juce::Colour (textDim), juce::Colour (frameTop)), juce::Colour (frameBottom)));
    // Its tick box and tick likewise (3:1, as an icon asks).
    for (const auto id : { juce::ToggleButton::tickDisabledColourId, juce::ToggleButton::tickColourId })
        soundToggle.setColour (id, readableOn (readableOn (soundToggle.findColour (id), juce::Colour (frameTop), captionTextContrast + 0.1),
                                               juce::Colour (frameBottom), captionTextContrast + 0.1));
    soundToggle.setBounds (w / 2 - 85, (aboutMode || showDonation) ? 562 : 512, 170, 22);
    soundToggle.onClick = [this]
    { toggleStartupSound(); };
    addAndMakeVisible (soundToggle);

    if (! markerExists (startupSoundOffFile()) && soundAllowed())
        startSound();
}

// Stopping the sound here is required: members go in reverse order of declaration, so the source
// would otherwise be freed first, while the device is still calling the player that reads it.
ZantuSplash::~ZantuSplash()
{
    stopTimer();
    stopSound();
    donationWindow.reset();
}

void ZantuSplash::placeOver (juce::Component& parent)
{
    const auto centre = parent.getScreenBounds().getCentre();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForPoint (centre);
    if (display == nullptr)
    {
        // The display whose centre is nearest.
        for (auto& d : displays.displays)
            if (display == nullptr
                || d.totalArea.getCentre().getDistanceFrom (centre) < display->totalArea.getCentre().getDistanceFrom (centre))
                display = &d;
    }
    auto bounds = juce::Rectangle<int> (getWidth(), getHeight()).withCentre (centre);
    if (display != nullptr)
    {
        // Shrink first, then shift, as the limits are worked out from the reduced size. On a 1920
        // x 1040 area at 0,0 a splash 640 wide centred on x 1800 would start at 1480 and is moved
        // to 1920 - 640 = 1280.
        const auto area = display->userArea;
        bounds.setSize (std::min (bounds.getWidth(), area.getWidth()), std::min (bounds.getHeight(), area.getHeight()));
        bounds.setX (juce::jlimit (area.getX(), std::max (area.getX(), area.getRight() - bounds.getWidth()), bounds.getX()));
        bounds.setY (juce::jlimit (area.getY(), std::max (area.getY(), area.getBottom() - bounds.getHeight()), bounds.getY()));
    }
    setBounds (bounds);
}

void ZantuSplash::startSound()
{
    juce::WavAudioFormat wav;
    auto* reader = wav.createReaderFor (new juce::MemoryInputStream (BinaryData::startup_wav, (size_t) BinaryData::startup_wavSize, false), true);
    if (reader == nullptr)
        return;
    soundSource = std::make_unique<juce::AudioFormatReaderSource> (reader, true);
    soundDevice = std::make_unique<juce::AudioDeviceManager>();
    if (openSoundOutput() (*soundDevice).isNotEmpty())
    {
        stopSound();
        return;
    }
    // The source goes in before the callback is added, so the first audio block already has
    // something to play. The device then stays open after the sound has ended, until stopSound().
    soundPlayer.setSource (soundSource.get());
    soundDevice->addAudioCallback (&soundPlayer);
}

// May be called at any time, also twice or when no sound was started: with no device there is no
// callback to remove, and clearing empty members does nothing.
void ZantuSplash::stopSound()
{
    // Removing the callback waits until the audio thread has left it; only
    // then are the source and the device freed.
    if (soundDevice != nullptr)
        soundDevice->removeAudioCallback (&soundPlayer);
    // The player calls releaseResources() on the source it lets go, so this must come before the
    // source is freed.
    soundPlayer.setSource (nullptr);
    soundDevice.reset();
    soundSource.reset();
}

void ZantuSplash::toggleStartupSound()
{
    const auto marker = startupSoundOffFile();
    if (soundToggle.getToggleState())
        createMarker (marker);
    else
        marker.deleteFile();
    if (soundToggle.getToggleState())
        stopSound();
}

// std::exchange empties each callback before it is used, so a second call, such as another click
// before the posted close arrives, neither reveals nor closes again.
void ZantuSplash::dismiss()
{
    stopTimer();
    if (onReveal)
        std::exchange (onReveal, {})();
    // Posted, as the owner deletes the splash from it; a splash its owner deleted first
    // (the owner going with it) has nobody left to tell.
    if (onClose)
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ZantuSplash> (this), close = std::exchange (onClose, {})]
                                         {
                                             if (safe != nullptr)
                                                 close(); });
}

// Reached only by clicks on the bare window, as the buttons and the link take their own. A splash
// waiting for its donation answer ignores the click, so the request cannot be passed over that
// way.
void ZantuSplash::mouseDown (const juce::MouseEvent&)
{
    if (! showDonation && donationWindow == nullptr)
        dismiss();
}

// Both ways out of the window lead to closeDonation(): the dialog's answer through donationDone(),
// the close button through donationDeclined(). The SafePointers turn these callbacks into no-ops
// once the splash is gone.
void ZantuSplash::openDonation()
{
    if (donationWindow != nullptr)
        return;
    setAlwaysOnTop (false);
    auto window = std::make_unique<ZantuDonation::Window>();
    window->setContentOwned (new ZantuDonation::Dialog ([safe = juce::Component::SafePointer<ZantuSplash> (this)]
                                                        {
                                                            if (safe != nullptr)
                                                                safe->donationDone(); }),
                             true);
    window->onClose = [safe = juce::Component::SafePointer<ZantuSplash> (this)]
    {
        if (safe != nullptr)
            safe->donationDeclined();
    };
    window->setCentrePosition (getScreenBounds().getCentre());
    window->setAlwaysOnTop (true);
    // The splash would cover the window (see the header): out of the way until it closes.
    setVisible (false);
    window->setVisible (true);
    window->toFront (true);
    donationWindow = std::move (window);
}

void ZantuSplash::donationDone()
{
    createMarker (donationShownFile());
    closeDonation();
}

void ZantuSplash::donationDeclined()
{
    closeDonation();
}

// Only a splash that was waiting restarts its clock, so the full 3 s run from the answer: if the
// window closes 20 s after start-up, the main window is revealed at about 23 s. A window that was
// not waiting keeps startMs and its donate button.
void ZantuSplash::closeDonation()
{
    donationWindow.reset();
    setAlwaysOnTop (true);
    setVisible (true);
    toFront (false);
    if (showDonation)
    {
        showDonation = false;
        donateButton.setVisible (false);
        startMs = clock()();
    }
}

void ZantuSplash::tick()
{
    const auto now = clock()();
    if (showDonation)
        return;

    if (! aboutMode)
    {
        // Unsigned subtraction stays right when the 32-bit counter wraps, after about 49.7 days:
        // from 0xffffff00 to 0x00000100 gives 512 ms.
        const juce::uint32 elapsed = now - startMs;
        if (elapsed < revealMs + 1)
            return;
        // The reveal comes before the first fade step, so the splash fades over the main window
        // and not over the bare desktop. Later ticks find the callback empty.
        if (onReveal)
            std::exchange (onReveal, {})();
        const auto alpha = alphaByte (std::max (0.0, 1.0 - (double) (elapsed - revealMs) / fadeMs));
        if (alpha != (juce::uint8) std::lround (getAlpha() * 255.0f))
            setAlpha ((float) alpha / 255.0f);
        if (elapsed >= dismissMs)
            dismiss();
        return;
    }

    if (! creditsMode)
    {
        if (now - startMs >= creditsAfterMs)
        {
            creditsMode = true;
            donateButton.setVisible (false);
            creditsStartMs = lastTickMs = now;
            repaint();
        }
        return;
    }

    if (donationWindow != nullptr)
    {
        // Moves the start along by the time since the last tick, 16 ms on a 16 ms step, so that
        // now - creditsStartMs stays the same and the names stand still.
        creditsStartMs += now - lastTickMs;
        lastTickMs = now;
        return;
    }
    repaint (namesClip);
    if (now - creditsStartMs > creditsRunMs)
        dismiss();
    // Kept current while the credits run too; otherwise the first tick with a donation window open
    // would add the whole run so far and throw the names back to the start.
    lastTickMs = now;
}

void ZantuSplash::paintCredits (juce::Graphics& g, juce::uint32 now)
{
    const int w = getWidth();
    g.setColour (juce::Colour (0xffcfd3db));
    g.setFont (ZantuLook::font (17.0f, "Bold"));
    drawCentred (g, tr ("Contributor:"), { 20, 325, w - 40, 21 }, 1);

    {
        // Limits drawing to the names. The block ends before the thanks line, which runs from y
        // 391 to 409 and would be cut at 393 if the clip were still in force.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (namesClip);
        g.setFont (ZantuLook::font (15.0f, "Semibold"));
        for (auto& row : creditsRows (now - creditsStartMs))
        {
            g.setColour (juce::Colour (0x00e6e9f0u).withAlpha (row.alpha));
            g.drawText (contributorNames[row.index], 20, row.y, w - 40, rowHeight, juce::Justification::centred, true);
        }
    }

    g.setColour (juce::Colour (0xff9aa0ad));
    g.setFont (ZantuLook::font (12.0f, "Italic"));
    drawCentred (g, tr ("Thanks to everyone who gave us feedback and suggestions."), { 40, 391, w - 80, 18 }, 1);
}

void ZantuSplash::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto frame = juce::Rectangle<float> (2.0f, 2.0f, (float) w - 4.0f, (float) h - 4.0f);
    // 0x52 is 82 of 255, about a third, so what lies behind the window shows through the frame;
    // without a backdrop hook the frame is solid.
    const juce::uint8 backAlpha = blurBackdrop ? 0x52 : 0xff;
    g.setGradientFill (juce::ColourGradient (juce::Colour (frameTop).withAlpha (backAlpha), 0.0f, 2.0f,
                                             juce::Colour (frameBottom).withAlpha (backAlpha), 0.0f, (float) h - 2.0f, false));
    g.fillRoundedRectangle (frame, 14.0f);
    g.setColour (juce::Colour (0xff55555c));
    g.drawRoundedRectangle (frame, 14.0f, 1.0f);

    if (logo.isValid() && ! g.getClipBounds().isEmpty())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (logo, { 170.0f, 4.0f, 300.0f, 300.0f });
    }

    g.setColour (juce::Colour (0xffe6e9f0));
    g.setFont (ZantuLook::font (25.0f, "Bold").withExtraKerningFactor (0.18f));
    drawCentred (g, "64-BIT", { 0, 295, w, 25 }, 1);
    g.setColour (juce::Colour (0xbf8fb4e8));
    g.fillRect (w / 2 - 150, 307, 82, 1);
    g.fillRect (w / 2 + 68, 307, 82, 1);

    if (creditsMode)
    {
        paintCredits (g, clock()());
    }
    else
    {
        g.setColour (juce::Colour (0xffcfd3db));
        g.setFont (ZantuLook::font (26.0f, "Bold"));
        drawCentred (g, "Built by streamers, for streamers.", { 20, 340, w - 40, 36 }, 1);
        g.setColour (juce::Colour (0xffe6e9f0));
        g.setFont (ZantuLook::font (17.0f, "Italic"));
        drawCentred (g, "The pro audio control your stream deserves.", { 20, 382, w - 40, 26 }, 1);
    }

    g.setColour (juce::Colour (0xffb8bdc8));
    g.setFont (ZantuLook::font (11.0f, "Bold"));
    drawCentred (g,
                 trOr ("Zantu Mix Duvu is made by a small independent team. Copying, redistributing or reverse engineering it is not allowed.",
                       "Zantu Mix Duvu dibuat oleh tim independen kecil. Dilarang menyalin, menyebarkan ulang, atau merekayasa balik."),
                 { 40, 410, w - 80, 28 }, 2);
    g.setColour (juce::Colour (0xff55555c));
    g.fillRect (w / 2 - 60, 441, 120, 1);

    juce::String version = "Version ";
    version << AppVersion::version;
    if (aboutMode)
        version << " (" << AppVersion::buildTag << ")";
    version << "   -   " << tr ("64-bit Audio Engine") << "   -   " << trOr ("(c) 2026 Zantu Mix Duvu. Uses JUCE.", "(c) 2026 Zantu Mix Duvu. Memakai JUCE.");
    g.setColour (juce::Colour (0xff9aa0ad));
    g.setFont (ZantuLook::font (13.0f, "Regular"));
    drawCentred (g, version, { 20, 450, w - 40, 20 }, 1);

    g.setColour (juce::Colour (0xffcfd3db));
    g.setFont (ZantuLook::font (15.0f, "Bold"));
    drawCentred (g, trOr ("Created by Rara Contoh", "Dibuat oleh Rara Contoh"), { 20, 472, w - 40, 22 }, 1);

    g.setColour (juce::Colour (0xff7d8390));
    g.setFont (ZantuLook::font (10.0f, "Regular"));
    // Placed from the bottom edge, so it sits at y 550 in the 574-pixel window and at 602 in the
    // 626-pixel one, below the toggle in both.
    drawCentred (g, tr ("VST is a trademark of Steinberg Media Technologies GmbH, registered in Europe and other countries."),
                 { 20, h - 24, w - 40, 14 }, 1);
}
