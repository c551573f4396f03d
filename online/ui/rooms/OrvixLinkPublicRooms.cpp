#include "online/ui/rooms/OrvixLinkPanel.h"

namespace OrvixLinkUi
{
void Panel::buildNotInRoom (const OrvixLinkModel::State&) {}
void Panel::pasteRow (Card&) {}
void Panel::joinPastedLink() {}
void Panel::buildRooms (const OrvixLinkModel::State&) {}
} // namespace OrvixLinkUi
