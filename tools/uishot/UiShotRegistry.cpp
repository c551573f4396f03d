/*
 * Keeps the program's list of shots and the process-wide state a shot is drawn in. Static
 * registrations in the shot files fill the list before main runs; tools then ask for it sorted, or
 * for one shot by name. SharedState copies the globals that shots change into one block, so a tool
 * can put them back before each shot it draws. The rest gives shots a private folder, a captioned
 * grid to lay controls out in, a held clock and a language.
 */
#include "tools/uishot/UiShotRegistry.h"

#include "common/base/JuceTranslations.h"
#include "mixer/IoNames.h"
#include "mixer/RouteNames.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/editors/EffectVisuals.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ProgressSweepClock.h"
#include "ui/look/Themes.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"

#include <algorithm>
#include <cstdlib>

namespace uishot
{
namespace
{
// Filled by the static registrations of the shot files before main runs.
std::vector<Shot>& registry()
{
    // Built on the first call, so a registration in another file finds the list ready whichever
    // file's statics are initialised first.
    static std::vector<Shot> shots;
    return shots;
}
} // namespace

// Plain copies of the globals, kept out of the header so that it needs no strip or look types. A
// setting added here must also be read in capture and written in restore, or it leaks from one
// shot into the next.
struct SharedState::Opaque
{
    LookSnapshot look;
    juce::String themeName;
    int stripWidth = 100;
    std::vector<int> sectionOrder;
    std::array<bool, 11> sectionShown {};
    std::array<int, 6> sectionSizes {};
    int insertSendsSplit = 0;
    bool fadersAsKnobs = false, panSlider2 = false;
    int mixerInsertRows = 1, mixerSendRows = 1;
    std::map<juce::String, juce::String> ioNames;
    bool ioNamesFollowHardware = true;
    juce::StringArray hardwareInputNames, hardwareOutputNames;
    int deviceInputCount = 0, deviceOutputCount = 0, defaultMasterOut = 10;
    // The names point at string literals, which last as long as the program. An empty optional
    // means the variable was not set, which differs from one set to an empty text.
    std::vector<std::pair<const char*, std::optional<std::string>>> environment;
};

SharedState SharedState::capture()
{
    auto s = std::make_shared<Opaque>();
    s->look = LookSnapshot::capture();
    s->themeName = lastChosenThemeName();
    s->stripWidth = ::stripWidth;
    s->sectionOrder = StripView::sectionOrder();
    s->sectionShown = StripView::sectionShown;
    s->sectionSizes = StripView::sectionSizes;
    s->insertSendsSplit = StripView::insertSendsSplit;
    s->fadersAsKnobs = StripView::fadersAsKnobs;
    s->panSlider2 = ::panSlider2;
    s->mixerInsertRows = StripView::mixerInsertRows;
    s->mixerSendRows = StripView::mixerSendRows;
    s->ioNames = IoNames::names();
    s->ioNamesFollowHardware = IoNames::namesFollowHardware();
    s->hardwareInputNames = ::hardwareInputNames;
    s->hardwareOutputNames = ::hardwareOutputNames;
    s->deviceInputCount = ::deviceInputCount;
    s->deviceOutputCount = ::deviceOutputCount;
    s->defaultMasterOut = ::defaultMasterOut;
    for (const auto* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "ZANTU_AUDIO_DEVICES" })
    {
        // The text is copied at once, since a later setenv or unsetenv may invalidate the pointer
        // getenv returns.
        const auto* value = std::getenv (name);
        s->environment.emplace_back (name, value != nullptr ? std::optional<std::string> (value) : std::nullopt);
    }
    SharedState state;
    // From here the block is const, and copies of the SharedState share it, so one capture can be
    // restored many times.
    state.state = std::move (s);
    return state;
}

void SharedState::restore() const
{
    // A default-constructed SharedState holds no block and changes nothing.
    if (state == nullptr)
        return;
    const auto& s = *state;
    s.look.restore();
    lastChosenThemeName() = s.themeName;
    ::stripWidth = s.stripWidth;
    // The revision is raised only when the order differs, and after the new order is in place. It
    // is never set back to an earlier number, so a change and its undoing count as two steps.
    if (StripView::sectionOrder() != s.sectionOrder)
    {
        StripView::sectionOrder() = s.sectionOrder;
        ++StripView::sectionOrderRevision;
    }
    StripView::sectionShown = s.sectionShown;
    StripView::sectionSizes = s.sectionSizes;
    StripView::insertSendsSplit = s.insertSendsSplit;
    StripView::fadersAsKnobs = s.fadersAsKnobs;
    ::panSlider2 = s.panSlider2;
    StripView::mixerInsertRows = s.mixerInsertRows;
    StripView::mixerSendRows = s.mixerSendRows;
    IoNames::names() = s.ioNames;
    IoNames::namesFollowHardware() = s.ioNamesFollowHardware;
    ::hardwareInputNames = s.hardwareInputNames;
    ::hardwareOutputNames = s.hardwareOutputNames;
    ::deviceInputCount = s.deviceInputCount;
    ::deviceOutputCount = s.deviceOutputCount;
    ::defaultMasterOut = s.defaultMasterOut;
    for (const auto& [name, value] : s.environment)
    {
        // A variable that was unset at capture is removed again rather than left empty.
        if (value)
            setenv (name, value->c_str(), 1);
        else
            unsetenv (name);
    }
}

juce::File makeShotHome (const juce::String& prefix)
{
    // mkdtemp overwrites the six X's in place, so the path must be a writable string that ends in
    // them.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();
    if (mkdtemp (pattern.data()) == nullptr)
        return {};
    return juce::File (juce::String::fromUTF8 (pattern.c_str()));
}

void registerShot (Shot shot)
{
    auto& shots = registry();
    // Replacing an entry of the same name keeps names unique, so findShot has at most one match.
    const auto same = std::find_if (shots.begin(), shots.end(), [&shot] (const Shot& s)
                                    { return s.name == shot.name; });
    if (same != shots.end())
        *same = std::move (shot);
    else
        shots.push_back (std::move (shot));
}

std::vector<Shot> allShots()
{
    // Sorts a copy; the registry keeps its order, and pointers from findShot still name the same
    // shots.
    auto shots = registry();
    std::sort (shots.begin(), shots.end(), [] (const Shot& a, const Shot& b)
               { return a.name < b.name; });
    return shots;
}

const Shot* findShot (const juce::String& name)
{
    // Taken by reference because the result points into the registry itself. Registering another
    // shot may move the entries, so look shots up after registration is over.
    const auto& shots = registry();
    const auto found = std::find_if (shots.begin(), shots.end(), [&name] (const Shot& s)
                                     { return s.name == name; });
    return found != shots.end() ? &*found : nullptr;
}

// At least one column, since resized divides by the count.
Board::Board (int columnsIn, int cellHeightIn, int gapIn)
    : columns (std::max (columnsIn, 1)), cellHeight (cellHeightIn), gap (gapIn)
{
}

void Board::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (bodyBg));
    g.setColour (readableOn (juce::Colour (textDim), juce::Colour (bodyBg)));
    g.setFont (ZantuLook::font (10.0f, "Semibold"));
    for (const auto& cell : cells)
    {
        // Captions follow the child's bounds, so they are right once resized has run.
        const auto b = cell.component->getBounds();
        g.drawText (cell.caption, b.getX(), b.getY() - captionHeight, b.getWidth(), captionHeight - 2, juce::Justification::bottomLeft, true);
    }
}

void Board::resized()
{
    // A board 560 wide with 3 columns and a gap of 12 gets cells of (560 - 48) / 3 = 170. With
    // cells 44 high, rows start at 26 and 96. Add children before sizing the board, as add does
    // not lay them out.
    const auto cellWidth = (getWidth() - gap * (columns + 1)) / columns;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const auto column = (int) i % columns;
        const auto row = (int) i / columns;
        const auto x = gap + column * (cellWidth + gap);
        const auto y = gap + captionHeight + row * (cellHeight + captionHeight + gap);
        cells[i].component->setBounds (x, y, cellWidth, cellHeight);
    }
}
} // namespace uishot

double uishot::shotClockMs()
{
    return 1250.0;
}

void uishot::prepareShotProcess()
{
    // Both clocks get the same constant function, so animation phase does not depend on when a
    // shot is drawn.
    installDedicatedEffectEditors();
    setEffectVisualClock (shotClockMs);
    setProgressSweepClock (shotClockMs);
}

void uishot::useLanguage (int language)
{
    uiLanguage.store (language);
    installJuceTranslations();
}
