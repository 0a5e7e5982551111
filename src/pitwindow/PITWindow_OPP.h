#pragma once
#include <QDialog>
#include <QHash>
#include <QString>

class QRadioButton;
class TFrame_HTML;
class TForm_PITWindow;
class TStringList;

// The organisation the program offers a direct donation to.
struct TDonationPayee {
    QString NameAndAddress;
    QString Account;
    QString Title;
    QString KRS;
    QString WebPage;   // the organisation's donation page
};
const TDonationPayee& DonationPayee();

// The fields of a general payment form ("BPW5_1"): 1 and 2 the payee, 4 the account,
// 11 and 12 the title. Empty optional lines are left out.
struct TTransferFields {
    QString Name, Name2, Account, Title, Title2;
};
// The form as "[BEGINDATA]" blocks.
void MakeTransferBlocks(const TTransferFields& Fields, TStringList& Lines);

// "Przelew dla OPP".
class TForm_PrzelewDlaOPP : public QDialog {
    Q_OBJECT
public:
    explicit TForm_PrzelewDlaOPP(QWidget* Owner);
    // 0: the internet transfer, 1: the payment form to print.
    int Choice() const;

private:
    QRadioButton* m_Internet = nullptr;
    QRadioButton* m_Form = nullptr;
};

// The donation-transfer command of the window.
void l_DzieloPomocy_przelewClick(TForm_PITWindow* Window);

// The items of an HTML command's argument: "&" and blanks separate, a quoted item keeps
// them. Names are matched without regard to case.
QHash<QString, QString> SplitHTMLCommandArgument(const QString& Argument);
// "PITHTMLProc": cmd=BPW with Nazwa, Nazwa2, Konto, Tytul, Tytul2 opens such a form.
void PITHTMLProc(TFrame_HTML* Frame, const QString& Argument);
// Registers "PITHTMLProc" with the HTML frames.
void RegisterPITHTMLCommand();

// The update-information address the window gives the update: the product's, with the
// "InfoactCount" counter appended while it is 0 or 1.
QString DoGetInfoactURL();
