/*
 * Builds payment slips, for a donation or at the request of an HTML page, and opens them in the
 * tax-return window. Both routes fill a TTransferFields and go through MakeTransferBlocks, whose
 * text lines the window then loads in place of a data file. The donation command first asks in a
 * small dialog whether to open a web page or a slip, while the page command takes its fields from
 * an argument string. RegisterPITHTMLCommand has to run before a page can reach PITHTMLProc by
 * name. DoGetInfoactURL stands apart and only composes an address.
 */
#include "pitwindow/PITWindow_OPP.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "formengine/UDataTransfer.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UProduct.h"
#include "foundation/UQORUtils.h"
#include "docwindow/FormulWindow_Frame.h"
#include "help/HTML_Frame.h"
#include "pitwindow/PITWindow_Form.h"
#include "docwindow/UFormulWindowController.h"

using namespace Qt::StringLiterals;

const TDonationPayee& DonationPayee()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const TDonationPayee payee{u"Fundacja Dzieło Pomocy, ul. Polna 1, 00-001 Warszawa"_s,
                                      u"61109010140000071219812874"_s, u"Darowizna na cele statutowe"_s,
                                      u"0000123456"_s, u"https://www.qorva.pl/darowizna"_s};
    return payee;
}

// The document is wrapped in a set because the set is what writes the blocks; from AddDoc on the
// set owns it. Fields 1, 4 and 11 are written even when empty.
void MakeTransferBlocks(const TTransferFields& F, TStringList& Lines)
{
    auto doc = std::make_unique<TDoc>();
    doc->SetProjectSymbol(u"BPW5_1"_s);
    doc->SetAlias(u"BPW"_s);
    doc->SetQuotedText(1, F.Name);
    if (!F.Name2.isEmpty())
        doc->SetQuotedText(2, F.Name2);
    doc->SetQuotedText(4, F.Account);
    doc->SetQuotedText(11, F.Title);
    if (!F.Title2.isEmpty())
        doc->SetQuotedText(12, F.Title2);
    TSetDocs set;
    set.AddDoc(std::move(doc));
    set.WriteBlocks(Lines);
}

TForm_PrzelewDlaOPP::TForm_PrzelewDlaOPP(QWidget* Owner)
    : QDialog(Owner)
{
    setObjectName(u"Form_PrzelewDlaOPP"_s);
    setWindowTitle(u"Przelew dla OPP"_s);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(u"Rodzaj przelewu:"_s, this);
    group->setObjectName(u"RadioGroup1"_s);
    auto* g = new QVBoxLayout(group);
    m_Internet = new QRadioButton(u"1. Przelew internetowy - otworzy stronę organizacji"_s, group);
    m_Internet->setObjectName(u"rb_Internet"_s);
    m_Form = new QRadioButton(u"2. Przelew / wpłata - otworzy blankiet do wydruku"_s, group);
    m_Form->setObjectName(u"rb_Blankiet"_s);
    m_Internet->setChecked(true);
    g->addWidget(m_Internet);
    g->addWidget(m_Form);
    layout->addWidget(group);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(u"&Twórz"_s, this);
    ok->setObjectName(u"b_OK"_s);
    ok->setDefault(true);
    auto* cancel = new QPushButton(u"Anuluj"_s, this);
    cancel->setObjectName(u"b_Cancel"_s);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TForm_PrzelewDlaOPP::Choice() const { return m_Form->isChecked() ? 1 : 0; }

void l_DzieloPomocy_przelewClick(TForm_PITWindow* Window)
{
    int choice = -1;
    {
        // The inner scope destroys the dialog before a browser or another window is opened.
        TForm_PrzelewDlaOPP dialog(Window);
        if (dialog.exec() != QDialog::Accepted)
            return;
        choice = dialog.Choice();
    }
    const TDonationPayee& payee = DonationPayee();
    if (choice == 0) {
        ShellOpen(payee.WebPage);
        return;
    }
    // The payee the donation table preselects, else the program's own organisation.
    QString nameAndAddress = payee.NameAndAddress, account = payee.Account;
    if (PITWindowServices().PreselectedDonationTarget)
        PITWindowServices().PreselectedDonationTarget(nameAndAddress, account);
    TStringList lines;
    // The KRS number belongs to the program's own organisation only.
    const QString krs = account == payee.Account ? u"KRS:"_s + payee.KRS : QString();
    // For an account other than the built-in one krs is empty, so field 12 is left out of the
    // slip.
    MakeTransferBlocks({nameAndAddress, QString(), account, payee.Title, krs}, lines);
    // A window without tabs takes the slip itself. With tabs open, or with no window given, the
    // slip goes to the single window, which may ask to save its set first.
    if (Window && Window->Frame().TabCount() == 0) {
        TFrame_FormulWindow& frame = Window->Frame();
        frame.Controller().LoadDataFile(QString(), false, &lines, false, true, true);
        Window->RecaptionByFilingMode();
        Window->UpdatePanels();
        return;
    }
    OpenBeginDataInPITWindow(lines);
}

// One pass from left to right. For example, cmd=BPW&"Nazwa=A & B" gives cmd with BPW and nazwa
// with A & B. A quote has this meaning only as the first character of an item; later ones are
// plain text.
QHash<QString, QString> SplitHTMLCommandArgument(const QString& Argument)
{
    QHash<QString, QString> items;
    auto separator = [](QChar C) { return C == u'&' || C.unicode() <= u' '; };
    qsizetype i = 0;
    const qsizetype n = Argument.size();
    while (i < n) {
        while (i < n && separator(Argument[i]))
            ++i;
        if (i >= n)
            break;
        QString item;
        if (Argument[i] == u'"') {
            ++i;
            while (i < n) {
                if (Argument[i] == u'"') {
                    // A doubled quote inside a quoted item stands for one quote character; a
                    // single one closes the item. An item left unclosed runs to the end of the
                    // argument.
                    if (i + 1 < n && Argument[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += Argument[i++];
            }
        }
        // Reads an unquoted item, and also joins text that directly follows a closing quote:
        // "a=b"c becomes a=bc.
        while (i < n && !separator(Argument[i]))
            item += Argument[i++];
        // Only the first equals sign splits, so a=b=c gives the value b=c. An item without one is
        // stored with a null value.
        const qsizetype eq = item.indexOf(u'=');
        const QString name = (eq < 0 ? item : item.left(eq)).toLower();
        // The first of several items with the same name wins.
        if (!items.contains(name))
            items.insert(name, eq < 0 ? QString() : item.mid(eq + 1));
    }
    return items;
}

void PITHTMLProc(TFrame_HTML* Frame, const QString& Argument)
{
    const QHash<QString, QString> items = SplitHTMLCommandArgument(Argument);
    // Names ignore case, but the value BPW has to match exactly.
    if (items.value(u"cmd"_s) != u"BPW"_s)
        return;
    auto* window = Frame ? qobject_cast<TForm_PITWindow*>(Frame->window()) : nullptr;
    if (!window)
        return;
    // Keys are stored in lower case, hence the toLower. A missing item gives an empty string,
    // which for the optional fields leaves the line out.
    auto value = [&](const QString& Name) {
        return QString(items.value(Name.toLower())).replace(u"&nbsp;"_s, u" "_s, Qt::CaseInsensitive);
    };
    TStringList lines;
    MakeTransferBlocks({value(u"Nazwa"_s), value(u"Nazwa2"_s), value(u"Konto"_s), value(u"Tytul"_s), value(u"Tytul2"_s)},
                       lines);
    // A slip a file's page made carries, among its messages, where its payee came from.
    QString origin = Frame->PageOrigin();
    // A file's name is the user's to choose; it never breaks the block's lines.
    for (QChar& c : origin)
        if (c.unicode() < 0x20)
            c = u' ';
    if (!origin.isEmpty() && lines.Count() > 0 && lines[lines.Count() - 1] == u"[ENDDATA]"_s) {
        // Both inserts go just before the closing line. With 10 lines, [PARAM] lands at index 9
        // and moves [ENDDATA] to 10; the message then lands at 10, between the two.
        lines.Insert(lines.Count() - 1, u"[PARAM]"_s);
        lines.Insert(lines.Count() - 1,
                     u"Err1=Odbiorcę i numer rachunku tego blankietu podała strona pomocy dołączona do pliku \"%1\", "
                     u"nie program. Sprawdź je przed wpłatą."_s.arg(origin));
    }
    OpenBeginDataInPITWindow(lines);
}

void RegisterPITHTMLCommand() { RegisterHTMLCommand(u"PITHTMLProc"_s, &PITHTMLProc); }

QString DoGetInfoactURL()
{
    QString url = ProductInfoactURL();
    const QVariant count = ApliParams()->GetParam(u"InfoactCount"_s);
    bool ok = false;
    // A missing or non-numeric counter, or one other than 0 and 1, leaves the address as it is.
    const int n = count.isValid() ? count.toString().trimmed().toInt(&ok) : -1;
    if (ok && (n == 0 || n == 1))
        url += QString::number(n);
    return url;
}
