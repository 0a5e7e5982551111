#include "docwindow/MessageBoxAnswerer.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTranslator>

#include <algorithm>
#include <memory>
#include <utility>

#include "docwindow/TypedAhead.h"
#include "docwindow/USaveSet.h"

using namespace Qt::StringLiterals;
using Questions::Button;

namespace {
const std::pair<Button, QMessageBox::StandardButton> kButtons[] = {
    {Button::Ok, QMessageBox::Ok},         {Button::Cancel, QMessageBox::Cancel},
    {Button::Yes, QMessageBox::Yes},       {Button::No, QMessageBox::No},
    {Button::Abort, QMessageBox::Abort},   {Button::Retry, QMessageBox::Retry},
    {Button::Ignore, QMessageBox::Ignore}, {Button::All, QMessageBox::YesToAll},
    {Button::YesToAll, QMessageBox::YesToAll}, {Button::NoToAll, QMessageBox::NoToAll},
};

QString polishText(Button B)
{
    switch (B) {
    case Button::Yes: return u"&Tak"_s;
    case Button::No: return u"&Nie"_s;
    case Button::Cancel: return u"Anuluj"_s;
    case Button::Abort: return u"&Przerwij"_s;
    case Button::Retry: return u"&Ponów"_s;
    case Button::Ignore: return u"&Zignoruj"_s;
    case Button::All: return u"&Wszystkie"_s;
    case Button::YesToAll: return u"Tak dla &wszystkich"_s;
    case Button::NoToAll: return u"N&ie dla wszystkich"_s;
    default: return u"OK"_s;
    }
}

// Room the title bar takes beside its text: the window's icon and its buttons.
constexpr int kTitleBarExtras = 120;

// A window manager cuts a title that is longer than its window: the box gets the width of
// its whole title, as far as the screen of its owner allows.
void fitTitle(QMessageBox& Box)
{
    QFont font = Box.font();
    font.setBold(true);
    int width = QFontMetrics(font).horizontalAdvance(Box.windowTitle()) + kTitleBarExtras;
    const QWidget* owner = Box.parentWidget() ? Box.parentWidget() : &Box;
    if (const QScreen* screen = owner->screen())
        width = std::min(width, screen->availableGeometry().width());
    auto* grid = qobject_cast<QGridLayout*>(Box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// A button's letter answers at once, as Enter does: the box is gone before the next key is
// read, so that a typist's keys after the answer go to the window under it, not to the box
// waiting out the button's animation.
class TAnswerAtOnce : public QObject {
public:
    explicit TAnswerAtOnce(QMessageBox& Box) : QObject(&Box), m_Box(Box)
    {
        for (QAbstractButton* b : Box.buttons())
            b->installEventFilter(this);
        Box.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() != QEvent::KeyPress && Event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier))
            return false;
        QAbstractButton* answer = nullptr;
        for (QAbstractButton* b : m_Box.buttons()) {
            const QKeySequence letter = QKeySequence::mnemonic(b->text());
            if (!letter.isEmpty() && letter[0].key() == key->key() && b->isEnabled() && b->isVisible())
                answer = b;
        }
        if (!answer)
            return false;
        // Taken as a key rather than as the button's shortcut, which would animate first.
        Event->accept();
        if (Event->type() == QEvent::KeyPress)
            answer->click();
        return true;
    }

private:
    QMessageBox& m_Box;
};

QMessageBox::Icon iconOf(Questions::Kind K)
{
    switch (K) {
    case Questions::Kind::Information: return QMessageBox::Information;
    case Questions::Kind::Warning: return QMessageBox::Warning;
    case Questions::Kind::Error: return QMessageBox::Critical;
    case Questions::Kind::Question: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}
}

Questions::Button TMessageBoxAnswerer::answer(const Questions::Question& Question)
{
    QMessageBox box(iconOf(Question.kind), Question.caption, QString(), QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Texts quote what files hold: one that looks like HTML is shown as it is, and its text
    // layout never opens a picture it names.
    box.setTextFormat(Qt::PlainText);
    box.setText(Question.text);
    Button escape = Button::None;
    for (const auto& [button, standard] : kButtons) {
        if (!Question.buttons.testFlag(button) || box.button(standard))
            continue;
        QPushButton* b = box.addButton(standard);
        b->setText(polishText(button));
        if (button == Question.defaultButton)
            box.setDefaultButton(b);
        if (button == Button::Cancel || (button == Button::No && escape != Button::Cancel))
            escape = button;
    }
    fitTitle(box);
    new TAnswerAtOnce(box);
    if (TTypedAheadScope::BoxesBlockNoWindow()) {
        box.setWindowModality(Qt::NonModal);
        QEventLoop loop;
        QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
        box.show();
        loop.exec(QEventLoop::DialogExec);
    } else
        box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& [button, standard] : kButtons)
        if (Question.buttons.testFlag(button) && clicked && clicked == box.button(standard))
            return button;
    return escape != Button::None ? escape : Question.defaultButton;
}

// "description|pattern|..." pairs as the file dialog writes them.
QString QtFilter(const QString& Filter)
{
    const QStringList parts = Filter.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + u" ("_s + QString(parts[i + 1]).replace(u';', u' ') + u')';
    return filters.join(u";;"_s);
}

void InstallSaveFileDialog()
{
    SetSaveFileChooser([](const TSaveFileRequest& Request) -> std::optional<QString> {
        QFileDialog dialog(QApplication::activeWindow(), u"Zapisz dane"_s, Request.Folder, QtFilter(Request.Filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(Request.DefaultExt);
        dialog.selectFile(Request.FileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    });
}

bool InstallQtTranslations()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(u"qtbase_pl"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator.get()))
        return false;
    translator.release()->setParent(app);
    return true;
}
