#pragma once

// ui/strip: the strips' list rebuilds and row counts: queueing a strip's input
// or send lists on the rebuild queue (ui/controls/ListRebuildQueue.h, which
// runs the rebuilds later, once per strip and list), the source-list signature
// that decides when every strip's lists must be rebuilt, and the mixer-wide
// count of visible insert and send rows. The entry points take the strip they
// start from (null is ignored) and reach the strips beside it. Message thread.

class ChannelStrip;

struct StripListQueue
{
    static void queueListRebuild (ChannelStrip* strip, bool sends);
    /** Points the rebuild queue at the strips' list rebuilds (once; whoever queues a strip). */
    static void installListRebuildHooks();
    static void refreshSourceListsIfChanged (ChannelStrip* strip);
    static void updateVisibleInsertSlots (ChannelStrip* strip);
    static void updateVisibleSendSlots (ChannelStrip* strip);
};
