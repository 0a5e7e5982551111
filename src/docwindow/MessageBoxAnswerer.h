#pragma once
#include "platform/Questions.h"

// Questions of the program as real message boxes, for the program with windows.
class TMessageBoxAnswerer : public Questions::Answerer {
public:
    Questions::Button answer(const Questions::Question& Question) override;
};

// While one lives, the boxes asked block no other window: the asker keeps the input from
// those windows meanwhile, so that the keys typed into them before a box has the keyboard
// are not lost.
class TBoxesBlockNoWindow {
public:
    TBoxesBlockNoWindow();
    ~TBoxesBlockNoWindow();
    TBoxesBlockNoWindow(const TBoxesBlockNoWindow&) = delete;
    TBoxesBlockNoWindow& operator=(const TBoxesBlockNoWindow&) = delete;

private:
    bool m_Before;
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
