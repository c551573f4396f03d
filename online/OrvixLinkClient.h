#pragma once

// online (library zantu_online): the online client, the one owner of the
// networking library's handle, with the account and the rooms it serves.
// Services layer: net/orvixlink, the engine's room bridge and platform; no
// GUI. Until the client arrives only its lifetime is the program's (this
// header). Message thread.

/** The online client: while it lives it may serve room audio through the engine's room bridge.
    Only its lifetime belongs to the program until the online client arrives; the main window
    deletes it once the bridge is cut. */
class OrvixLinkClient
{
public:
    virtual ~OrvixLinkClient();
};
