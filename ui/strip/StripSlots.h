#pragma once

// ui/strip: the actions on one channel strip's insert slots: the menu commands
// a slot chooser reports, the selection marks of the insert and send slots,
// copying, moving and removing inserts (the channel's: an effect that leaves a
// slot is handed to the engine once no slot points at it),
// moving or copying a section's slots onto another strip, and the insert-slot
// drag within a strip and onto another. The strip holds one, built over its
// channel, its insert and send sections, its insert menus and a Host the
// strip answers (the strips beside it, its repaint and row counts). Message
// thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

class Channel;
class ChannelStrip;
class InsertEffect;
class InsertsSection;
class SendsSection;
class StripInsertMenus;

class StripSlots
{
public:
    /** What the slot actions ask of the strip they belong to. */
    struct Host
    {
        virtual ~Host() = default;
        /** The strip itself, as the program-wide drag names its source and target. */
        virtual ChannelStrip& thisStrip() = 0;
        /** The strips shown in the same component as this one (this one among them), whose insert
            and send sections a drag or a transfer may land on. */
        virtual std::vector<ChannelStrip*> stripsInRow() const = 0;
        virtual void repaintStrip() = 0;
        /** Renews how many insert rows the strip shows. */
        virtual void updateInsertRows() = 0;
        /** Renews the source lists a send change may have altered. */
        virtual void refreshSourceLists() = 0;
    };

    /** Over the strip's channel, its sections and insert menus and host; all outlive this. */
    StripSlots (Channel& channel, InsertsSection& insertsSection, SendsSection& sends, StripInsertMenus& menus, Host& host)
        : channel (channel), insertsSection (insertsSection), sends (sends), menus (menus), host (host)
    {
    }

    // ---- insert slot actions (StripSlotActions.cpp) --------------------------------------------
    /** A menu command reported as the slot's choice (view switches, search entries): the chooser
        goes back to what the slot holds (a loading plug-in included); true when id was one. */
    bool handleInsertMenuCommand (int k, int id);
    /** Selection marks of insert slots 0..3 and send slots 4..7 (drawn as "slotSel"). */
    std::array<bool, 8> slotSelected {};
    void toggleSlotSelected (bool sends, int slot);
    void clearSlotSelection();
    void refreshSlotSelectionMarks();
    /** Inserts a copy of source's slot from (source may be this strip) at slot to, pushing the
        slots below down; without exact the copy goes no lower than the used span (the
        channel's Channel::copyInsertFrom, as moveInsert and removeInsert are). */
    void copyInsertFrom (ChannelStrip& source, int from, int to, bool exact);
    /** Moves an insert within this strip; no effect is retired. */
    void moveInsert (int from, int to);
    /** Removes the insert of slot n; the slots below move up. */
    void removeInsert (int n);
    /** Carries source's slot (or its selected slots, keeping their spacing) onto target from
        targetSlot, removing them from source unless copy; returns the source rows placed. */
    static std::vector<int> dropInsertRows (ChannelStrip& source, int sourceSlot, ChannelStrip& target, int targetSlot, bool copy);
    /** The strip beside this one whose insert list is under the screen point, and the row there. */
    std::pair<ChannelStrip*, int> slotTargetAt (juce::Point<int> screenPos) const;
    void beginInsertSlotDrag (int k, const juce::MouseEvent& e);
    void trackInsertSlotDrag (int k, const juce::MouseEvent& e);
    void dropInsertSlots (int k, const juce::MouseEvent& e);

    /** The program-wide insert-slot drag. */
    struct SlotDrag
    {
        bool active = false;
        juce::Component::SafePointer<ChannelStrip> source, target;
        int sourceSlot = -1, targetSlot = -1;
    };
    static SlotDrag slotDrag;

    // ---- a section's slots onto another strip (StripSlotTransfer.cpp) --------------------------
    /** Moves or copies all used inserts (kind 1) or sends (otherwise) onto target; returns how
        many arrived. */
    int transferSlots (ChannelStrip& target, int kind, bool copy);
    /** The release of an Insert or Sends header drag: the slots go to the strip whose section is
        under the point (kind 1 inserts, 2 sends). */
    void dropSectionSlotsAt (int kind, juce::Point<int> screenPos, bool copy);

private:
    Channel& channel;
    InsertsSection& insertsSection;
    SendsSection& sends;
    StripInsertMenus& menus;
    Host& host;

    JUCE_DECLARE_NON_COPYABLE (StripSlots)
};
