#pragma once

class QWidget;

namespace kavel {

// Replaces every caption, hint and item text of a window and its controls by
// its translation in the language in use. Each text's English source is
// remembered on its control, so translating again after a switch of
// language starts from English, whatever language the text was shown in.
// Texts that are no catalog entry (file names, numbers) stay as they are.
// Controls whose texts are put together at run time recompute them on the
// QEvent::LanguageChange the window receives first.
void TranslateWindow(QWidget* window);

// Remembers the English sources of the texts the window shows now; called
// before the language is switched, so texts set since the last translation
// are known by their source too.
void RememberWindowTexts(QWidget* window);

}  // namespace kavel
