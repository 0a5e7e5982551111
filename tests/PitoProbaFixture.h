/*
 * Builds a calculating form document for tests out of the fixture source. The generator turns the
 * source into definition lines, the document loads them, and a calculation is created on that
 * document; tests then read and change positions through the small accessors. A view and an edit
 * manager exist only after ShowPage. View, manager and calculation all work on the same document
 * by raw pointer, so they have to be gone before it is.
 */
#pragma once
// The PIT/O positions of the child-relief calculator and the rehabilitation
// frame, from the fixture source fixtures/forms/PITO_PROBA.form: a document
// with its calculation object, shown in a page view with an edit manager that
// opens the rehabilitation frame on positions 17 and 18.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "FormGen.h"
#include "formengine/UCalcQueue.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "returns/RehabilitacyjneField_Frame.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "platform/Clock.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"

namespace pitoproba {

// The definition text the generator makes of the fixture source.
inline QStringList DefinitionLines()
{
    QFile f(QStringLiteral(ZEFO_FIXTURES "/forms/PITO_PROBA.form"));
    // An unreadable source gives an empty list and no failure at this point; the check for
    // position 17 in SetUp is there to catch a document without its fields.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return FormGen::GenerateDefinition(QString::fromUtf8(f.readAll()), QStringLiteral("PITO_PROBA.form")).Lines;
}

// A document of the fixture form, not shown.
inline std::unique_ptr<TFormulData> NewDocument()
{
    auto doc = std::make_unique<TFormulData>();
    TStringList lines;
    for (const QString& l : DefinitionLines())
        lines.Add(l);
    doc->LoadDefinition(&lines, 2, 1);
    // The queue is built from the document's fields, so the definition has to be loaded before it.
    doc->SetTabsQueue(BuildDefaultTabsQueue(doc->Fields()));
    return doc;
}

class PitoPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The redirects come before the document and the calculation, so whatever these look up in
        // settings or special folders is looked up under the temporary folder.
        ASSERT_TRUE(root.isValid());
        SettingsStore::setRootFolder(root.filePath(QStringLiteral("reg")));
        RedirectSpecialFolders(root.filePath(QStringLiteral("folders")));
        FreeApliParams();
        doc = NewDocument();
        ASSERT_NE(doc->FindField(QStringLiteral("17")), nullptr);
        doc->SetActive(true);
        // calc is borrowed: TearDown deletes the manager that made it and never calc itself.
        calc = calcs->CreateCalc(&window, doc.get(), true);
        ASSERT_NE(calc, nullptr);
    }
    void TearDown() override
    {
        // Users of the document go first, the document after them. Left to the destructor, calcs
        // would not be deleted at all, being a plain pointer.
        manager.reset();
        view.reset();
        delete calcs;
        calcs = nullptr;
        doc.reset();
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }

    // The page in an active view; its editor opens the frame on 17 and 18.
    void ShowPage()
    {
        view = std::make_unique<TFormulScrollBox>();
        view->resize(1000, 800);
        view->SetFormulData(doc.get());
        view->show();
        QApplication::setActiveWindow(view.get());
        // A failed assertion leaves only this method, so the calling test goes on with manager
        // still null; edited() allows for that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        view->setFocus();
        manager = std::make_unique<TFormulEditManager>();
        manager->SetFormulScrollBox(view.get());
        manager->SetFormulData(doc.get());
        manager->OnBeforeOpenEditor = [this](TFormulEditManager* M, TFormulPanel*, TFormulField* Field, const QRect&,
                                             QWidget*& Control) {
            // For other positions Control is left as it came.
            if (Field->Symbol() != QStringLiteral("17") && Field->Symbol() != QStringLiteral("18"))
                return;
            QWidget* made = CreateRehabilitacyjneFrame(view.get(), calc, Field, M);
            // Null when the control made is of another class, and null again once the frame is
            // destroyed, so a test can check whether it is still there.
            frame = qobject_cast<TFrame_RehabilitacyjneField_2007*>(made);
            Control = made;
        };
    }

    TFormulField* field(int N) const { return doc->FindField(QString::number(N)); }
    QString text(int N) const
    {
        const TFormulField* f = field(N);
        return f ? f->GetValueText() : QStringLiteral("<none>");
    }
    // A missing position gives the lowest amount, which a test cannot mistake for a real zero.
    Currency amount(int N) const
    {
        const TFormulField* f = field(N);
        return f ? f->GetAmount() : Currency::min();
    }
    // Position 3 must exist. setYear(2008) puts 1 January 2008 in it.
    void setYear(int Year)
    {
        field(3)->SetDate(DateTimeSerial::fromDate(QDate(Year, 1, 1)));
    }
    QString edited() const
    {
        const TFormulField* f = manager ? manager->GetEditedField() : nullptr;
        return f ? f->Symbol() : QString();
    }

    // Declared first, so the folder is removed after the other members are gone.
    QTemporaryDir root;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scopedAnswers{answers};
    QObject window;
    TFormulCalcManager* calcs = new TFormulCalcManager(&window);
    std::unique_ptr<TFormulData> doc;
    TPITFormulCalc* calc = nullptr;
    std::unique_ptr<TFormulScrollBox> view;
    std::unique_ptr<TFormulEditManager> manager;
    QPointer<TFrame_RehabilitacyjneField_2007> frame;
};

}   // namespace pitoproba
