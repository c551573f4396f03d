/*
 * Turns a sideways drag on the container into a strip selection. The press records its screen x,
 * and each later move selects the whole span from there to the pointer, so dragging back lets
 * strips go again. shownIn has to supply the mixer and the finder first; until then a drag selects
 * nothing.
 */
#include "mainwindow/StripContainer.h"

#include "mixer/MixerModel.h"
#include "ui/strip/ChannelStrip.h"

StripContainer::StripContainer()
{
    setTitle ("Channel strips");
}

void StripContainer::shownIn (MixerModel& model, std::function<ChannelStrip*(const Channel&)> finder)
{
    mixer = &model;
    stripFor = std::move (finder);
}

void StripContainer::selectStripsInSpan (int screenX1, int screenX2)
{
    if (mixer == nullptr || stripFor == nullptr)
        return;
    const int left = juce::jmin (screenX1, screenX2), right = juce::jmax (screenX1, screenX2);
    std::vector<ChannelStrip*> hit;
    for (const auto& channel : mixer->all())
        if (auto* strip = stripFor (*channel); strip != nullptr && strip->getParentComponent() == this && strip->isVisible())
        {
            const int x = strip->getScreenX();
            if (x <= right && x + strip->getWidth() >= left)
                hit.push_back (strip);
        }
    // The model's channel order need not be the order on screen, and the front strip becomes the
    // anchor.
    std::sort (hit.begin(), hit.end(), [] (ChannelStrip* a, ChannelStrip* b)
               { return a->getX() < b->getX(); });
    // Many drag moves sweep the same strips, so an unchanged result leaves the selection and its
    // anchor alone.
    const bool same = (int) hit.size() == mixer->selection().size()
                      && std::all_of (hit.begin(), hit.end(), [] (ChannelStrip* s)
                                      { return s->selected; });
    if (same)
        return;
    StripSelection::clearSelection (*mixer);
    for (auto* s : hit)
        s->setSelected (true);
    if (hit.empty())
        mixer->selection().clearAnchor();
    else
        mixer->selection().setAnchor (hit.front()->channelHolder);
}

void StripContainer::mouseDown (const juce::MouseEvent& e)
{
    pressScreenX = e.getScreenX();
    dragSelecting = false;
    if (e.mods.isPopupMenu() && onEmptyAreaMenu != nullptr)
        onEmptyAreaMenu();
}

void StripContainer::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    if (! dragSelecting)
    {
        // Only the start is held to the threshold: 4 px does nothing, 5 px begins selecting, and
        // moving back afterwards keeps selecting.
        if (std::abs (e.getScreenX() - pressScreenX) <= dragSelectThreshold)
            return;
        dragSelecting = true;
    }
    selectStripsInSpan (pressScreenX, e.getScreenX());
}

void StripContainer::mouseUp (const juce::MouseEvent&)
{
    dragSelecting = false;
}
