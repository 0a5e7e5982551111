#pragma once
#include <QString>

class QWidget;
class TFormulData;

// A help button of a return's dialog or pop-up frame: Doc's help file at its index page
// and Anchor, through the help service; says that the text is not available when there
// is no document, no help file, no help service, or the help cannot be opened.
void ShowFormHelp(QWidget* Owner, const TFormulData* Doc, const QString& Anchor);
