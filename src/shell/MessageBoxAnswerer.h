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
