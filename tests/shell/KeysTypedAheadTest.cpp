// A fast typist's keys after a position is chosen in the field box ("Pole:"): the keys the
// window system has queued meanwhile go into the field the choice opens, and the number
// typed into the box is the one it goes to.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QComboBox>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <optional>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define KEYS_HAVE_XCB 1
#endif

#include "../QueuedEvents.h"
#include "../returns/ReturnsSandbox.h"
#include "docwindow/MessageBoxAnswerer.h"
#include "docwindow/UFormulWindowController.h"
#include "formview/AdderGrid_Form.h"
#include "formview/UFormulScrollBox.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/TStringList.h"

using namespace Qt::StringLiterals;

namespace {

const QStringList kStart{u"[BEGINDATA]"_s, u"[Files]"_s,       u"ProjectSymbol=PIT37_12"_s,
                         u"ProjectFileName=PIT37_12.AFDef"_s, u"[PARAM]"_s, u"ID=okno"_s,
                         u"[FormulData]"_s, u"6=01"_s,          u"8=01"_s};

struct TKey {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    QString Text;
};

QList<TKey> digits(const QString& Text)
{
    QList<TKey> keys;
    for (const QChar c : Text)
        keys.append({Qt::Key(c.unicode()), Qt::NoModifier, QString(c)});
    return keys;
}

// Every key pressed and released, all queued before the first is delivered, for the widget
// that has the keyboard as the burst begins: the window system queues a fast typist's keys
// for the window it gave the keyboard to, whatever takes it meanwhile.
void postBurst(const QList<TKey>& Keys)
{
    QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()->focusWidget()
                                                        : QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    for (const TKey& k : Keys)
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QMetaObject::invokeMethod(
                qApp,
                [to = QPointer<QWidget>(target), type, k] {
                    ASSERT_FALSE(to.isNull());
                    QKeyEvent key(type, k.Key, k.Modifiers, k.Text);
                    // Delivered as the window system delivers its own keys.
                    QSpontaneKeyEvent::setSpontaneous(&key);
                    qApp->notify(to, &key);
                },
                Qt::QueuedConnection);
}

struct KeysTypedAhead : TDocumentWindowSandbox {
    TFormulData* doc = nullptr;

    void SetUp() override
    {
        TDocumentWindowSandbox::SetUp();
        answers->setFallback(Questions::Button::No);
    }
    // A new window with a new PIT-37 in it.
    void openReturn()
    {
        ASSERT_NO_FATAL_FAILURE(openWindowWith(kStart, doc));
    }
    QComboBox* box() { return frame().FieldBox(); }
    // Alt+O, and the box's list it opens.
    void openList()
    {
        PressKey(Qt::Key_O, Qt::AltModifier);
        ASSERT_TRUE(RunQueuedEvents());
        ASSERT_TRUE(box()->view()->isVisible());
    }
};

// The number typed into the open list, the key that chooses it, and the amount typed on at
// once with the Tab that leaves the position.
TEST_F(KeysTypedAhead, AnAmountTypedRightAfterChoosingThePositionGoesIntoIt)
{
    const struct {
        const char* name;
        TKey choose;
    } rows[] = {
        {"Enter", {Qt::Key_Return, Qt::NoModifier, u"\r"_s}},
        {"Tab", {Qt::Key_Tab, Qt::NoModifier, u"\t"_s}},
        {"Shift+Tab", {Qt::Key_Backtab, Qt::ShiftModifier, QString()}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NO_FATAL_FAILURE(openReturn());
        ASSERT_NO_FATAL_FAILURE(openList());
        ASSERT_NO_FATAL_FAILURE(postBurst(digits(u"35"_s) + QList<TKey>{r.choose} + digits(u"52340"_s)
                                          + QList<TKey>{{Qt::Key_Tab, Qt::NoModifier, u"\t"_s}}));
        ASSERT_TRUE(RunQueuedEvents());
        EXPECT_EQ(doc->FindField(u"35"_s)->GetValueText(), u"52 340,00"_s);
        EXPECT_NE(edited(), u"35"_s) << "the Tab typed last did not leave the position";
    }
}

// What Alt+O selects in the box is typed over; what was typed after it is typed on.
TEST_F(KeysTypedAhead, AltOSelectsTheBoxTextUnlessTypedIntoAlready)
{
    // O: Alt+O; |: what is queued happens (the list opens); e: Esc; digits are typed.
    const struct {
        const char* name;
        QString steps;
    } rows[] = {
        {"typed before the list opens", u"O3|5"_s},
        {"the box has the focus already", u"O|6e|O|35"_s},
        {"typed once the list is open", u"O|35"_s},
        {"the list is open still", u"O|6|O|3|5"_s},
        {"the list is open still, typed at once", u"O|6O35"_s},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NO_FATAL_FAILURE(openReturn());
        for (const QChar c : r.steps) {
            if (c == u'O')
                PressKey(Qt::Key_O, Qt::AltModifier);
            else if (c == u'|')
                ASSERT_TRUE(RunQueuedEvents());
            else if (c == u'e')
                PressKey(Qt::Key_Escape);
            else
                PressKey(c.unicode());
        }
        EXPECT_EQ(box()->currentText(), u"35"_s);
    }
}

// Enter on a number no position has says so; the number stays in the box, selected, so that
// the right one is typed over it and nothing typed next goes elsewhere unsaid.
TEST_F(KeysTypedAhead, EnterOnANumberNoPositionHasSaysSo)
{
    const struct {
        const char* name;
        QString steps;
        bool box;   // said in a message box, closed by Enter
    } rows[] = {
        {"the list open", u"O|635"_s, false},
        {"the list closed", u"O|635e|"_s, false},
        {"said in its box", u"O|635"_s, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NO_FATAL_FAILURE(openReturn());
        const std::size_t askedBefore = answers->asked().size();
        for (const QChar c : r.steps) {
            if (c == u'O')
                PressKey(Qt::Key_O, Qt::AltModifier);
            else if (c == u'|')
                ASSERT_TRUE(RunQueuedEvents());
            else if (c == u'e')
                PressKey(Qt::Key_Escape);
            else
                PressKey(c.unicode());
        }
        std::optional<Questions::ScopedAnswerer> boxes;
        QString said;
        if (r.box) {
            boxes.emplace(std::make_shared<TMessageBoxAnswerer>());
            OnModal<QMessageBox>([&](QMessageBox* Box) {
                said = Box->text();
                ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == Box; }));
                PressKey(Qt::Key_Return);
            });
        }
        PressKey(Qt::Key_Return);
        ASSERT_TRUE(RunQueuedEvents());
        if (!r.box) {
            ASSERT_EQ(answers->asked().size(), askedBefore + 1) << "nothing was said";
            said = answers->asked().back().question.text;
        }
        EXPECT_TRUE(said.contains(u"635"_s)) << said.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form; }));
        EXPECT_TRUE(QApplication::focusWidget() == box() || box()->isAncestorOf(QApplication::focusWidget()));
        EXPECT_EQ(box()->lineEdit()->selectedText(), u"635"_s);
        TypeKeys(u"35"_s);
        PressKey(Qt::Key_Return);
        ASSERT_TRUE(RunQueuedEvents());
        EXPECT_EQ(edited(), u"35"_s);
    }
}

// A click on the page beside the fields leaves the keyboard in the field being typed: the
// amount typed next goes into it. With the keyboard elsewhere (the field box), the click
// gives it to the page.
TEST_F(KeysTypedAhead, AClickOnThePageBesideTheFieldsLeavesTheKeyboardInTheEditor)
{
    ASSERT_NO_FATAL_FAILURE(openReturn());
    goTo(u"35"_s);
    ASSERT_EQ(edited(), u"35"_s);
    TFormulScrollBox* view = frame().ActiveView();
    ASSERT_NE(view, nullptr);
    QWidget* viewport = view->viewport();
    // A point of a page with no field near it.
    QPoint beside;
    for (int y = 4; y < viewport->height() && beside.isNull(); y += 6)
        for (int x = 4; x < viewport->width() && beside.isNull(); x += 6)
            if (const QPoint p(x, y); view->PanelAtPoint(p, 0, 0) && !view->FieldAtPoint(p, 20, 20)
                                      && !viewport->childAt(p))
                beside = p;
    ASSERT_FALSE(beside.isNull());
    const auto click = [&] {
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, viewport->mapTo(form, beside));
        ASSERT_TRUE(RunQueuedEvents());
    };
    ASSERT_NO_FATAL_FAILURE(click());
    ASSERT_EQ(edited(), u"35"_s);
    TypeKeys(u"700"_s);
    PressKey(Qt::Key_Tab);
    ASSERT_TRUE(RunQueuedEvents());
    EXPECT_EQ(doc->FindField(u"35"_s)->GetValueText(), u"700,00"_s);

    box()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box()->isAncestorOf(QApplication::focusWidget()); }));
    if (box()->view()->isVisible())
        box()->hidePopup();
    ASSERT_NO_FATAL_FAILURE(click());
    EXPECT_EQ(QApplication::focusWidget(), view);
}

// A command that ends the typing to ask or to save gives the field back when the set stays:
// the amount typed on at once goes into the field being typed before it.
TEST_F(KeysTypedAhead, AFieldBeingTypedIsGivenBackWhenTheCommandLeavesTheSet)
{
    const struct {
        const char* name;
        Questions::Button answer;   // to "Czy zapisać zmienione dane ...", where it is asked
        std::function<void(KeysTypedAhead&)> command;
    } rows[] = {
        {"closing the window, Anuluj", Questions::Button::Cancel, [](KeysTypedAhead& t) { t.form->close(); }},
        {"opening a file, Anuluj", Questions::Button::Cancel,
         [](KeysTypedAhead& t) { t.frame().OpenDataFileByDialog(); }},
        {"opening a file, no file chosen", Questions::Button::No,
         [](KeysTypedAhead& t) { t.frame().OpenDataFileByDialog(); }},
        {"saving, no name given", Questions::Button::None,
         [](KeysTypedAhead& t) { t.frame().Command(u"menu_Save"_s)->trigger(); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NO_FATAL_FAILURE(openReturn());
        goTo(u"35"_s);
        TypeKeys(u"100"_s);
        PressKey(Qt::Key_Tab);
        ASSERT_TRUE(RunQueuedEvents());
        const QString typed = edited();
        ASSERT_FALSE(typed.isEmpty());
        frame().OnChooseFile = [](const TFrameFileRequest&) { return std::optional<QString>(); };
        const std::size_t askedBefore = answers->asked().size();
        if (r.answer != Questions::Button::None)
            answers->enqueue(r.answer);
        r.command(*this);
        ASSERT_EQ(answers->asked().size(), askedBefore + (r.answer != Questions::Button::None ? 1 : 0));
        ASSERT_TRUE(RunQueuedEvents());
        ASSERT_TRUE(form->isVisible());
        EXPECT_EQ(edited(), typed);
        ASSERT_NO_FATAL_FAILURE(postBurst(digits(u"250"_s) + QList<TKey>{{Qt::Key_Tab, Qt::NoModifier, u"\t"_s}}));
        ASSERT_TRUE(RunQueuedEvents());
        EXPECT_EQ(doc->FindField(typed)->GetValueText(), u"250,00"_s);
    }
}

// Once the adder closes, however it closes (stored, or its question answered), the keyboard is
// back in the field it was opened from.
TEST_F(KeysTypedAhead, AfterTheAdderTheKeyboardIsBackInTheField)
{
    const struct {
        const char* name;
        bool close;   // closed as the window manager closes it, asking its question
        Questions::Button answer;
        QString value;
    } rows[] = {
        {"stored", false, Questions::Button::None, u"182,00"_s},
        {"its question answered Tak", true, Questions::Button::Yes, u"182,00"_s},
        {"its question answered Nie", true, Questions::Button::No, QString()},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NO_FATAL_FAILURE(openReturn());
        goTo(u"35"_s);
        ASSERT_EQ(edited(), u"35"_s);
        bool opened = false;
        OnModal<TForm_AdderGrid>([&](TForm_AdderGrid* Adder) {
            opened = true;
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == Adder; }));
            for (const QString& amount : {u"100"_s, u"77"_s, u"5"_s}) {
                TypeKeys(amount);
                PressKey(Qt::Key_Return);
            }
            if (!r.close) {
                Adder->OKBtnClick();
                return;
            }
            answers->enqueue(r.answer);
            Adder->windowHandle()->close();
        });
        PressKey(Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(opened);
        ASSERT_TRUE(RunQueuedEvents());
        EXPECT_EQ(doc->FindField(u"35"_s)->GetValueText(), r.value);
        ASSERT_EQ(edited(), u"35"_s);
        QWidget* control = manager()->Editor()->Control();
        // The window system gives the keyboard back in its own time.
        const auto inField = [control] {
            QWidget* focus = QApplication::focusWidget();
            return focus && (focus == control || control->isAncestorOf(focus));
        };
        EXPECT_TRUE(QTest::qWaitFor(inField))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "no widget has the keyboard");
    }
}

// Keys typed through a real X11 display with a window manager, as a person's keys come
// (QT_QPA_PLATFORM=xcb, DISPLAY set, xdotool installed); elsewhere these are skipped, as the
// offscreen platform has no window system to queue keys for a window.
struct KeysTypedAheadOnX11 : KeysTypedAhead {
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb"_s)
            GTEST_SKIP() << "needs an X11 display";
        if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            GTEST_SKIP() << "needs xdotool";
        KeysTypedAhead::SetUp();
    }
    // A new return, position 35 edited, its window active.
    void editIn35()
    {
        ASSERT_NO_FATAL_FAILURE(openReturn());
        goTo(u"35"_s);
        ASSERT_EQ(edited(), u"35"_s);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    // The keys typed 5 ms apart while the program is busy: all of them wait, queued for the
    // window that has the keyboard as they are typed.
    static bool typeWhileBusy(const QStringList& Keys)
    {
        QProcess xdotool;
        xdotool.start(u"xdotool"_s, QStringList{u"key"_s, u"--delay"_s, u"5"_s} + Keys);
        return xdotool.waitForFinished(30000) && xdotool.exitStatus() == QProcess::NormalExit
               && xdotool.exitCode() == 0;
    }
#ifdef KEYS_HAVE_XCB
    // The window the window system sends typed keys to now.
    static WId keyboardWindow()
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11->connection();
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        const WId focus = reply ? reply->focus : 0;
        std::free(reply);
        return focus;
    }
#endif
    // Runs Step on the adder once it stands with the three amounts typed, the last Enter
    // taken (or once it waited long enough).
    void onAdder(std::function<void(TForm_AdderGrid*)> Step)
    {
        auto* poll = new QTimer(form);
        auto tries = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, Step] {
            auto* adder = qobject_cast<TForm_AdderGrid*>(QApplication::activeModalWidget());
            if (!adder || !adder->isVisible()
                || ((adder->FormatValue(adder->Sum()) != u"182,00"_s || adder->Grid()->currentRow() != 3)
                    && ++*tries < 500))
                return;
            poll->stop();
            poll->deleteLater();
            ActOnModal<TForm_AdderGrid>(adder, Step);
        });
        poll->start(10);
    }
};

TEST_F(KeysTypedAheadOnX11, KeysTypedBeforeTheAdderHasTheKeyboardGoIntoIt)
{
    ASSERT_NO_FATAL_FAILURE(editIn35());
    QString sum;
    onAdder([&](TForm_AdderGrid* Adder) {
        sum = Adder->FormatValue(Adder->Sum());
        Adder->OKBtnClick();
    });
    ASSERT_TRUE(typeWhileBusy({u"ctrl+a"_s, u"1"_s, u"0"_s, u"0"_s, u"Return"_s, u"7"_s, u"7"_s, u"Return"_s,
                               u"5"_s, u"Return"_s}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sum.isEmpty(); }, 10000));
    EXPECT_EQ(sum, u"182,00"_s);
    EXPECT_EQ(doc->FindField(u"35"_s)->GetValueText(), sum);
}

// The adder's question answered by its letter, and the keys typed on at once: the question
// takes the letter, the field the keys after it (after "Tak" the Tab that leaves the total;
// after "Nie" an amount of its own).
TEST_F(KeysTypedAheadOnX11, KeysTypedOnAfterTheAdderQuestionGoIntoTheField)
{
    const Questions::ScopedAnswerer boxes(std::make_shared<TMessageBoxAnswerer>());
    const struct {
        const char* name;
        QStringList keys;
        QString value;
    } rows[] = {
        {"Tak", {u"t"_s, u"Tab"_s}, u"182,00"_s},
        {"Nie", {u"n"_s, u"9"_s, u"1"_s, u"Tab"_s}, u"91,00"_s},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NO_FATAL_FAILURE(editIn35());
        bool asked = false;
        // A question no key answered would wait for ever: it is closed as a failure.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "a window was left waiting";
            while (QWidget* modal = QApplication::activeModalWidget())
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
        });
        watchdog.start(20000);
        onAdder([&](TForm_AdderGrid* Adder) {
            auto* poll = new QTimer(Adder);
            QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box || !box->isVisible())
                    return;
                poll->stop();
                asked = true;
                const QPointer<QMessageBox> question(box);
                EXPECT_TRUE(typeWhileBusy(r.keys));
                if (!QTest::qWaitFor([&] { return !question || !question->isVisible(); }, 5000)) {
                    ADD_FAILURE() << "the letter did not answer the question";
                    question->reject();
                }
            });
            poll->start(10);
            // As the window manager closes it.
            Adder->windowHandle()->close();
        });
        ASSERT_TRUE(typeWhileBusy({u"ctrl+a"_s, u"1"_s, u"0"_s, u"0"_s, u"Return"_s, u"7"_s, u"7"_s, u"Return"_s,
                                   u"5"_s, u"Return"_s}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked && !QApplication::activeModalWidget() && edited() != u"35"_s; },
                                    10000))
            << "asked " << asked << ", open "
            << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "-")
            << ", editing " << edited().toStdString();
        EXPECT_EQ(doc->FindField(u"35"_s)->GetValueText(), r.value);
    }
}

#ifdef KEYS_HAVE_XCB
// A modal window of the program that closes with the keyboard gives it to the window it stood
// over before it leaves the screen: never a moment with the keyboard at no window of the
// program (the window system's own, under the mouse), where a key typed at once is lost.
TEST_F(KeysTypedAheadOnX11, AClosingModalWindowLeavesTheKeyboardInTheWindowUnderIt)
{
    const struct {
        const char* name;
        bool adder;   // the adder, else a message box over the window
    } rows[] = {{"a message box", false}, {"the adder", true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NO_FATAL_FAILURE(editIn35());
        const WId under = form->windowHandle()->winId();
        WId afterClosing = 0;
        const auto closeHolding = [&](QWidget* Modal, const std::function<void()>& Close) {
            const WId modal = Modal->windowHandle()->winId();
            ASSERT_TRUE(QTest::qWaitFor([&] { return keyboardWindow() == modal; }, 10000))
                << "the window manager did not give the keyboard to the window";
            // The window manager is held off meanwhile, as a busy one is: only what the
            // program itself asks for decides where the keyboard is.
            xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
            xcb_grab_server(connection);
            xcb_flush(connection);
            Close();
            afterClosing = keyboardWindow();
            xcb_ungrab_server(connection);
            xcb_flush(connection);
        };
        if (r.adder) {
            OnModal<TForm_AdderGrid>(
                [&](TForm_AdderGrid* Adder) { closeHolding(Adder, [Adder] { Adder->OKBtnClick(); }); });
            PressKey(Qt::Key_A, Qt::ControlModifier);
        } else {
            QMessageBox box(QMessageBox::Warning, u"UWAGA !"_s, u"Kwota jest nieprawidłowa."_s, QMessageBox::Ok, form);
            OnModal<QMessageBox>([&](QMessageBox* Box) { closeHolding(Box, [Box] { Box->accept(); }); });
            box.exec();
        }
        EXPECT_EQ(afterClosing, under);
    }
}
#endif

}   // namespace

// The adder opened, filled and closed by keys typed 5 ms apart while the program runs, as a
// fast typist types on without waiting for a window: each key reaches the window it is meant
// for, the first amount's first digit, and the keys typed as the adder closes by its button's
// letter or its question's answer included.
TEST_F(KeysTypedAheadOnX11, TheAdderTypedThroughAtOnceLosesNoKey)
{
    const Questions::ScopedAnswerer boxes(std::make_shared<TMessageBoxAnswerer>());
    const struct {
        const char* name;
        QStringList keys;   // after the three amounts
        QString value;
    } rows[] = {
        {"Zapamiętaj", {u"alt+z"_s, u"Tab"_s}, u"182,00"_s},
        {"Esc, Tak", {u"Escape"_s, u"t"_s, u"Tab"_s}, u"182,00"_s},
        {"Esc, Nie", {u"Escape"_s, u"n"_s, u"9"_s, u"1"_s, u"Tab"_s}, u"91,00"_s},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NO_FATAL_FAILURE(editIn35());
        QProcess xdotool;
        xdotool.start(u"xdotool"_s, QStringList{u"key"_s, u"--delay"_s, u"5"_s, u"ctrl+a"_s, u"1"_s, u"0"_s, u"0"_s,
                                                u"Return"_s, u"7"_s, u"7"_s, u"Return"_s, u"5"_s, u"Return"_s}
                                        + r.keys);
        // A window left waiting for a lost key holds the test in its own loop: it is closed,
        // and said.
        QString waiting;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            while (QWidget* modal = QApplication::activeModalWidget()) {
                waiting += QString::fromLatin1(modal->metaObject()->className()) + u' ';
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->done(QDialog::Rejected);
                else
                    modal->hide();
            }
        });
        watchdog.start(15000);
        const bool done = QTest::qWaitFor(
            [&] { return xdotool.state() == QProcess::NotRunning && !QApplication::activeModalWidget() && edited() != u"35"_s; },
            20000);
        EXPECT_TRUE(waiting.isEmpty()) << "left waiting for a key: " << waiting.toStdString();
        EXPECT_TRUE(done) << "the field is edited still, the keyboard in "
                          << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                          : "no widget");
        EXPECT_EQ(xdotool.exitCode(), 0);
        EXPECT_EQ(doc->FindField(u"35"_s)->GetValueText(), r.value);
        if (!waiting.isEmpty())
            return;
    }
}
