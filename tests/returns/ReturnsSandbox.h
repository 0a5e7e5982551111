#pragma once
// What a test of whole sets of returns stands on: settings of its own, questions answered
// from a script, and every return and attachment module registered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "../shell/WindowSteps.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/UFormulWindowController.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnModule.h"

struct TReturnsSandbox : ::testing::Test {
    QTemporaryDir root;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};

    void SetUp() override
    {
        SettingsStore::setRootFolder(root.filePath(QStringLiteral("reg")));
        FreeApliParams();
        RegisterReturnModules();
        RegisterAttachmentModules();
    }
    void TearDown() override
    {
        FreeApliParams();
        SettingsStore::setRootFolder({});
    }
};

// The sandbox with a document window of the test's own, taken down before the settings.
struct TDocumentWindowSandbox : TReturnsSandbox {
    QPointer<TForm_FormWindow> form;

    void TearDown() override
    {
        delete form.data();
        TReturnsSandbox::TearDown();
    }
    // A new window in place of the one open, shown and active.
    void openWindow()
    {
        delete form.data();
        form = new TForm_FormWindow;
        ASSERT_TRUE(ShowActive(form));
    }
    // A new window with the set of Lines read into it; Doc is the document on show.
    void openWindowWith(const QStringList& Lines, TFormulData*& Doc)
    {
        ASSERT_NO_FATAL_FAILURE(openWindow());
        ASSERT_NO_FATAL_FAILURE(readSet(Lines));
        Doc = frame().ActiveDocument();
        ASSERT_NE(Doc, nullptr);
    }
    // The set of Lines read into the window (added to its set when Add), the window active
    // again after, with a widget that takes keys.
    void readSet(const QStringList& Lines, bool Add = false)
    {
        TStringList lines;
        lines.AddStrings(Lines);
        ASSERT_TRUE(frame().Controller().LoadDataFile(QString(), Add, &lines, false, true, true));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            activateIfNoneIs();
            return form->isActiveWindow() && QApplication::focusWidget() != nullptr;
        }));
    }
    // A load long enough to show its progress ends by closing it, and the platform without a
    // display then leaves no window active (as it may on a busy machine at any time): the
    // window is made active again, as a person's click on it would, which moves no focus
    // within it.
    void activateIfNoneIs()
    {
        if (!QApplication::activeWindow() && form)
            form->activateWindow();
    }
    TFrame_FormulWindow& frame() { return form->Frame(); }
    TFormulEditManager* manager() { return frame().ActiveEditManager(); }
    // The field being edited, by its symbol; empty when none is.
    QString edited()
    {
        TFormulField* f = manager() ? manager()->GetEditedField() : nullptr;
        return f ? f->Symbol() : QString();
    }
    // The frame the editor shows, when it is one of class TFrame.
    template <class TFrame>
    TFrame* shownFrame()
    {
        return manager() && manager()->Editor() ? qobject_cast<TFrame*>(manager()->Editor()->Control()) : nullptr;
    }
    void goTo(const QString& Number) { TypeInFieldBox(frame(), Number); }
};
