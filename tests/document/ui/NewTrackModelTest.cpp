/*
 * Checks the counting and the rules behind the new-track page without any user interface. The
 * model keeps settings for each track type, while the count being typed lives in a text field
 * outside it, so many calls take that text as an argument. The tests cover how the live text and
 * the stored counts combine, how limits apply, which types can be chosen, and what requests come
 * out.
 */
#include "document/ui/NewTrackModel.h"

#include <gtest/gtest.h>

namespace
{
/** The main window's limits: 16 Groups in all (none made yet), one Master already there. */
int mixerLimit (int type)
{
    // For Master, 0 means that no further one can be made, which is what makes that type
    // unavailable below.
    return type == TrackType::group ? 16 : type == TrackType::master ? 0
                                                                     : 128;
}

/** Edits a type as the page does: load its count into the field, let the user type, store. */
struct Editing
{
    NewTrackModel model { mixerLimit };
    juce::String field = "0";

    void select (int type)
    {
        // The stored settings are handed back unchanged, so only the count from the field is new.
        // Before the first selection editedType is negative and must not be used as an index,
        // hence the blank settings.
        const auto& s = model.editedType >= 0 ? model.typeSettings[(size_t) model.editedType] : TypeSettings {};
        // Storing has to come before editedType changes, or the old field's count would be saved
        // under the new type.
        model.storeEditedType (field, s.input, s.output, s.inputAscending, s.outputAscending);
        model.editedType = type;
        field = juce::String (model.loadedCount (type));
    }
};
} // namespace

TEST (NewTrackModel, countsSurviveCardChangesAndAreHeldToTheTypesLimit)
{
    Editing e;
    e.select (TrackType::audio);
    e.field = "12";
    e.select (TrackType::aux);
    EXPECT_EQ (e.field, "0") << "Aux keeps its own count";
    e.field = "3";
    // The 12 stored for Audio plus the 3 still in the Aux field.
    EXPECT_EQ (e.model.total (e.field), 15);
    EXPECT_EQ (createButtonText (e.model.total (e.field)), "Create 15");
    e.select (TrackType::audio);
    EXPECT_EQ (e.field, "12");

    // 40 typed for Group stays in the field but counts and stores 16; for Audio it stores 40.
    e.field = "40";
    e.select (TrackType::group);
    e.field = "40";
    EXPECT_EQ (e.model.countOf (TrackType::group, e.field), 16);
    e.select (TrackType::audio);
    EXPECT_EQ (e.model.typeSettings[(size_t) TrackType::group].count, 16);
    EXPECT_EQ (e.model.typeSettings[(size_t) TrackType::audio].count, 40);

    // An empty limit function leaves 128 as the ceiling, so "300" counts as 128. Text is read up
    // to the first character that is not a digit.
    NewTrackModel unlimited ({});
    unlimited.editedType = TrackType::audio;
    EXPECT_EQ (unlimited.liveCount ("300"), 128);
    EXPECT_EQ (unlimited.liveCount (""), 0);
    EXPECT_EQ (unlimited.liveCount ("12ab"), 12);
    EXPECT_EQ (createButtonText (0), "Create");
}

TEST (NewTrackModel, stepsStayWithinZeroAndTheLimit)
{
    NewTrackModel model (mixerLimit);
    model.editedType = TrackType::group;
    EXPECT_EQ (model.steppedCount ("0", -1), 0);
    EXPECT_EQ (model.steppedCount ("16", 1), 16);
    EXPECT_EQ (model.steppedCount ("40", 1), 16) << "a value above the limit counts as the limit";
    EXPECT_EQ (model.steppedCount ("40", -1), 15);
}

TEST (NewTrackModel, availabilityAndTheFirstCard)
{
    NewTrackModel model (mixerLimit);
    EXPECT_FALSE (model.isAvailable (TrackType::master));
    // The limit does not fall below 1 even though mixerLimit gives 0; availability is a separate
    // question.
    EXPECT_EQ (model.limitFor (TrackType::master), 1);
    EXPECT_EQ (model.firstAvailableType(), TrackType::audio);

    NewTrackModel onlyMasters ([] (int type)
                               { return type == TrackType::master ? 1 : 0; });
    EXPECT_EQ (onlyMasters.firstAvailableType(), TrackType::master);
    NewTrackModel none ([] (int)
                        { return 0; });
    // With nothing available, Audio is still returned, so the result is usable as a card but does
    // not promise that a track can be made.
    EXPECT_EQ (none.firstAvailableType(), TrackType::audio);
    EXPECT_TRUE (NewTrackModel ({}).isAvailable (TrackType::master));
}

TEST (NewTrackModel, requestsFollowTheTypeRulesInCardOrder)
{
    NewTrackModel model ({});
    EXPECT_TRUE (model.requests().empty());
    EXPECT_EQ (model.summary ("0"), "Nothing to create");

    // The values are count, input, output, input ascending, output ascending. Aux is stored first
    // on purpose: the requests still come out with Audio first.
    model.typeSettings[(size_t) TrackType::aux] = { 1, 5, 3, true, false };
    model.typeSettings[(size_t) TrackType::audio] = { 2, 3, 10, true, true };
    EXPECT_EQ (model.summary ("0"), "2 Audio  1 Aux");
    auto list = model.requests();
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].type, TrackType::audio);
    EXPECT_EQ (list[0].input, 3);
    EXPECT_TRUE (list[0].outputAscending);
    EXPECT_EQ (list[1].type, TrackType::aux);
    EXPECT_EQ (list[1].count, 1);

    // Instrument and Group take no input; Master is always 17 / Master 1 / off / off.
    model.typeSettings[(size_t) TrackType::instrument] = { 1, 4, 2, true, true };
    model.typeSettings[(size_t) TrackType::group] = { 2, 9, 6, true, false };
    model.typeSettings[(size_t) TrackType::master] = { 1, 4, 12, true, true };
    list = model.requests();
    ASSERT_EQ (list.size(), 5u);
    for (int type : { TrackType::instrument, TrackType::group })
    {
        // Indexing by type works because all five types now have a count; a type with 0 would be
        // left out and shift those after it.
        EXPECT_EQ (list[(size_t) type].input, 17);
        EXPECT_FALSE (list[(size_t) type].inputAscending);
        EXPECT_TRUE (list[(size_t) type].outputAscending == (type == TrackType::instrument));
    }
    const auto& master = list[4];
    EXPECT_EQ (std::make_tuple (master.input, master.output, master.inputAscending, master.outputAscending), std::make_tuple (17, 1, false, false));

    // The edited type counts from the field before anything is stored.
    model.editedType = TrackType::audio;
    // Audio has 2 stored, but as the edited type it takes the 7 from the field; the others use
    // their stored counts.
    EXPECT_EQ (model.summary ("7"), "7 Audio  1 Instrument  1 Aux  2 Group  1 Master");
}
