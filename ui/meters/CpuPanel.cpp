/*
 * Each timer tick runs refresh(), which pulls a snapshot, turns the busy counters into row loads
 * against the stored snapshot, and reduces what is on show to a key of whole numbers. Only the
 * areas whose key entries differ from the last key are repainted. paint() and describeLoad() work
 * from the same stored snapshot and row loads, so the picture and the spoken text agree. The bar
 * geometry comes from setRowCount(), which the constructor calls before the timer starts and
 * refresh() calls again when the helper count changes. The window at the end fits itself to the
 * size the panel gives itself.
 */
#include "ui/meters/CpuPanel.h"

#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::String sep = juce::String ("  ") + juce::String::charToString ((juce::juce_wchar) 0x00b7) + "  ";

// A value that is not finite reads as 0. Nothing is capped here: 1.25 gives "125", so a worst
// block longer than its budget shows above 100.
juce::String percentOf (float fraction)
{
    return juce::String (juce::roundToInt ((std::isfinite (fraction) ? fraction : 0.0f) * 100.0f));
}

juce::String ms (float value)
{
    return juce::String (std::isfinite (value) ? value : 0.0f, 2);
}

// Entry 0 is the audio thread and stays out of the mean: loads of 0.9, 0.2 and 0.4 give 0.3. With
// no workers the early return avoids a division by zero.
float meanWorkerLoad (const std::vector<float>& loads)
{
    if (loads.size() < 2)
        return 0.0f;
    double sum = 0.0;
    for (size_t k = 1; k < loads.size(); ++k)
        sum += loads[k];
    return (float) (sum / (double) (loads.size() - 1));
}

// Moves each colour channel a fifth of the way to 255, or takes a fifth off it, and keeps the
// alpha: 100 becomes 131 going up and 80 going down.
juce::Colour scaled (juce::Colour c, bool up)
{
    const auto f = [up] (juce::uint8 v)
    { return (juce::uint8) (up ? 255.0f - (255.0f - (float) v) * 0.8f : (float) v * 0.8f); };
    return juce::Colour (f (c.getRed()), f (c.getGreen()), f (c.getBlue()), c.getAlpha());
}
} // namespace

CpuPanel::CpuPanel (std::function<CpuMeter::Snapshot()> source, std::function<void()> reset, bool detailsAtStart, std::function<void (bool)> detailsChanged)
    : getSnapshot (std::move (source)), onReset (std::move (reset)), onDetailsChanged (std::move (detailsChanged)), detailsShown (detailsAtStart)
{
    // Taken before setRowCount(), which needs the helper count and the audio load. It is also the
    // baseline for the first worker loads, which are differences between two snapshots.
    if (getSnapshot != nullptr)
        snapshot = getSnapshot();
    // An opaque component must cover every pixel of its area itself, so the flag has to follow the
    // alpha of the colour paint() fills with.
    setOpaque (juce::Colour (topbarBg).isOpaque());

    resetButton.setButtonText (tr ("Reset XR"));
    resetButton.setTitle (tr ("Reset XR"));
    resetButton.setDescription (tr ("Sets the XR count, overruns and skipped blocks, back to zero"));
    resetButton.onClick = [this]
    {
        if (onReset != nullptr)
            onReset();
    };
    addAndMakeVisible (resetButton);

    detailsButton.setTitle (tr ("Details"));
    // The button does not toggle itself: detailsShown is the one state, and updateDetailsButton()
    // copies it to the button.
    detailsButton.setClickingTogglesState (false);
    detailsButton.onClick = [this]
    {
        // Flipped first, because the button text, the height, the painting and the callback below
        // all read the new value.
        detailsShown = ! detailsShown;
        updateDetailsButton();
        setSize (getWidth(), detailsShown ? detailsHeight : plainHeight);
        placeButtons();
        repaint();
        A11y::announce (detailsShown ? tr ("Details shown") : tr ("Details hidden"));
        if (onDetailsChanged != nullptr)
            onDetailsChanged (detailsShown);
    };
    addAndMakeVisible (detailsButton);

    // At most 255 helpers plus the audio thread make 256 rows, one for each entry of busyTicks.
    setRowCount (juce::jlimit (0, 255, snapshot.helpers) + 1);
    updateDetailsButton();
    startTimer (refreshMs);
}

CpuPanel::~CpuPanel()
{
    stopTimer();
}

// The steps depend on each other: the bar sizes give groupWidth(), that gives the panel width, and
// the buttons are centred in that width. Worker rows start at 0 and get a figure at the next
// refresh. The lower limit of 1 means rowLoads[0] exists for any n.
void CpuPanel::setRowCount (int n)
{
    rowCount = juce::jlimit (1, 256, n);
    rowLoads.assign ((size_t) rowCount, 0.0f);
    rowLoads[0] = snapshot.load;
    // Bars get thinner as rows are added so the panel stays usable in width: 10 rows take 23 * 10
    // - 9 = 221 px, 32 rows 380 px and 256 rows 1534 px.
    if (rowCount == 1)
        barWidth = 26, barGap = 9;
    else if (rowCount <= 10)
        barWidth = 14, barGap = 9;
    else if (rowCount <= 16)
        barWidth = 12, barGap = 7;
    else if (rowCount <= 32)
        barWidth = 8, barGap = 4;
    else
        barWidth = 4, barGap = 2;
    // The extra 100 px leave 50 on each side of the bars, where the percent labels on the left
    // need 38. One row would give 126 px and gets the minimum of 224, which still holds the two
    // buttons.
    const int width = groupWidth() + 100;
    setSize (width < 225 ? 224 : width, detailsShown ? detailsHeight : plainHeight);
    placeButtons();
    repaint();
}

void CpuPanel::placeButtons()
{
    // 188 is two buttons of 90 px and the 8 px between them. They end at y 340, where the details
    // area begins.
    const int x = (getWidth() - 188) / 2;
    resetButton.setBounds (x, 314, 90, 26);
    detailsButton.setBounds (x + 98, 314, 90, 26);
}

void CpuPanel::updateDetailsButton()
{
    detailsButton.setButtonText (tr ("Details") + juce::String::fromUTF8 (detailsShown ? " \xe2\x96\xb4" : " \xe2\x96\xbe"));
    // Sent without notification, since a state change that counted as a click would run onClick
    // and flip detailsShown back.
    detailsButton.setToggleState (detailsShown, juce::dontSendNotification);
    detailsButton.setDescription (detailsShown ? tr ("Shown. Press to hide the load of every thread, the block timing and the serial channels")
                                               : tr ("Hidden. Press to show the load of every thread, the block timing and the serial channels"));
}

// Busy ticks divided by elapsed ticks: 30 busy out of 100 gives 0.3. Index 0 is refused because
// the audio thread's counter stays 0; its load comes from the snapshot's load instead.
float CpuPanel::workerLoad (const CpuMeter::Snapshot& before, const CpuMeter::Snapshot& now, int k)
{
    if (k < 1 || k > 255)
        return 0.0f;
    // Differences as signed 64-bit: a counter that went back (a restarted pool) reads as 0, never as a wrapped huge value.
    const auto dt = (int64_t) (now.takenAt - before.takenAt);
    if (dt < 1)
        return 0.0f;
    const auto busy = (int64_t) (now.busyTicks[(size_t) k] - before.busyTicks[(size_t) k]);
    return (float) juce::jlimit (0.0, 1.0, (double) busy / (double) dt);
}

void CpuPanel::refresh()
{
    if (getSnapshot == nullptr)
        return;
    const auto s = getSnapshot();
    const int n = juce::jlimit (0, 255, s.helpers);
    // Another number of helpers means another layout. The new snapshot becomes the baseline,
    // setRowCount() repaints everything, and the worker bars stay at 0 until the next tick has a
    // difference to show.
    if (n + 1 != rowCount)
    {
        snapshot = s;
        setRowCount (n + 1);
        return;
    }
    rowLoads[0] = s.load;
    for (int k = 1; k <= n; ++k)
        rowLoads[(size_t) k] = workerLoad (snapshot, s, k);
    // Replaced only after the loop, which needs the previous snapshot for its differences.
    snapshot = s;
    // Repainted, and described again, only when a figure or a bar's pixel height it shows moved.
    const auto key = shownKey();
    if (key == lastShownKey)
        return;
    repaintWhatMoved (lastShownKey, key);
    lastShownKey = key;
    const auto text = describeLoad();
    if (text != getDescription())
    {
        setTitle (tr ("CPU load"));
        setDescription (text);
    }
}

void CpuPanel::repaintWhatMoved (const std::vector<juce::int64>& before, const std::vector<juce::int64>& now)
{
    lastRepaintRegion.clear();
    const auto mark = [this] (juce::Rectangle<int> area)
    {
        area = area.getIntersection (getLocalBounds());
        if (area.isEmpty())
            return;
        lastRepaintRegion.add (area);
        repaint (area);
    };
    // The key holds three entries a bar (its figure, height and colour), then the figures of the
    // two lines at the top. A key of another length is another layout: all of it is painted.
    const size_t barEntries = (size_t) rowCount * 3;
    // The first refresh also lands here, as the last key is still empty. The size test keeps the
    // indexing below inside both keys.
    if (before.size() != now.size() || now.size() < barEntries)
    {
        mark (getLocalBounds());
        return;
    }
    const int x0 = (getWidth() - groupWidth()) / 2;
    for (int i = 0; i < rowCount; ++i)
    {
        const size_t k = (size_t) i * 3;
        // The row's own figure, entry k, is not drawn at the bar and so is not compared. A load
        // going from 0.500 to 0.502 stays at 114 px and repaints nothing. The marked area is the
        // bar's track with one pixel around it; the row's name below it changes only with the
        // layout.
        if (before[k + 1] != now[k + 1] || before[k + 2] != now[k + 2])
            mark ({ x0 + (barWidth + barGap) * i - 1, 51, barWidth + 2, 232 });
    }
    // The audio thread's figure and the mean of the helpers' are in the first line.
    if (before[0] != now[0] || ! std::equal (before.begin() + (std::ptrdiff_t) barEntries, before.end(), now.begin() + (std::ptrdiff_t) barEntries))
        mark ({ 1, 1, getWidth() - 2, topLinesBottom - 1 });
    // The details also show figures the key leaves out (the parallel time, the mode, the serial
    // channels): they are painted with any change, as the whole panel was.
    if (detailsShown)
        mark ({ 1, detailsTop, getWidth() - 2, getHeight() - detailsTop - 1 });
}

// The order of the entries is a contract with repaintWhatMoved(), which finds them by index: three
// for each row, then the figures of the top lines. A load of 0.5 gives 50, 114 and its colour.
std::vector<juce::int64> CpuPanel::shownKey() const
{
    const auto clamped = [] (float v)
    { return juce::jlimit (0.0f, 1.0f, std::isfinite (v) ? v : 0.0f); };
    // Two decimals serve both kinds of figure: a fraction becomes its whole percent, and 1.234 ms
    // becomes 123, as the text shows 1.23.
    const auto hundredths = [] (float v)
    { return (juce::int64) juce::roundToInt ((std::isfinite (v) ? v : 0.0f) * 100.0f); };
    std::vector<juce::int64> key;
    key.reserve ((size_t) rowCount * 3 + 6);
    for (int i = 0; i < rowCount; ++i)
    {
        const float v = clamped (rowLoads[(size_t) i]);
        key.push_back (hundredths (v));
        key.push_back (juce::roundToInt (v * 228.0f));
        // The colour needs its own entry because it can change at an unchanged height: 0.599 and
        // 0.6 both round to 137 px, but lie on either side of the green limit.
        key.push_back ((juce::int64) CpuMeter::loadColour (v).getARGB());
    }
    key.push_back (hundredths (meanWorkerLoad (rowLoads)));
    key.push_back (snapshot.xruns);
    // -1 stands for no timing on show, which differs from a block time of 0.00 ms.
    key.push_back (snapshot.budgetMs > 0.0f ? hundredths (snapshot.blockMs) : -1);
    key.push_back (hundredths (snapshot.budgetMs));
    key.push_back (hundredths (snapshot.worstBlock));
    return key;
}

juce::String CpuPanel::describeLoad() const
{
    const auto load = [this] (size_t k)
    { return juce::jlimit (0.0f, 1.0f, std::isfinite (rowLoads[k]) ? rowLoads[k] : 0.0f); };
    auto text = tr ("Audio thread ") + percentOf (load (0)) + tr (" percent");
    const int workers = rowCount - 1;
    // Up to 15 helpers are read out one by one. From 16 on, the text gives their average and the
    // busiest one.
    if (rowCount >= 17)
    {
        // Helper 1 is named when all are idle, and the strict comparison keeps the lowest number
        // on a tie.
        int busiest = 1;
        float most = 0.0f;
        for (int k = 1; k <= workers; ++k)
            if (load ((size_t) k) > most)
                most = load ((size_t) k), busiest = k;
        text << ", " << workers << tr (" helpers, average ") << percentOf (meanWorkerLoad (rowLoads)) << tr (" percent, busiest helper ") << busiest << " " << percentOf (most) << tr (" percent");
    }
    else
        for (int k = 1; k <= workers; ++k)
            text << tr (", helper ") << k << " " << percentOf (load ((size_t) k)) << tr (" percent");
    if (snapshot.budgetMs > 0.0f)
    {
        text << ". " << tr ("Block ") << ms (snapshot.blockMs) << tr (" of ") << ms (snapshot.budgetMs) << " ms";
        // Serial time is what the parallel part leaves of the block: 3.00 ms with 2.20 parallel
        // gives 0.80. It stops at 0 if the parallel figure is the larger.
        if (workers > 0)
            text << ": " << ms (snapshot.parallelMs) << tr (" parallel + ") << ms (std::max (snapshot.blockMs - snapshot.parallelMs, 0.0f)) << tr (" serial");
        if (snapshot.serialText.isNotEmpty())
            text << ". " << snapshot.serialText;
    }
    text << ". XR " << snapshot.xruns << tr (" overruns and skipped blocks. Worst block ") << percentOf (snapshot.worstBlock) << tr (" percent of the budget.");
    return text;
}

void CpuPanel::lookAndFeelChanged()
{
    juce::Component::lookAndFeelChanged();
    setOpaque (juce::Colour (topbarBg).isOpaque());
}

void CpuPanel::paint (juce::Graphics& g)
{
    const int w = getWidth();
    // The bar positions here must match those in repaintWhatMoved(), or a moved bar would be
    // repainted in the wrong place.
    const int x0 = (w - groupWidth()) / 2;
    g.fillAll (juce::Colour (topbarBg));
    g.setColour (juce::Colour (buttonBorder));
    g.drawRect (getLocalBounds(), 1);

    const auto clamped = [] (float v)
    { return juce::jlimit (0.0f, 1.0f, std::isfinite (v) ? v : 0.0f); };
    g.setFont (ZantuLook::font (13.0f, "Bold"));
    g.setColour (juce::Colour (textBright));
    const auto audio = percentOf (clamped (rowLoads[0]));
    g.drawText (rowCount == 1 ? tr ("CPU ") + audio + "%" : tr ("Audio ") + audio + "%" + sep + tr ("helpers ") + percentOf (meanWorkerLoad (rowLoads)) + "%",
                juce::Rectangle<int> (12, 10, w - 24, 18), juce::Justification::centred, false);

    g.setFont (ZantuLook::font (11.0f, "Regular"));
    g.setColour (readableOn (juce::Colour (snapshot.xruns > 0 ? muteRed : textDim), juce::Colour (topbarBg)));
    auto second = "XR " + juce::String (snapshot.xruns);
    if (snapshot.budgetMs > 0.0f)
        second << sep << ms (snapshot.blockMs) << " / " << ms (snapshot.budgetMs) << " ms";
    second << sep << tr ("worst ") << percentOf (snapshot.worstBlock) << "%";
    g.drawText (second, juce::Rectangle<int> (12, 28, w - 24, 16), juce::Justification::centred, false);

    g.setFont (ZantuLook::font (10.0f, "Regular"));
    for (int k = 0; k <= 4; ++k)
    {
        // Steps down from 100 percent at y 52 to 0 at y 282, the top and bottom of the bar tracks.
        // Each label box is 14 px high and centred on its line.
        const int yk = (230 * k) / 4;
        g.setColour (juce::Colour (textDim));
        g.drawText (k < 4 ? juce::String (100 - 25 * k) + "%" : juce::String ("0"), juce::Rectangle<int> (x0 - 38, yk + 45, 32, 14), juce::Justification::centredRight, false);
        g.setColour (juce::Colour (0x1affffffu));
        g.fillRect (x0 - 2, yk + 52, groupWidth() + 4, 1);
    }

    for (int i = 0; i < rowCount; ++i)
    {
        const float x = (float) (x0 + (barWidth + barGap) * i);
        // Skips bars outside the area being repainted. The test reaches 8 px to each side and down
        // to y 297 to take in the row's name.
        if (! g.clipRegionIntersects ({ (int) x - 8, 51, barWidth + 16, 246 }))
            continue;
        g.setColour (juce::Colour (separator));
        g.fillRoundedRectangle ({ x, 52.0f, (float) barWidth, 230.0f }, 3.0f);
        const float v = clamped (rowLoads[(size_t) i]);
        // The fill has 228 px inside the 230 px track and stands on y 281: a load of 0.5 reaches
        // from 167 to 281. Below one pixel, a load under about 0.0044, no fill is drawn.
        const float h = v * 228.0f;
        if (h >= 1.0f)
        {
            const auto c = CpuMeter::loadColour (v);
            g.setGradientFill (juce::ColourGradient (scaled (c, true), 0.0f, 281.0f - h, scaled (c, false), 0.0f, 281.0f, false));
            g.fillRoundedRectangle ({ x + 1.0f, 281.0f - h, (float) barWidth - 2.0f, h }, 2.0f);
        }
        g.setFont (ZantuLook::font (barWidth >= 12 ? 9.0f : 8.0f, "Regular"));
        g.setColour (juce::Colour (textNormal));
        g.drawText (rowCount == 1 ? juce::String ("Audio") : (i == 0 ? juce::String ("A") : juce::String (i)), juce::Rectangle<int> ((int) x - 8, 285, barWidth + 16, 12),
                    juce::Justification::centred, false);
    }

    g.setColour (juce::Colour (buttonBorder));
    g.fillRect (0, 304, w, 1);

    if (! detailsShown)
        return;
    g.setFont (ZantuLook::font (10.0f, "Regular"));
    g.setColour (juce::Colour (textDim));
    // Each line moves y on by 14, so a line left out leaves no gap. All four end at 404, inside
    // the height of 412.
    int y = 348;
    const auto line = [&g, &y, w] (const juce::String& text)
    {
        g.drawText (text, juce::Rectangle<int> (12, y, w - 24, 14), juce::Justification::centred, false);
        y += 14;
    };
    if (snapshot.budgetMs > 0.0f)
        line (tr ("Block ") + ms (snapshot.blockMs) + tr (" of ") + ms (snapshot.budgetMs) + " ms");
    // The mode is whatever follows the first double space of the status text; without a double
    // space there is no mode line.
    const int firstGap = snapshot.statusText.indexOf ("  ");
    if (const auto mode = firstGap >= 0 ? snapshot.statusText.substring (firstGap).trim() : juce::String(); mode.isNotEmpty())
        line (mode);
    if (rowCount > 1 && snapshot.budgetMs > 0.0f)
        line (ms (snapshot.parallelMs) + tr (" parallel + ") + ms (std::max (snapshot.blockMs - snapshot.parallelMs, 0.0f)) + tr (" serial"));
    // Only the part before the first " (" is painted. describeLoad() reads out the whole text.
    const int open = snapshot.serialText.indexOf (" (");
    if (const auto serial = open >= 0 ? snapshot.serialText.substring (0, open) : snapshot.serialText; serial.isNotEmpty())
        line (serial);
}

CpuWindow::CpuWindow (std::unique_ptr<CpuPanel> panel) : juce::DocumentWindow (tr ("CPU load"), juce::Colour (bodyBg), juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    // The window takes ownership of the panel. The true makes it follow the panel's size, which
    // changes with the row count and the Details button.
    setContentOwned (panel.release(), true);
    setResizable (false, false);
    setAlwaysOnTop (true);
}

// The window neither hides nor deletes itself: closing is left to onClose, and without one the
// button does nothing.
void CpuWindow::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
}
