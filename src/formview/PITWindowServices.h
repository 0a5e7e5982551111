#pragma once
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/Currency.h"

class QWidget;
class TDocumentList;
class TFormulData;
class TForm_PITWindow;
class TStringList;

// What the tax-return window asks of the rooms around it. The window's own room, the
// return modules and the update each install their part at start-up; the window
// calls only what is installed.

// The featured organisation named by the information file ("KRS.htm": the KRS number,
// "wyłączność", "blokadaPólOPP", "dolnyLimitOPP=<amount>"; lines 2 to 4 optional).
struct TFeaturedOPP {
    QString KRS;
    bool Only = false;
    bool FieldsLocked = false;
    bool MinimumSet = false;
    Currency Minimum = Currency::fromInteger(5);
};

// What the window asks of the return-set services; each can be replaced (tests, and the
// return-set dialogs once they are there).
struct TPITWindowServices {
    // The chooser of saved sets: the chosen file, or empty; UseFileDialog set when the
    // user asked for the ordinary file dialog instead. Without a chooser: the file dialog.
    std::function<QString(QWidget* Owner, bool& UseFileDialog)> ChooseSavedForms;
    // The open dialog: the chosen file, empty when cancelled.
    std::function<QString(QWidget* Owner, const QString& Title, const QString& Folder, const QString& FileName)>
        OpenDataDialog;
    // The save dialog: the name typed (no folder, no extension), empty when cancelled.
    std::function<QString(QWidget* Owner, const QString& DefaultName)> AskSaveFormsName;
    // Puts the saved file into the index of saved sets.
    std::function<void(const QString& FileName, const QString& IndexName)> UpdateSavedFormsIndex;
    // The featured organisation of the information file: the lines of its "KRS.htm".
    std::function<void(const TFeaturedOPP& Featured)> ApplyFeaturedOPP;
    // KRS numbers the portal archive adds to the organisations offered.
    std::function<void(const QStringList& KRS)> AddExtraOPP;
    // The short caption of a document from its alias and filing mode.
    std::function<void(TFormulData* Document, bool Joint, bool Separate)> SetShortCaptionByAlias;
    // The new-return wizard: true when the user accepted; Documents and the six filing
    // flags (alone, jointly, jointly with a deceased spouse, single parent, separately,
    // separation) in and out; PayerData receives the accounting-office selection.
    std::function<bool(TForm_PITWindow* Window, TDocumentList* Documents, bool Modify, bool& Alone,
                       bool& Jointly, bool& Jointly6a, bool& SingleParent, bool& Separately, bool& Separation,
                       TStringList* PayerData)>
        RunNewReturnWizard;
    // The online update started by the user from Window with the update address.
    std::function<void(QWidget* Window, const QString& InfoURL)> UpdateProgramNow;
    // The automatic update check, offered once the window is active.
    std::function<void(QWidget* Window, const QString& InfoURL)> AutoCheckForUpdate;
    // Loads the donation-payee table once (at the first window's creation).
    std::function<void()> LoadDonationTargets;
    // The table's preselected payee: false when none is.
    std::function<bool(QString& NameAndAddress, QString& Account)> PreselectedDonationTarget;
};
TPITWindowServices& PITWindowServices();

// Shows the OPP list in browse mode, modally over Owner, captioned Caption or, when that is
// empty, "Dane OPP" or "Spis niektórych OPP" (the returns install it); without it the
// links to the list do nothing.
std::function<void(QWidget* Owner, const QString& Caption)>& ShowOPPListHook();
