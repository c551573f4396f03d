#pragma once

// The Media window's side list model: the library views and playlists of its
// Content, painted with the shown view, the drop target of a drag and the
// "+ New Playlist" row a file drop would use; clicks show a view, open the
// playlist menu or run an action row. Message thread.

#include "media/ui/RecorderContent.h"

namespace RecorderUi
{
class Content::SideModel : public juce::ListBoxModel
{
public:
    explicit SideModel (Content& c) : content (c) {}
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::String getNameForRow (int row) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void backgroundClicked (const juce::MouseEvent&) override;

private:
    Content& content;
};
} // namespace RecorderUi
