/*
 * Builds two modal dialogs, one opened from the other. ShowAboutWindow runs the first, whose
 * constructor fills one tab from GetVersionInfo and a second with a credit for the library; links
 * leave the program through ShellOpen and SendMailTo. An event filter on Label6 turns a left click
 * into a TPsalm window, run on top of the first and filled from PsalmText. Both dialogs live on
 * the stack and exec returns only when they close, so their child widgets are freed on return.
 */
#include "help/Info_Form.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/UQORUtils.h"
#include "foundation/UVersionInfo.h"
#include "platform/Clock.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Address and text are escaped so that an ampersand, quote or angle bracket in them stays text.
// Both go in through one arg call, so a %2 inside the address is not taken for the second
// placeholder.
QLabel* linkLabel(QWidget* Parent, const QString& Name, const QString& Address, const QString& Text)
{
    auto* l = new QLabel(u"<a href=\"%1\">%2</a>"_s.arg(Address.toHtmlEscaped(), Text.toHtmlEscaped()), Parent);
    l->setObjectName(Name);
    l->setTextFormat(Qt::RichText);
    // QLabel emits linkActivated only while it does not open links itself; with true here the
    // handler below would not be reached.
    l->setOpenExternalLinks(false);
    connectCommand(l, &QLabel::linkActivated, l, [](const QString& Link) { ShellOpen(Link); });
    return l;
}
}

Tform_info::Tform_info(QWidget* Parent)
    : TQORForm(Parent, Qt::Dialog)
{
    setObjectName(u"form_info"_s);
    setWindowTitle(u"O programie"_s);
    setFixedSize(314, 429);
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    layout->addWidget(PageControl1, 1);

    const TVersionInfo& version = GetVersionInfo();
    // Made without a parent: addTab further down hands the page to the tab widget, which then owns
    // it and its labels.
    auto* page1 = new QWidget;
    auto* p1 = new QVBoxLayout(page1);
    auto* icon = new QLabel(page1);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    p1->addWidget(icon);
    l_Apl = new QLabel(page1);
    l_Apl->setObjectName(u"l_Apl"_s);
    l_Apl->setWordWrap(true);
    l_Apl->setStyleSheet(u"font-weight: bold;"_s);
    l_Apl->setText(u"%1 %2\r\n%3"_s.arg(version.GetProductName(), version.GetProductVersion(), version.GetComments()));
    p1->addWidget(l_Apl);
    l_Version = new QLabel(page1);
    l_Version->setObjectName(u"l_Version"_s);
    // The file date is a count of days from 30 December 1899, with the time of day as its
    // fraction, which the cast drops: 39448.75 becomes 39448 and shows as 01-01-2008. Zero or less
    // leaves the date empty, while the label keeps its wording.
    const double serial = version.GetFileDate();
    const QString date = serial > 0 ? QDate(1899, 12, 30).addDays(qint64(serial)).toString(u"dd-MM-yyyy"_s) : QString();
    l_Version->setText(u"kompilacja: %1 data: %2"_s.arg(version.GetFileVersion(), date));
    p1->addWidget(l_Version);
    auto* about = new QLabel(u"Program do wypełniania, sprawdzania i zapisywania zeznań podatkowych "
                             u"w podatku dochodowym od osób fizycznych za rok 2007."_s,
                             page1);
    about->setWordWrap(true);
    p1->addWidget(about);
    // The maker's block.
    p1->addWidget(new QLabel(u"Qorva sp. z o.o."_s, page1));
    auto* mail = new QLabel(u"<a href=\"mailto:pomoc@qorva.pl\">pomoc@qorva.pl</a>"_s, page1);
    mail->setObjectName(u"Label1"_s);
    // The activated link is ignored and the recipient is given again here, so a new address has to
    // be changed both in the label's text and in this call.
    connectCommand(mail, &QLabel::linkActivated, mail, [] { SendMailTo(u"pomoc@qorva.pl"_s, QString(), QString()); });
    p1->addWidget(mail);
    p1->addWidget(new QLabel(u"tel. (22) 000 00 00"_s, page1));
    p1->addWidget(linkLabel(page1, u"Label4"_s, u"https://www.qorva.pl/"_s, u"www.qorva.pl"_s));
    Label6 = new QLabel(u"Autor: zespół programistów Qorva"_s, page1);
    Label6->setObjectName(u"Label6"_s);
    Label6->setCursor(Qt::ArrowCursor);
    // QLabel has no signal for a plain click, so the mouse release is caught in eventFilter; the
    // arrow cursor gives no hint that a click does anything.
    Label6->installEventFilter(this);
    p1->addWidget(Label6);
    p1->addStretch(1);
    PageControl1->addTab(page1, u"O programie"_s);

    auto* page2 = new QWidget;
    page2->setObjectName(u"Frame_QtInfo"_s);
    auto* p2 = new QVBoxLayout(page2);
    auto* thanks = new QLabel(u"Okna, strony i wydruki programu powstają dzięki bibliotece Qt, "
                              u"rozpowszechnianej na licencji GNU LGPL w wersji 3. Dziękujemy jej autorom."_s,
                              page2);
    thanks->setWordWrap(true);
    p2->addWidget(thanks);
    p2->addWidget(new QLabel(u"Wersja biblioteki: %1"_s.arg(QString::fromLatin1(qVersion())), page2));
    p2->addWidget(linkLabel(page2, u"Label3"_s, u"https://www.qt.io/"_s, u"www.qt.io"_s));
    p2->addStretch(1);
    PageControl1->addTab(page2, u"Biblioteka Qt"_s);
    PageControl1->setCurrentIndex(0);

    auto* ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"OKButton"_s);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}

// The event type is tested before the cast, since only a mouse event may be read as QMouseEvent. A
// left release on Label6 is used up here, after the psalm window has closed; other buttons and
// other events go on to the base class.
bool Tform_info::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Label6 && Event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        TPsalm psalm(this);
        psalm.exec();
        return true;
    }
    return TQORForm::eventFilter(Watched, Event);
}

QString PsalmText()
{
    // The adjacent literals join into one string, so the suffix on the last piece covers them all.
    // Line ends stand only where a \n is written, and TPsalm shows them unwrapped.
    return u"Psalm 23\n\n"
           u"Pan jest pasterzem moim, na niczem mi nie zejdzie.\n"
           u"Na pastwiskach zielonych pasie mię; prowadzi mię nad wody spokojne.\n"
           u"Duszę moję posila; prowadzi mię ścieszkami sprawiedliwości dla imienia swego.\n"
           u"Choćbym szedł doliną cienia śmierci, nie będę się bał złego;\n"
           u"albowiem ty jesteś ze mną, laska twoja i kij twój, te mię cieszą.\n"
           u"Gotujesz przedemną stół przeciwko nieprzyjaciołom moim;\n"
           u"namaściłeś olejkiem głowę moję, kielich mój opływa.\n"
           u"Zaiste dobroć i miłosierdzie twoje pójdą za mną przez wszystkie dni żywota mego,\n"
           u"a mieszkać będę w domu Pańskim na długie czasy.\n\n"
           u"(Biblia Gdańska, 1632)"_s;
}

TPsalm::TPsalm(QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName(u"Psalm"_s);
    setWindowTitle(u" ..."_s);
    QFont f(u"Times New Roman"_s);
    f.setPixelSize(13);
    f.setItalic(true);
    setFont(f);
    auto* layout = new QVBoxLayout(this);
    auto* memo = new QPlainTextEdit(PsalmText(), this);
    memo->setObjectName(u"Memo1"_s);
    memo->setFont(f);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    // Keeps each line of the text on one row; in a window too narrow for it the memo scrolls
    // sideways instead of breaking the line.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setMinimumSize(560, 280);
    layout->addWidget(memo);
    auto* close = new QPushButton(u"Zamknij"_s, this);
    close->setObjectName(u"Button1"_s);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignHCenter);
}

void ShowAboutWindow()
{
    // With no active window the parent is null and the dialog opens as a window of its own.
    Tform_info window(QApplication::activeWindow());
    window.exec();
}
