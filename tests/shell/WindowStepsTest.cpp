// The steps window tests take on modal windows: they must act in the order the windows
// come, whatever the timing of the machine.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "WindowSteps.h"

namespace {

// A choice opened over its dialog as soon as the dialog shows: its answer fills the
// dialog's edit once the choice has left its own loop.
class TChoice : public QDialog {
    Q_OBJECT
public:
    TChoice() { OK = new QPushButton(QStringLiteral("Wybierz"), this); connect(OK, &QPushButton::clicked, this, &QDialog::accept); }
    QPushButton* OK;
};

class TOuter : public QDialog {
    Q_OBJECT
public:
    TOuter()
    {
        auto* layout = new QVBoxLayout(this);
        Edit = new QLineEdit(this);
        layout->addWidget(Edit);
    }
    QLineEdit* Edit;

protected:
    void showEvent(QShowEvent* Event) override
    {
        QDialog::showEvent(Event);
        QTimer::singleShot(0, this, [this] {
            TChoice choice;
            if (choice.exec() == QDialog::Accepted)
                Edit->setText(QStringLiteral("wybrany"));
        });
    }
};

} // namespace

// The choice is answered and events run before its loop ends (as clicks and waits do):
// the step for the dialog under it must not act from inside that loop, where the
// answer has not reached the dialog yet and never would while the step waits.
TEST(WindowSteps, ADialogIsAnsweredOnlyAfterTheWindowOverItHasLeftItsLoop)
{
    whenModal<TChoice>([](TChoice* Choice) {
        QTest::mouseClick(Choice->OK, Qt::LeftButton);
        // The poll of the dialog's step comes due meanwhile: it runs every 10 ms, so before
        // a timer of that period started now has fired twice.
        int ticks = 0;
        QTimer tick;
        tick.callOnTimeout([&ticks] { ++ticks; });
        tick.start(10);
        ASSERT_TRUE(QTest::qWaitFor([&ticks] { return ticks >= 2; }, 10000));
    });
    QString seen;
    whenModal<TOuter>([&seen](TOuter* Outer) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Outer->Edit->text().isEmpty(); }, 2000));
        seen = Outer->Edit->text();
        Outer->accept();
    });
    TOuter outer;
    EXPECT_EQ(outer.exec(), QDialog::Accepted);
    EXPECT_EQ(seen, QStringLiteral("wybrany"));
}

#include "WindowStepsTest.moc"
