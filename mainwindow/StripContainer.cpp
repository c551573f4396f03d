#include "mainwindow/StripContainer.h"

#include "ui/strip/ChannelStrip.h"

StripContainer::StripContainer()
{
    setTitle ("Channel strips");
}

void StripContainer::selectStripsInSpan (juce::Component& container, int screenX1, int screenX2)
{
    const int left = juce::jmin (screenX1, screenX2), right = juce::jmax (screenX1, screenX2);
    std::vector<ChannelStrip*> hit;
    for (auto* child : container.getChildren())
        if (auto* strip = dynamic_cast<ChannelStrip*> (child); strip != nullptr && strip->isVisible())
        {
            const int x = strip->getScreenX();
            if (x <= right && x + strip->getWidth() >= left)
                hit.push_back (strip);
        }
    std::sort (hit.begin(), hit.end(), [] (ChannelStrip* a, ChannelStrip* b)
               { return a->getX() < b->getX(); });
    const bool same = hit.size() == StripSelection::selectedStrips.size()
                      && std::all_of (hit.begin(), hit.end(), [] (ChannelStrip* s)
                                      { return s->selected; });
    if (same)
        return;
    StripSelection::clearSelection();
    for (auto* s : hit)
        s->setSelected (true);
    StripSelection::selectionAnchor = hit.empty() ? nullptr : hit.front();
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
        if (std::abs (e.getScreenX() - pressScreenX) <= dragSelectThreshold)
            return;
        dragSelecting = true;
    }
    selectStripsInSpan (*this, pressScreenX, e.getScreenX());
}

void StripContainer::mouseUp (const juce::MouseEvent&)
{
    dragSelecting = false;
}
