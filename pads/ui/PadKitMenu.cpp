/*
 * Builds the kit menu, carries out the chosen item and watches for the end of a recording.
 * Recording is steered through pads.recState: handleResult starts one or requests its stop, and
 * the timer, running from construction on, finishes the take once the state is recStopped. Menu
 * and chooser callbacks can arrive after this object has gone, so they check the shared alive flag
 * through a weak pointer before touching members.
 */
#include "pads/ui/PadKitMenu.h"

#include "pads/PadKitFile.h"
#include "pads/PadPalette.h"
#include "pads/ui/PadImportDialog.h"
#include "pads/ui/PadKitChoosers.h"
#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"

PadKitMenu::PadKitMenu (SamplePads& p, juce::Component& v, std::function<PadRecording::TakeFiles()> files, std::function<void()> onRefresh)
    : pads (p), view (v), takeFiles (std::move (files)), refresh (std::move (onRefresh))
{
    startTimerHz (pollHz);
}

PadKitMenu::~PadKitMenu()
{
    *alive = false;
}

juce::PopupMenu PadKitMenu::build() const
{
    juce::PopupMenu menu;
    menu.addItem (loadKitId, tr ("Load kit"));
    menu.addItem (saveKitId, tr ("Save kit"));
    menu.addItem (importFolderId, tr ("Import Folder"));
    menu.addSeparator();
    const auto state = pads.recState.load();
    // While a recording runs or its stop is still pending, the Record submenu is left out, so a
    // second recording cannot be started from this menu.
    if (state == SamplePads::recRecording || state == SamplePads::recStopRequested)
    {
        menu.addItem (stopRecordingId, tr ("Stop recording"));
        return menu;
    }
    juce::PopupMenu sources;
    if (pads.listRecordSources != nullptr)
        for (const auto& source : pads.listRecordSources())
            if (source.code >= 1 && source.label.isNotEmpty())
                sources.addItem (recordBaseId + source.code + 1, source.label, true, source.code + 1 == pads.recSourceChoice);
    if (sources.getNumItems() == 0)
        sources.addItem (-1, tr ("(no channel or bus to record)"), false);
    menu.addSubMenu (tr ("Record"), sources);
    return menu;
}

void PadKitMenu::show (juce::Component& target)
{
    build().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target).withStandardItemHeight (30),
                           [this, weak = std::weak_ptr<bool> (alive)] (int id)
                           {
                               if (auto a = weak.lock(); a != nullptr && *a)
                                   handleResult (id);
                           });
}

// Picks the first pad without a sample, or pad 0 when every pad has one.
int PadKitMenu::recordTarget() const
{
    for (int i = 0; i < SamplePads::numPads; ++i)
        if (pads.pads[(size_t) i].sample.load() == nullptr)
            return i;
    return 0;
}

void PadKitMenu::handleResult (int id)
{
    // Checks the flag before refresh, since refresh is a member and may no longer exist when a
    // chooser finishes.
    const auto refreshed = [weak = std::weak_ptr<bool> (alive), this]
    {
        if (auto a = weak.lock(); a != nullptr && *a && refresh)
            refresh();
    };
    if (id == loadKitId)
        PadKitUi::loadKit (kitChooser, pads, view, [refreshed, safe = juce::Component::SafePointer<juce::Component> (&view)] (const juce::StringArray& refusals)
                           {
                               refreshed();
                               if (! refusals.isEmpty() && safe != nullptr)
                                   DialogUtil::showNoticeNearMouse (true, tr ("Sample Pads"), PadKitFile::unreadSamplesText (refusals), safe.getComponent()); });
    else if (id == saveKitId)
        PadKitUi::saveKit (kitChooser, pads, view);
    else if (id == importFolderId)
        PadImport::chooseFolder (importChooser, pads, 0, &view, [refreshed] (int)
                                 { refreshed(); });
    else if (id == stopRecordingId)
    {
        int recording = SamplePads::recRecording;
        // Changes the state only if it is still recRecording. A recording that ended while the
        // menu was open keeps its newer state.
        pads.recState.compare_exchange_strong (recording, SamplePads::recStopRequested);
    }
    else if (id > recordBaseId)
    {
        // Stored before the start is tried, so the source is ticked next time even if recording
        // did not begin; the announcement comes only on success.
        pads.recSourceChoice = id - recordBaseId;
        const int pad = recordTarget();
        if (startPadRecording (pads, pads.recSourceChoice, pad))
            A11y::announce (tr ("Recording into pad ") + padLabel (pad), A11y::defaultPriority);
    }
}

void PadKitMenu::timerCallback()
{
    // The take's files are asked for only in the stopped state. A negative pad means there is no
    // finished take to report, so most ticks can end without a refresh.
    if (pads.recState.load() != SamplePads::recStopped || takeFiles == nullptr)
        return;
    const int pad = finishPadRecording (pads, takeFiles());
    if (pad < 0)
        return;
    A11y::announce (tr ("Recorded into pad ") + padLabel (pad), A11y::defaultPriority);
    if (refresh)
        refresh();
}
