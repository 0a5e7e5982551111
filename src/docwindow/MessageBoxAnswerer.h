#pragma once
#include "platform/Questions.h"

// Questions of the program as real message boxes, for the program with windows.
class TMessageBoxAnswerer : public Questions::Answerer {
public:
    Questions::Button answer(const Questions::Question& Question) override;
};

// "description|*.ext|..." as a file-dialog filter ("description (*.ext);;...").
QString QtFilter(const QString& Filter);

// The save dialog of the set's data file.
void InstallSaveFileDialog();

// Qt's own texts (file dialogs, standard buttons, edit menus) in Polish, from Qt's
// translations ("qtbase_pl.qm" in Qt's translations folder, Debian's
// qt6-translations-l10n). The translator belongs to the application object. False, and
// Qt's English texts, when the translations are not installed.
bool InstallQtTranslations();
