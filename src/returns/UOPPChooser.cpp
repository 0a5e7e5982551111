/*
 * Runs the window in which the user reads, searches or draws at random from the list of
 * organisations and picks one by clicking its name. Pages are HTML built by the TSpisOPP the
 * window owns; ShowPage puts one in the viewer, whose loadResource then asks the window for style
 * sheets and pictures. Links come back through FrameViewer1HotSpotTargetClick, which turns the
 * page, stores the chosen number and closes, or passes web and mail links on. Searching and
 * drawing change the TSpisOPP first and then show page 1. ChooseOPP turns the stored number into a
 * name and KRS while the window still exists.
 */
#include "UOPPChooser.h"
#include "foundation/UCommand.h"

#include "formview/PITWindowServices.h"

#include "foundation/ULoadBudget.h"
#include "foundation/UQORUtils.h"
#include "platform/Codec1250.h"
#include "platform/Random.h"
#include "platform/TextDocumentPicture.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString RandomCaption = u"&Wybierz losowo"_s;
const QString AllCaption = u"Pokaż &wszystkie"_s;

bool startsWithCI(const QString& text, QLatin1StringView prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// The number after a link prefix; 0 when it is not a positive whole number.
int numberAfter(const QString& text, qsizetype from)
{
    // Text such as "3x", or a number too large for int, fails the conversion and gives 0 as well,
    // which callers take as "do nothing".
    bool ok = false;
    const int n = text.mid(from).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

const QRegularExpression& mailAddress()
{
    // Neither side of the @ may hold ? & , or %, so a link with added headers ("?subject=...") or
    // a second address after a comma does not match.
    static const QRegularExpression re(u"^[^\\s@?&,;:<>\"'()\\[\\]\\\\%]+@[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?$"_s);
    return re;
}

} // namespace

bool IsOpenableOPPLink(const QString& Target)
{
    if (startsWithCI(Target, "mailto:"_L1))
        return mailAddress().match(Target.mid(7)).hasMatch();
    if (!startsWithCI(Target, "http://"_L1) && !startsWithCI(Target, "https://"_L1))
        return false;
    // Strict mode reports malformed text as invalid, where the tolerant mode would try to mend it.
    // An address with a user name before the host is refused too.
    const QUrl url(Target, QUrl::StrictMode);
    // A host without a dot is what a doubled scheme ("http://https:...") leaves.
    return url.isValid() && url.host().contains(u'.') && url.userInfo().isEmpty();
}

// --- TOPPViewer ---------------------------------------------------------------

TOPPViewer::TOPPViewer(TForm_SpisOPP* form) : QTextBrowser(form), FForm(form)
{
    setObjectName(u"FrameViewer1"_s);
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant TOPPViewer::loadResource(int type, const QUrl& name)
{
    const QString text = name.toString();
    if (type == QTextDocument::ImageResource) {
        // A picture of the list's container pays from a load of its own, named after it.
        const QByteArray bytes = FForm->FrameViewer1ImageRequest(text);
        TLoadBudget budget(FForm->SpisOPP().ModuleFile(), bytes.size());
        QImage picture;
        // A missing record or a failed decode leaves the picture null, so one bad banner does not
        // stop the rest of the page.
        try {
            if (!bytes.isEmpty())
                picture = DecodeChargedPicture(bytes, budget);
        } catch (const EQORError&) {
        }
        return PictureForTextDocument(picture);
    }
    return FForm->FrameViewer1StringsRequest(text);
}

// --- TForm_SpisOPP ------------------------------------------------------------

TForm_SpisOPP::TForm_SpisOPP(QWidget* parent) : QDialog(parent), FSpisOPP(std::make_unique<TSpisOPP>())
{
    setObjectName(u"Form_SpisOPP"_s);
    setWindowTitle(u"Wybór OPP dla 1% podatku"_s);
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(QFont(u"Arial"_s));
    resize(765, 520);
    setMinimumWidth(570);

    p_top = new QWidget(this);
    p_top->setObjectName(u"p_top"_s);
    auto* top = new QHBoxLayout(p_top);
    top->addWidget(new QLabel(u"Szukaj:"_s, p_top));
    e_Szukaj = new QLineEdit(p_top);
    e_Szukaj->setObjectName(u"e_Szukaj"_s);
    top->addWidget(e_Szukaj, 1);
    auto* hint = new QLabel(u"(wpisz dowolne słowa)"_s, p_top);
    QFont italic = hint->font();
    italic.setItalic(true);
    hint->setFont(italic);
    top->addWidget(hint);
    buttonPowieksz = new QToolButton(p_top);
    buttonPowieksz->setObjectName(u"buttonPowieksz"_s);
    buttonPowieksz->setText(u"A+"_s);
    buttonPowieksz->setToolTip(u"Powiększenie czcionek"_s);
    top->addWidget(buttonPowieksz);
    buttonPomniejsz = new QToolButton(p_top);
    buttonPomniejsz->setObjectName(u"buttonPomniejsz"_s);
    buttonPomniejsz->setText(u"A-"_s);
    buttonPomniejsz->setToolTip(u"Pomniejszenie czcionek"_s);
    top->addWidget(buttonPomniejsz);
    b_losowo = new QPushButton(RandomCaption, p_top);
    b_losowo->setObjectName(u"b_losowo"_s);
    // Push buttons in a dialog are auto-default, so without this Enter in the search box could
    // start a random draw.
    b_losowo->setAutoDefault(false);
    top->addWidget(b_losowo);

    FrameViewer1 = new TOPPViewer(this);
    // The size is given in points because ChangeFontSize reads it back with pointSize() and steps
    // from there.
    QFont viewerFont(u"Times New Roman"_s, 9);
    FrameViewer1->document()->setDefaultFont(viewerFont);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(p_top);
    layout->addWidget(FrameViewer1, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(400);
    // Single shot: each change of the text restarts the 400 ms, so the list is filtered once
    // typing pauses and not on every letter.
    Timer1->setSingleShot(true);

    connectCommand(Timer1, &QTimer::timeout, this, &TForm_SpisOPP::Timer1Timer);
    connect(e_Szukaj, &QLineEdit::textChanged, Timer1, qOverload<>(&QTimer::start));
    connectCommand(buttonPowieksz, &QToolButton::clicked, this, &TForm_SpisOPP::buttonPowiekszClick);
    connectCommand(buttonPomniejsz, &QToolButton::clicked, this, &TForm_SpisOPP::buttonPomniejszClick);
    connectCommand(b_losowo, &QPushButton::clicked, this, &TForm_SpisOPP::b_losowoClick);
    connectCommand(FrameViewer1, &QTextBrowser::anchorClicked, this,
                   [this](const QUrl& url) { FrameViewer1HotSpotTargetClick(url.toString()); });
    e_Szukaj->installEventFilter(this);

    // Read once, here: FeaturedOPPOnly must be set before the window is constructed for the search
    // bar to be hidden.
    if (FeaturedOPPOnly)
        p_top->hide();
    // Top-left corner = screen centre minus window centre. A 765x520 window on a free area of
    // 1920x1080 goes to (959-382, 539-259) = (577, 280).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TForm_SpisOPP::~TForm_SpisOPP() = default;

void TForm_SpisOPP::SetBrowseOnly(bool Value)
{
    // Pages already built are not redrawn, and passing false leaves the caption as it is.
    FBrowseOnly = Value;
    if (Value)
        setWindowTitle(FeaturedOPPOnly ? u"Dane OPP"_s : u"Spis niektórych OPP"_s);
}

void TForm_SpisOPP::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first page waits until now because BuildPage needs FBrowseOnly, which is set after
    // construction. Showing the window again keeps the page it had.
    if (!FShown) {
        FShown = true;
        ShowPage(1);
    }
}

void TForm_SpisOPP::ShowPage(int Page)
{
    // Remembered so that ChangeFontSize can redraw the same page. The number is not limited to the
    // page count; a page past the end comes out as an empty table.
    FCurrentPage = Page;
    FrameViewer1->clear();
    FrameViewer1->setHtml(FrameViewer1StringsRequest(u"SPISOPP?"_s + QString::number(Page)));
}

QString TForm_SpisOPP::FrameViewer1StringsRequest(const QString& Name) const
{
    if (startsWithCI(Name, "SPISOPP?"_L1))
        return FSpisOPP->BuildPage(Name.mid(8).toInt(), FBrowseOnly);
    // The page's own link to "SPISOPP.CSS" is looked up as "SPISOPP_CSS". A name with no record
    // gives empty text.
    QString record = Name;
    record.replace(u'.', u'_');
    return Codec1250::toUnicode(FSpisOPP->Resource(record));
}

QByteArray TForm_SpisOPP::FrameViewer1ImageRequest(const QString& Name) const
{
    if (!startsWithCI(Name, "res://"_L1))
        return {};
    // QUrl keeps a host in lower case, so the name may come back changed from the page; the lookup
    // ignores case, so the record is still found.
    return FSpisOPP->Resource(Name.mid(6));
}

void TForm_SpisOPP::FrameViewer1HotSpotTargetClick(const QString& Target)
{
    if (startsWithCI(Target, "cmd://page?"_L1)) {
        if (const int page = numberAfter(Target, 11))
            ShowPage(page);
    } else if (startsWithCI(Target, "cmd://idOPP."_L1)) {
        if (const int number = numberAfter(Target, 12)) {
            FChosenOPPNumber = number;
            accept();
        }
    } else if (!IsOpenableOPPLink(Target)) {
        // This test has to come before the two branches below, which hand the target to other
        // programs.
        return;
    } else if (startsWithCI(Target, "mailto:"_L1)) {
        SendMailTo(Target.mid(7), QString(), QString());
    } else {
        ShellOpen(Target);
    }
}

bool TForm_SpisOPP::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == e_Szukaj && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // One organisation left by the search is the one meant, as in the program's lists.
            if (event->type() == QEvent::KeyPress && !FBrowseOnly && !e_Szukaj->text().trimmed().isEmpty()) {
                // The list may still be filtered by the earlier text, so the pending search is run
                // first and SoleShownNumber counts what the user has typed.
                if (Timer1->isActive())
                    Timer1Timer();   // typed faster than the search's pause
                if (const int number = FSpisOPP->SoleShownNumber()) {
                    FChosenOPPNumber = number;
                    accept();
                    return true;
                }
            }
            break;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (event->type() == QEvent::KeyPress) {
                // The viewer scrolls while the focus stays in the search box. Returning true for
                // press and release keeps both from the edit field, so Home and End do not move
                // its cursor.
                QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
                QApplication::sendEvent(FrameViewer1, &copy);
            }
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_SpisOPP::Timer1Timer()
{
    // Also called directly on Enter, when the timer is still running; stopping it avoids a second,
    // useless redraw. Page 1 is shown because the old page may not exist in the new list.
    Timer1->stop();
    FSpisOPP->SetFilter(e_Szukaj->text());
    ShowPage(1);
}

void TForm_SpisOPP::ChangeFontSize(int delta)
{
    QFont font = FrameViewer1->document()->defaultFont();
    // Stops at 1 point, since QFont does not accept a size of zero or less. The page is then built
    // again with the new default font.
    font.setPointSize(qMax(1, font.pointSize() + delta));
    FrameViewer1->document()->setDefaultFont(font);
    ShowPage(FCurrentPage);
}

void TForm_SpisOPP::buttonPowiekszClick() { ChangeFontSize(+1); }
void TForm_SpisOPP::buttonPomniejszClick() { ChangeFontSize(-1); }

void TForm_SpisOPP::b_losowoClick()
{
    // A random KRS in force means the button now reads as "show all", so this click ends the draw
    // and goes back to the list.
    if (!FSpisOPP->RandomKRS().isEmpty()) {
        FSpisOPP->SetRandomKRS(QString());
        b_losowo->setText(RandomCaption);
    } else {
        {
            // Blocked so that clearing the box does not start the search timer; a search already
            // waiting is stopped below.
            const QSignalBlocker quiet(e_Szukaj);
            e_Szukaj->clear();
        }
        Timer1->stop();
        FSpisOPP->SetFilter(QString());
        const int count = int(FSpisOPP->CurrentList().size());
        // Nothing to draw from: the whole (empty) list stays on show.
        if (count > 0) {
            b_losowo->setText(AllCaption);
            int index = Random::next(count);
            // Draws again until the result differs from the last one, so repeated draws change the
            // organisation. With a single entry this could never end, hence the test of count.
            while (count > 1 && index == FLastRandomIndex)
                index = Random::next(count);
            FLastRandomIndex = index;
            FSpisOPP->SetRandomKRS(FSpisOPP->GetKRS(index));
        }
    }
    ShowPage(1);
}

void RegisterOPPListWindow()
{
    ShowOPPListHook() = [](QWidget* Owner, const QString& Caption) {
        TForm_SpisOPP form(Owner);
        form.SetBrowseOnly(true);
        // Set after SetBrowseOnly, which puts in a caption of its own and would overwrite this
        // one.
        if (!Caption.isEmpty())
            form.setWindowTitle(Caption);
        form.exec();
    };
}

bool ChooseOPP(QWidget* Owner, QString& Name, QString& KRS)
{
    // Cleared first, so the caller gets two empty strings when nothing is chosen.
    Name.clear();
    KRS.clear();
    TForm_SpisOPP form(Owner ? Owner->window() : nullptr);
    form.exec();
    // The number is looked up in the list as filtered when the window closed, which is the list
    // the user clicked in. It stays 0 when the window is closed without a choice, so the result of
    // exec() is not needed.
    const int index = form.ChosenOPPNumber() > 0 ? form.SpisOPP().IndexOfNumber(form.ChosenOPPNumber()) : -1;
    if (index < 0)
        return false;
    Name = form.SpisOPP().GetName(index);
    KRS = form.SpisOPP().GetKRS(index);
    return true;
}
