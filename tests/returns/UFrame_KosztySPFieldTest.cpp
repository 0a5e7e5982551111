// The employment-cost frame of PIT-37 and PIT-36 driven through its controls
// over documents of the built-in definitions: the amount lands in the cost
// field of the kind ticked, and the return applies that kind's limit.
#include "PIT37_12Fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "platform/Questions.h"
#include "returns/UFrame_KosztySPField.h"

using namespace pit37test;

namespace {

const QString kAllowance =
    u"Ponieważ był wypłacany dodatek za rozłąkę, nie można zastosować podwyższonych kosztów z tytułu dojazdów !"_s;

class Host : public TFormulFrameHost {
public:
    explicit Host(TFormulData* Doc) : Doc(Doc) {}
    TFormulData* FormulData() override { return Doc; }
    bool Tabs() override { return true; }
    void SetTabs(bool) override {}
    bool TabResult() override { return false; }
    bool EnterTab() override { return false; }
    bool MayEdit() override { return true; }
    bool FieldReadOnly(TFormulField* F, bool) override { return F && F->ReadOnly(); }
    void SetStoringFrameValues(bool) override {}
    void DoChange() override {}
    void DoChangeValue() override {}
    std::uint16_t GetToolbarButtons(TFormulField*) override { return 0; }
    void ExecToolbarButton(QObject*, int, TFormulField*) override {}
    bool StopEdit() override { return true; }
    TFormulField* GetEditedField() override { return Edited; }
    TFormulField* GetCurrentField() override { return nullptr; }
    void UpdateEditorBounds() override {}
    bool IsMultiLineEdit() override { return false; }
    bool HasEditor() override { return true; }
    void SetEditorCurrentField(TFormulField*) override {}
    bool StoreValue(TFormulField* F, const QVariant& V, QWidget*) override
    {
        F->SetValue(V.toString());
        return true;
    }
    QRect EditorFieldRect() override { return {}; }
    TFormulData* Doc;
    TFormulField* Edited = nullptr;
};

struct KosztyFrame : Pit37Set {
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    std::unique_ptr<Host> host;
    QWidget owner;
    TFormulData* doc = nullptr;

    void TearDown() override { qDeleteAll(owner.findChildren<TFrame_FormulField*>(Qt::FindDirectChildrenOnly)); }
    // PIT-36 comes from the generated definitions, as PIT-37 does.
    TFormulData* openBuilt(const QString& Name)
    {
        if (Name == u"PIT37_12"_s)
            return open(Name);
        QFile in(QStringLiteral(ZEFO_FORMS_DIR "/") + Name + u".txt"_s);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << qPrintable(Name);
        auto* d = new TFormulData(&window);
        TStringList lines;
        lines.SetText(QString::fromUtf8(in.readAll()));
        ParseDefinitionText(&lines, &d->OwnElements(), 1);
        BuildFormulFields(d, &d->Fields());
        for (TFormulField* f : d->Fields())
            f->SetOnChange([d](TFormulField* sender) { d->FieldChanged(sender); });
        manager->CreateCalc(&window, d, true);
        return d;
    }
    TFrame_KosztySPField* frame(const QString& Symbol, int Field)
    {
        if (!doc) {
            doc = openBuilt(Symbol);
            recalc(doc);
        }
        host = std::make_unique<Host>(doc);
        QWidget* w = CreateKosztySPFrame(&owner, manager->CalcOfData(doc), field(doc, Field), nullptr);
        auto* f = qobject_cast<TFrame_KosztySPField*>(w);
        if (f)
            f->BindManager(host.get());
        return f;
    }
    // Typed into an edit of the frame, then the frame closed as the editor closes it.
    static void type(QLineEdit* Edit, const QString& Text)
    {
        Edit->setText(Text);
        Edit->setModified(true);
    }
    static void close(TFrame_KosztySPField* F)
    {
        F->SetModified(true);
        F->property("StopEdit");
    }
    QStringList messagesShown() const
    {
        QStringList m;
        for (const auto& a : answers->asked())
            m << a.question.caption + u": "_s + a.question.text;
        return m;
    }
};

// Each kind with an amount over its limit: the amount goes into its own field,
// the others stay empty, and the position is cut to the limit of that kind.
TEST_F(KosztyFrame, EachKindFilesItsFieldAndGetsItsLimit)
{
    struct Case {
        bool Several, Commuting;
        int Field;
        const char16_t* Limit;
    };
    const Case cases[] = {{false, false, 436, u"1302.00"},
                          {true, false, 437, u"1953.23"},
                          {false, true, 438, u"1627.56"},
                          {true, true, 439, u"2441.54"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field);
        auto* f = frame(u"PIT37_12"_s, 36);
        ASSERT_NE(f, nullptr);
        f->c_WieleSP->setChecked(c.Several);
        f->c_Dojazd->setChecked(c.Commuting);
        type(f->e_KosztySP, u"5000"_s);
        close(f);
        for (int n = 436; n <= 439; ++n)
            EXPECT_EQ(amount(doc, n), n == c.Field ? zl(5000) : Currency()) << n;
        recalc(doc, c.Field);
        EXPECT_EQ(amount(doc, 36), Currency::parse(QString::fromUtf16(c.Limit)).value());
        // The message stands on the first cost field, whatever the kind.
        EXPECT_TRUE(hasMessage(doc, 436, u"ograniczono do przysługującego limitu kosztów"_s)) << c.Field;
        delete f;
    }
}

// Tickets and unlimited costs beside the flat costs; unticking commuting
// empties the ticket cost and the next store writes it empty.
TEST_F(KosztyFrame, TicketsOnlyWhileCommutingAndUnlimitedCostsAreAdded)
{
    auto* f = frame(u"PIT37_12"_s, 36);
    EXPECT_FALSE(f->e_KosztBiletow->isEnabled());
    f->c_Dojazd->click();
    EXPECT_TRUE(f->e_KosztBiletow->isEnabled());
    type(f->e_KosztBiletow, u"900"_s);
    type(f->e_KosztyBezLim, u"250"_s);
    close(f);
    EXPECT_EQ(amount(doc, 440), zl(900));
    EXPECT_EQ(amount(doc, 441), zl(250));
    recalc(doc, 441);
    EXPECT_EQ(amount(doc, 36), zl(1150));

    f->c_Dojazd->click();
    EXPECT_TRUE(f->e_KosztBiletow->text().isEmpty());
    EXPECT_FALSE(f->e_KosztBiletow->isEnabled());
    EXPECT_TRUE(text(doc, 440).isEmpty());
    EXPECT_EQ(amount(doc, 441), zl(250));
}

// Loading with 1500 in the spouse's "several with commuting" field shows both
// boxes ticked; unticking commuting moves the amount and its adder rows.
TEST_F(KosztyFrame, ChangeOfKindMovesAmountAndAdderRows)
{
    doc = openBuilt(u"PIT36_12"_s);
    recalc(doc);
    set(doc, 488, u"1500"_s);
    field(doc, 488)->SetAdderData(u"rows"_s);
    auto* f = frame(u"PIT36_12"_s, 85);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Person(), 2);
    EXPECT_TRUE(f->c_WieleSP->isChecked());
    EXPECT_TRUE(f->c_Dojazd->isChecked());
    EXPECT_EQ(f->e_KosztySP->text(), u"1500"_s);
    EXPECT_TRUE(f->l_Caption->text().contains(u"małżonka"_s)) << qPrintable(f->l_Caption->text());

    f->c_Dojazd->click();
    EXPECT_EQ(amount(doc, 486), zl(1500));
    EXPECT_TRUE(text(doc, 488).isEmpty());
    EXPECT_EQ(field(doc, 486)->AdderData(), u"rows"_s);
    EXPECT_TRUE(field(doc, 488)->AdderData().isEmpty());
    EXPECT_EQ(text(doc, 892), u"0"_s);
}

// Commuting and the separation allowance exclude each other, with the message.
TEST_F(KosztyFrame, AllowanceAndCommutingExcludeEachOther)
{
    auto* f = frame(u"PIT37_12"_s, 36);
    EXPECT_EQ(f->Person(), 1);
    f->c_Dodatek->click();
    EXPECT_EQ(text(doc, 891), u"1"_s);
    f->c_Dojazd->click();
    EXPECT_FALSE(f->c_Dodatek->isChecked()) << "commuting unticks the allowance";
    EXPECT_EQ(text(doc, 891), u"0"_s);
    EXPECT_TRUE(messagesShown().isEmpty());
    f->c_Dodatek->click();
    EXPECT_EQ(messagesShown(), QStringList{u"Informacja...: "_s + kAllowance});
    EXPECT_FALSE(f->c_Dojazd->isChecked());
    EXPECT_TRUE(f->c_Dodatek->isChecked());
    EXPECT_EQ(text(doc, 891), u"1"_s);
}

// Stored data with both commuting and the allowance: the message shows while
// loading and the data stays as it is.
TEST_F(KosztyFrame, LoadedCommutingWithAllowanceWarnsAndKeepsData)
{
    doc = openBuilt(u"PIT37_12"_s);
    recalc(doc);
    set(doc, 440, u"100"_s);
    manager->CalcOfData(doc)->SetText(891, u"1"_s);
    auto* f = frame(u"PIT37_12"_s, 36);
    ASSERT_FALSE(messagesShown().isEmpty());
    for (const QString& m : messagesShown())
        EXPECT_EQ(m, u"Informacja...: "_s + kAllowance);
    EXPECT_TRUE(f->c_Dojazd->isChecked());
    EXPECT_TRUE(f->c_Dodatek->isChecked());
    EXPECT_EQ(text(doc, 891), u"1"_s);
    EXPECT_EQ(amount(doc, 440), zl(100));
}

// The spouse's position: number outside 30-60, allowance field 892; the
// current field follows the focused edit and the kind ticked.
TEST_F(KosztyFrame, SpousePositionAndCurrentField)
{
    owner.show();
    auto* f = frame(u"PIT37_12"_s, 63);
    EXPECT_EQ(f->Person(), 2);
    EXPECT_EQ(f->Base(), 63);
    f->c_Dojazd->click();
    f->c_Dodatek->click();
    EXPECT_EQ(text(doc, 892), u"1"_s);
    EXPECT_NE(text(doc, 891), u"1"_s);
    EXPECT_TRUE(f->l_Caption->text().startsWith(u"Podpola do poz. 63. Koszty uzyskania\nprzychodu małżonka"_s));

    // The editor's field decides which edit takes the focus.
    f->show();
    QApplication::setActiveWindow(&owner);
    host->Edited = field(doc, 468);
    f->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->e_KosztyBezLim->hasFocus(); }));
    f->c_Dodatek->click();   // unticked: commuting may be ticked again
    f->c_Dojazd->click();
    host->Edited = field(doc, 467);
    f->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->e_KosztBiletow->hasFocus(); }));
}

}   // namespace
