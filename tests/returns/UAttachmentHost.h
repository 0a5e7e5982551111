#pragma once
// A small set that runs an attachment on its own, as the program runs it but
// without the return it belongs to: the built-in definition in a document, bound
// to its registered module, with values set by field number, full passes and the
// check before printing, and the values and messages read back. A further form
// (another attachment, or a return) may join the set.
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include "platform/Currency.h"

class TFormulCalcManager;
class TFormulData;
class TFormulField;
class TFormulWindowController;
class TPITFormulCalc;

class TAttachmentHost {
public:
    // Opens the built-in definition Symbol ("PITO_15") under Alias (none: the symbol).
    explicit TAttachmentHost(const QString& Symbol, const QString& Alias = QString());
    ~TAttachmentHost();
    TAttachmentHost(const TAttachmentHost&) = delete;
    TAttachmentHost& operator=(const TAttachmentHost&) = delete;

    // The first document; nullptr when its definition could not be loaded.
    TFormulData* Data() const { return m_Data; }
    TPITFormulCalc* Calc() const;
    TFormulCalcManager& Manager() const;

    // Another built-in form in the same set under Alias, attached to Main when given.
    TFormulData* Add(const QString& Symbol, const QString& Alias, TFormulData* Main = nullptr);

    // Field FieldNo (or its switch Box) of Doc (nullptr: the first document).
    static TFormulField* Field(TFormulData* Doc, int FieldNo, int Box = 0);
    void Set(int FieldNo, const QString& Text, TFormulData* Doc = nullptr);
    void Check(int FieldNo, int Box, bool On = true, TFormulData* Doc = nullptr);
    // A full pass as typing into Changed starts it (0: nothing changed).
    void Recalc(int Changed = 0, TFormulData* Doc = nullptr);
    // The check before printing, final messages included.
    void FinalCheck(TFormulData* Doc = nullptr);

    QString Text(int FieldNo, TFormulData* Doc = nullptr) const;
    Currency Amount(int FieldNo, TFormulData* Doc = nullptr) const;
    // The messages on field FieldNo; 0: the document's own list.
    QStringList Messages(int FieldNo, TFormulData* Doc = nullptr) const;
    bool HasMessage(int FieldNo, const QString& Part, TFormulData* Doc = nullptr) const;

private:
    TFormulData* load(const QString& Symbol, const QString& Alias);
    TFormulData* doc(TFormulData* Doc) const { return Doc ? Doc : m_Data; }

    std::unique_ptr<TFormulWindowController> m_Controller;
    TFormulData* m_Data = nullptr;
};
