#pragma once
#include <QString>

class TFormulData;

// The caption of a document of a return set made from its alias and the filing mode
// (Joint: spouses jointly; Separate: spouses separately), e.g. "drugi PIT/B podatnika",
// "PIT-36 męża". Empty when the alias is none the set knows.
QString ShortCaptionText(const QString& Alias, bool Joint, bool Separate);

// Stores the document's short caption ("ShortUserCaption") from its alias, followed by
// " do: " and the captions of its main documents when the set holds more than one
// top-level document. A document whose alias is unknown keeps its caption.
void SetShortCaptionByAlias(TFormulData* Data, bool Joint, bool Separate);
