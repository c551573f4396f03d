#pragma once

// The first-start question "Language / Bahasa": English or Indonesian. The
// answer is applied at once (uiLanguage and the framework's own texts), stored
// in the language settings file ("helpLang", "langChosen") and in the main
// settings file ("helpLang", which the main window reads), and then the
// continuation runs, so that everything built after it is in the chosen
// language. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace LanguageChoice
{
/** Result codes of the two buttons; 0 (Escape, or no box) means English. */
inline constexpr int englishResult = 1;
inline constexpr int indonesianResult = 2;

/** Shows the question without blocking; the continuation runs after the answer, once. */
void ask (std::function<void()> continuation);

/** Applies and stores the answer of the question, then runs the continuation. */
void onChosen (int result, const std::function<void()>& continuation);

/** The options of the question's message box. */
juce::MessageBoxOptions makeQuestion();

/** Gives the box's two buttons the results above; Escape stays with result 0. */
void giveButtonsTheirOwnResults (juce::AlertWindow& box);
} // namespace LanguageChoice
