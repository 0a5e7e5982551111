/*
 * Builds a wizard page for tests, its widgets carrying the object names that PageLinkNames gives
 * for the page kind. The constructor makes the widgets in groups and puts them into one grid. A
 * click on a button goes to the wizard's ButtonClicked, while UpdatePageState only keeps its
 * argument and counts the calls for a test to read.
 */
#pragma once
// A wizard page made from the link rows themselves: every button, count field and format
// box the rows name, plainly laid out, each click forwarded to the wizard as a page does.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QSpinBox>
#include <QToolButton>

#include "pitwindow/ULinkControl.h"
#include "pitwindow/WizardPage.h"

class TWizardTestPage : public TWizardPage {
public:
    TWizardTestPage(TWizardPageKind Kind, QWidget* Parent)
        : TWizardPage(Kind, Parent)
    {
        auto* grid = new QGridLayout(this);
        int at = 0;
        const auto place = [&](QWidget* W) {
            // Eight widgets make a row: the tenth one, at = 9, lands in row 1, column 1.
            grid->addWidget(W, at / 8, at % 8);
            ++at;
        };
        const TLinkNames names = PageLinkNames(Kind);
        QStringList buttons = names.Buttons;
        if (Kind == TWizardPageKind::Separate)
            buttons << QStringLiteral("b_PITD_om") << QStringLiteral("b_PIT2K_om");
        for (const QString& name : buttons) {
            auto* b = new QToolButton(this);
            b->setObjectName(name);
            // The text is the name without its first two characters: b_PITD_om shows as PITD_om.
            b->setText(name.mid(2));
            b->setCheckable(true);
            b->setAutoRaise(true);
            place(b);
            // Wizard() is asked at each click, not once here, so a click on a page that has no
            // wizard at that moment does nothing.
            QObject::connect(b, &QAbstractButton::clicked, this, [this, b] {
                if (Wizard())
                    Wizard()->ButtonClicked(b);
            });
        }
        for (const QString& name : names.CountEdits) {
            auto* e = new QSpinBox(this);
            e->setObjectName(name);
            // A name with PITO in it, in either letter case, may count up to 20, the rest up to 5;
            // QSpinBox pulls values outside the range back to its ends.
            e->setRange(1, name.contains(QStringLiteral("PITO"), Qt::CaseInsensitive) ? 20 : 5);
            place(e);
        }
        for (const QString& name : names.FormatBoxes) {
            auto* c = new QComboBox(this);
            c->setObjectName(name);
            c->addItems({QStringLiteral("1 odcinek (na \"przebitce\")"), QStringLiteral("1x2 (1 strona 2 odcinki)"),
                         QStringLiteral("1x4 (1 strona 4 odcinki) ")});
            c->setCurrentIndex(1);
            place(c);
        }
        if (Kind == TWizardPageKind::Joint)
            place(addBox(QStringLiteral("cb_6a")));
        if (Kind == TWizardPageKind::Separate)
            place(addBox(QStringLiteral("cb_Separacja")));
    }

    // Does not touch the widgets. LastClicked is not owned and is good only while that button
    // lives.
    void UpdatePageState(QAbstractButton* Clicked) override { LastClicked = Clicked; ++StateUpdates; }

    QAbstractButton* LastClicked = nullptr;
    int StateUpdates = 0;

private:
    QCheckBox* addBox(const QString& Name)
    {
        auto* box = new QCheckBox(Name, this);
        box->setObjectName(Name);
        return box;
    }
};
