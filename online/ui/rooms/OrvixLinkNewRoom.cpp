/*
 * Definitions of the new-room form's panel operations, both with empty bodies.
 */
#include "online/ui/rooms/OrvixLinkPanel.h"

namespace OrvixLinkUi
{
void Panel::buildForm (const OrvixLinkModel::State&) {}
void Panel::submitNewRoom() {}
} // namespace OrvixLinkUi
