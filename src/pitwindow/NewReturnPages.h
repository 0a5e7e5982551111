#pragma once
#include <QIcon>
#include <QString>
#include <QTabBar>
#include <QWidget>

#include <vector>

#include "pitwindow/WizardPage.h"

class QComboBox;
class QLabel;
class QSpinBox;
class QStackedLayout;

// The images of the wizard's group boxes: 1 for a group without a chosen form, 3 for a
// group that holds one.
QIcon WizardGroupImage(int Index);

// A group of attachments that rolls out under its caption. Closed, its body keeps its
// controls (they still count as shown for the wizard's rules) but takes no room.
class TWizardRollOut : public QWidget {
    Q_OBJECT
public:
    TWizardRollOut(const QString& Caption, int GroupNumber, QWidget* Parent);

    QString Caption() const { return m_Caption; }
    int GroupNumber() const { return m_GroupNumber; }
    QWidget* Body() const { return m_Body; }
    QAbstractButton* Header() const { return m_Header; }
    bool IsExpanded() const { return m_Expanded; }
    void SetExpanded(bool Expanded);
    int ImageIndex() const { return m_ImageIndex; }
    void SetImageIndex(int Index);
    // The images shown for index 1 and index 3.
    void SetImages(const QIcon& Image1, const QIcon& Image3);
    // The caption's shortcut works only where the group can be seen.
    void SetMnemonicActive(bool Active);

Q_SIGNALS:
    // The user asked to open or to close the group.
    void Toggled(TWizardRollOut* Group);

private:
    QString m_Caption;
    int m_GroupNumber;
    QAbstractButton* m_Header;
    QWidget* m_Body;
    bool m_Expanded = false;
    int m_ImageIndex = 1;
    QIcon m_Image1, m_Image3;
};

// The inner tabs of the spouses-separately page: the selected tab filled in the colour of
// its sheet, its caption bold.
class TWizardTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TWizardTabBar(QWidget* Parent);
    void SetTabFill(int Index, const QColor& Colour);

protected:
    QSize tabSizeHint(int Index) const override;
    void paintEvent(QPaintEvent* Event) override;

private:
    std::vector<QColor> m_Fill;
};

// What the three page classes share: building from the table, the page-state update and
// the group boxes.
class TWizardPageBase : public TWizardPage {
    Q_OBJECT
public:
    void UpdatePageState(QAbstractButton* Clicked) override;

    // The groups of the page, top to bottom (on the separate page the husband's, then the wife's).
    std::vector<TWizardRollOut*> Groups() const;
    // The steps panel below the groups of the part holding Group (null: the first part).
    QWidget* StepsPanel(const TWizardRollOut* Group = nullptr) const;
    // The images of the group boxes; every group shows image 1 until the next update.
    void SetGroupImages(QIcon Closed, QIcon Holding);

    // Hides the controls a single-parent page does not offer.
    virtual void TrimForSingleParent() {}

protected:
    TWizardPageBase(TWizardPageKind Kind, QWidget* Parent);

    // One set of groups with its steps panel: the page, or one tab of the separate page.
    struct TPart {
        QWidget* Root = nullptr;
        QWidget* Steps = nullptr;
        std::vector<TWizardRollOut*> Groups;
    };

    // Builds the taxpayer's layout (returns, groups, steps) into a new widget; Suffix
    // "", "_op" or "_om".
    QWidget* BuildTaxpayerPart(const QString& Suffix, const QString& Heading, bool Husband);
    // Builds the joint page's layout.
    QWidget* BuildJointPart();
    // A scroll area holding Content, for a page that may be taller than its tab.
    QWidget* Scrolled(QWidget* Content);

    // The separate page's joint housing buttons: Down from the clicked one to its twin
    // (the husband's to the wife's otherwise) when Down, Enabled from the husband's always.
    virtual void MirrorJointButtons(QAbstractButton* Clicked, bool Down)
    {
        Q_UNUSED(Clicked);
        Q_UNUSED(Down);
    }
    virtual void ApplyPageRules() {}
    // A control the user cannot see now: in a closed group or on a tab not shown.
    bool IsConcealed(const QWidget* Widget) const;

    bool focusNextPrevChild(bool Next) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    // Opens Group (closing the others of its part) or closes it.
    void GroupToggled(TWizardRollOut* Group);
    QLabel* Label(const QString& Name) const;
    void SetLabelHtml(QLabel* Label, const QString& Text);

    std::vector<TPart> m_Parts;

private:
    struct TCount {
        QSpinBox* Spin;
        QLabel* Label;
        std::vector<QAbstractButton*> Buttons;
    };
    struct TInfo {
        QLabel* Label;
        std::vector<QSpinBox*> Spins;
    };
    struct TFollower {   // a label enabled while any of its buttons is enabled
        QLabel* Label;
        std::vector<QAbstractButton*> Buttons;
    };
    struct TFormat {
        QComboBox* Box;
        QLabel* Label;
        QAbstractButton* Button;
    };

    struct TGridBuild;
    QAbstractButton* MakeFormButton(QWidget* Parent, const QString& Name, const QString& Caption);
    QWidget* MakeHelpButton(QWidget* Parent, const QString& Name, const QString& Symbol);
    QLabel* MakeLabel(QWidget* Parent, const QString& Name, const QString& Text);
    QWidget* MakeReturnCell(QWidget* Parent, const QString& Name, const QString& Caption, const QString& Hint,
                            const QString& HelpName, const QString& HelpSymbol);
    TWizardRollOut* MakeGroup(TPart& Part, QWidget* Parent, const QString& Name, const QString& Caption, int Number);
    QWidget* MakeSteps(QWidget* Parent, const QString& Name, bool Husband);
    void FillGroup(TGridBuild& Grid, int Group, const QString& Suffix, int Person);
    // The steps of FillGroup: the rows as they stand for the person, a new line of the
    // grid, and a count field with its information label.
    struct TGroupRow;
    struct TGroupFill;
    static std::vector<TGroupRow> GroupRows(int Group, const QString& Suffix, int Person);
    void StartGroupLine(TGridBuild& G, TGroupFill& Fill, const std::vector<TGroupRow>& Rows, size_t I,
                        QAbstractButton* B, QLabel* Description, const QString& Suffix, int Person);
    void AddGroupCount(TGridBuild& G, TGroupFill& Fill, const std::vector<TGroupRow>& Rows, size_t I,
                       QAbstractButton* B);
    void FormButtonClicked(QAbstractButton* Button);
    void RefreshSteps();

    std::vector<TCount> m_Counts;
    std::vector<TInfo> m_Infos;
    std::vector<TFollower> m_Followers;
    std::vector<TFormat> m_Formats;
    std::vector<std::pair<QAbstractButton*, QAbstractButton*>> m_ExclusivePairs;
    QIcon m_Images[2];
};

// The page of the taxpayer alone and of the single parent.
class TForm_Podatnik : public TWizardPageBase {
    Q_OBJECT
public:
    TForm_Podatnik(TWizardPageKind Kind, QWidget* Parent);
    void TrimForSingleParent() override;

protected:
    void ApplyPageRules() override;
};

// The page of the spouses' joint return.
class TForm_MalzonkowieR : public TWizardPageBase {
    Q_OBJECT
public:
    explicit TForm_MalzonkowieR(QWidget* Parent);
};

// The page of the spouses filing separately: the husband's and the wife's tab.
class TForm_MalzonkowieO : public TWizardPageBase {
    Q_OBJECT
public:
    explicit TForm_MalzonkowieO(QWidget* Parent);

    // 0 the husband's tab, 1 the wife's.
    int CurrentTab() const;
    void SetCurrentTab(int Index);

protected:
    void MirrorJointButtons(QAbstractButton* Clicked, bool Down) override;

private:
    void SeparationToggled(bool Checked);
    void TabChanged(int Index);

    TWizardTabBar* m_Tabs = nullptr;
    QStackedLayout* m_Stack = nullptr;
};
