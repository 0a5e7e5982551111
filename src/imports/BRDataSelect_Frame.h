#pragma once
#include <QFrame>
#include <QString>

#include "imports/UBRData.h"

class QLabel;
class QPushButton;
class QToolButton;

// The new-return wizard's link to the accounting-office program: the person whose data
// fill the taxpayer's forms and the one for the spouse's. What is picked stays for the
// run, as lines of BRPayerData().
class TFrame_BRDataSelect : public QFrame {
    Q_OBJECT
public:
    explicit TFrame_BRDataSelect(QWidget* Owner = nullptr);

    QLabel* Panel1 = nullptr;   // the title bar
    QPushButton* b_dane1 = nullptr;
    QLabel* l_p = nullptr;
    QToolButton* b_Clear1 = nullptr;
    QPushButton* b_dane2 = nullptr;
    QLabel* l_m = nullptr;
    QToolButton* b_Clear2 = nullptr;

    void b_dane1Click();
    void b_dane2Click();
    void b_Clear1Click();
    void b_Clear2Click();
    // Shows Choice under Prefix ("1_" taxpayer, "2_" spouse) and puts its lines, the last
    // first, into BRPayerData() in place of the earlier ones of Prefix.
    void ShowBRChoice(const TResultWyborPodatLubPrac& Choice, const QString& Prefix);
};
