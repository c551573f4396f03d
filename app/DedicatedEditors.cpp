/*
 * Registers two editor makers, under the ids 37 and 116, with the effect editor factory.
 */
#include "app/DedicatedEditors.h"

#include "effects/fxchain/ui/StripContent.h"
#include "ui/controls/EffectEditorFactory.h"
#include "ui/editors/DjFxEditor.h"

void installDedicatedEffectEditors()
{
    registerEffectEditorMaker (37, ChannelStrip::makeChannelStripEffectEditor);
    registerEffectEditorMaker (116, DjFxUi::makeDjFxEditor);
}
