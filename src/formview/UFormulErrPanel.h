#pragma once
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "formview/UErrPanel.h"

class QTimer;
class TDataLink;
class TFormulData;
class TFormulField;

// What a click on a message of the document error panel does: Action 0 goes to Field (or,
// without one, shows Data). The panel hands over live objects it has just looked up by the
// document ID and field symbol its lines carry.
using TFormulErrActionHandler =
    std::function<void(QObject* Sender, const QString& Id, int Action, TFormulData* Data, TFormulField* Field)>;

// The program's handler; none at start (a click then does nothing). The document window
// installs its own.
extern TFormulErrActionHandler FormulErrorHandler;

// The usual handler: Action 0 on a field shows its document and moves the editor to the
// field (exceptions from either are swallowed, as a click must not fail); on a document it
// shows the document; other actions do nothing.
TFormulErrActionHandler MakeFormulErrorHandler(std::function<void(TFormulData* Data)> ShowDocument,
                                               std::function<void(TFormulField* Field)> GoToField);

// The registered procedure of every line: finds the line's document and field and calls
// the program's handler with them. Params: [document ID, full field symbol or empty].
void FormulErrProc(QObject* Sender, const QString& Id, std::uint8_t Action, const TArrayParams& Params);

// Kind of a line for a message type: -1 for no line.
int FormulErrKind(int ErrType);

// The check-message panel of the document window, bound to one document: its messages and
// those of its related documents, each field message introduced by the field's number.
class TFormulErrPanel : public TErrPanel {
    Q_OBJECT
public:
    explicit TFormulErrPanel(QWidget* Parent = nullptr);
    ~TFormulErrPanel() override;

    TFormulData* FormulData() const { return m_data; }
    void SetFormulData(TFormulData* Value);

    void RefreshErrors();
    void RefreshLater();
    void RestartRefresh();

    // The documents a line may name: the panel's and its related ones.
    TFormulData* FindDocument(const QString& ID) const;

    // What follows the first listed message of a field on its line (empty: nothing), e.g.
    // where a position that cannot be changed on the form is filled in.
    void SetFieldNote(std::function<QString(const TFormulField* Field)> Note) { m_fieldNote = std::move(Note); }

Q_SIGNALS:
    // After every rebuild of the list.
    void ErrorsRefreshed();

private:
    void RefreshTimer();
    void AddDocumentErrors(TFormulData* Data, const QString& Caption, int& W);
    void AddErrorItem(const QString& Id, const QString& DocID, TFormulField* Field, int Type, const QString& Text,
                      const QString& Prefix);

    QPointer<TFormulData> m_data;
    std::unique_ptr<TDataLink> m_link;
    std::function<QString(const TFormulField* Field)> m_fieldNote;
    QTimer* m_refresh;
};
