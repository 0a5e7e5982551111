#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "formengine/UCalcQueue.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/FormulField_Frame.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "platform/SettingsStore.h"

using namespace Qt::StringLiterals;

namespace {

// Three text fields one under the other; 20 is edited in a frame.
const QString kForm = uR"([OPIS]
SYMBOL=RAMKA_1
[KARTKA]
P1.X=0
P1.Y=0
SZER=2100
WYS=2970
[POLE]
NRP=10
P1.X=100
P1.Y=100
SZER=600
WYS=80
[POLE]
NRP=20
P1.X=100
P1.Y=300
SZER=600
WYS=80
[POLE]
NRP=30
P1.X=100
P1.Y=500
SZER=600
WYS=80
)"_s;

class TwoEditFrame : public TFrame_FormulField {
public:
    explicit TwoEditFrame(QWidget* Owner) : TFrame_FormulField(Owner)
    {
        auto* L = new QVBoxLayout(this);
        L->setContentsMargins(8, 20, 8, 8);
        for (const QString& Name : {u"S_20"_s, u"S_10"_s}) {
            auto* E = new QLineEdit(this);
            E->setObjectName(Name);
            L->addWidget(E);
        }
    }
    QLineEdit* Edit(const QString& Name) const { return findChild<QLineEdit*>(Name); }
};

class FrameWithManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        SettingsStore::setRootFolder(Root.filePath(u"reg"_s));
        RedirectSpecialFolders(Root.filePath(u"folders"_s));
        FreeApliParams();

        Doc = std::make_unique<TFormulData>();
        TStringList Lines;
        Lines.SetText(kForm);
        Doc->LoadDefinition(&Lines, 2, 1);
        Doc->SetTabsQueue(BuildDefaultTabsQueue(Doc->Fields()));
        Doc->SetActive(true);

        View = std::make_unique<TFormulScrollBox>();
        View->resize(900, 700);
        View->SetFormulData(Doc.get());
        View->show();
        QApplication::setActiveWindow(View.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(View.get()));
        View->setFocus();

        Manager = std::make_unique<TFormulEditManager>();
        Manager->SetFormulScrollBox(View.get());
        Manager->SetFormulData(Doc.get());
        Manager->OnBeforeOpenEditor = [this](TFormulEditManager* M, TFormulPanel*, TFormulField* Field,
                                             const QRect& R, QWidget*& Control) {
            if (Field->Symbol() != u"20"_s)
                return;
            Frame = TFrame_FormulField::Create<TwoEditFrame>(View->viewport(), nullptr, Field, R, M);
            Control = Frame;
        };
    }
    void TearDown() override
    {
        Manager.reset();
        View.reset();
        Doc.reset();
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }
    QString Edited() const
    {
        const TFormulField* F = Manager->GetEditedField();
        return F ? F->Symbol() : QString();
    }

    QTemporaryDir Root;
    std::unique_ptr<TFormulData> Doc;
    std::unique_ptr<TFormulScrollBox> View;
    std::unique_ptr<TFormulEditManager> Manager;
    QPointer<TwoEditFrame> Frame;
};

} // namespace

TEST_F(FrameWithManager, TabFromTheLastEditStoresTheFrameAndMovesToTheNextField)
{
    Doc->FindField(u"10"_s)->SetValue(u"dziesięć"_s);
    Manager->GoToField(u"20"_s, QString());
    ASSERT_TRUE(Frame);
    EXPECT_FALSE(Manager->Tabs());
    Frame->UpdateValues();
    EXPECT_EQ(Frame->Edit(u"S_10"_s)->text(), u"dziesięć"_s);

    QLineEdit* First = Frame->Edit(u"S_20"_s);
    First->setFocus();
    QTest::keyClicks(First, u"abc"_s);
    QTest::keyClick(First, Qt::Key_Tab);
    // Inside the frame: the focus only moves on.
    ASSERT_TRUE(Frame);
    EXPECT_EQ(QApplication::focusWidget(), Frame->Edit(u"S_10"_s));
    EXPECT_EQ(Doc->FindField(u"20"_s)->GetValueText(), u"abc"_s);
    QCoreApplication::processEvents();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Frame);
    EXPECT_EQ(Edited(), u"30"_s);
    EXPECT_TRUE(Manager->Tabs());
}

TEST_F(FrameWithManager, EscClosesTheEditorAndKeepsWhatWasTyped)
{
    Manager->GoToField(u"20"_s, QString());
    ASSERT_TRUE(Frame);
    QLineEdit* First = Frame->Edit(u"S_20"_s);
    First->setFocus();
    QTest::keyClicks(First, u"xyz"_s);
    QTest::keyClick(First, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Frame);
    EXPECT_EQ(Manager->Editor(), nullptr);
    EXPECT_EQ(Doc->FindField(u"20"_s)->GetValueText(), u"xyz"_s);
}
