// Panel operations of the invitations and the friends list; empty until they are built.

#include "online/ui/rooms/OrvixLinkPanel.h"

namespace OrvixLinkUi
{
void Panel::buildInvitations (const OrvixLinkModel::State&) {}
void Panel::buildFriends (const OrvixLinkModel::State&) {}
void Panel::sendFriendRequest() {}
} // namespace OrvixLinkUi
