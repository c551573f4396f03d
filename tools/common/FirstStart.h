#pragma once

// For a tool that starts the program in a private home: the first start's questions answered,
// so the program opens straight to its main window.

#include "app/ZantuSplash.h"
#include "common/base/DataFolders.h"

namespace toolstart
{
/** The language chosen and the donation notice seen, as after a first start. */
inline void markFirstStartDone()
{
    if (auto language = openLanguageSettings())
    {
        language->setValue ("langChosen", true);
        language->setValue ("helpLang", "en");
        language->saveIfNeeded();
    }
    const auto shown = donationShownFile();
    shown.getParentDirectory().createDirectory();
    shown.create();
}
} // namespace toolstart
