// A fast typist's keys after a position is chosen in the field box ("Pole:"): the keys the
// window system has queued meanwhile go into the field the choice opens, and the number
// typed into the box is the one it goes to.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include "../QueuedEvents.h"
#include "../returns/ReturnsSandbox.h"
#include "docwindow/UFormulWindowController.h"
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

}   // namespace
