#pragma once
#include <QString>

#include "platform/QORError.h"

// An amount past what the program's money holds. The calculation that meets it names the
// document and the position it was computing, so that the message says where.
class EAmountOverflow : public EQORError {
public:
    EAmountOverflow()
        : EQORError(QStringLiteral("Przekroczenie zakresu kwoty."))
    {
    }
    // Position: the position as the form prints it, Key the field's full symbol.
    EAmountOverflow(const QString& DocumentID, const QString& Key, const QString& Position)
        : EQORError(QStringLiteral("Przekroczenie zakresu kwoty w poz. %1.").arg(Position))
        , m_documentID(DocumentID)
        , m_key(Key)
    {
    }
    // Empty while no calculation has named its place.
    const QString& DocumentID() const { return m_documentID; }
    const QString& Key() const { return m_key; }

private:
    QString m_documentID;
    QString m_key;
};
