/*
 * Supplies the base for tests that edit fields on a page. A derived fixture calls OpenPage from
 * its SetUp; this makes the document, then the view on it, then the manager on both, and TearDown
 * releases them in reverse. Tests then work through manager and read the current field with
 * edited().
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "formengine/UCalcQueue.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "platform/SettingsStore.h"

// A document made from a definition text, shown in an active page view with its edit
// manager; settings and special folders live in a private temporary folder.
class EditPageTest : public ::testing::Test {
protected:
    // A failed assertion leaves only this function, with manager still null, so callers must check
    // HasFatalFailure before they go on.
    void OpenPage(const QString& Form)
    {
        ASSERT_TRUE(root.isValid());
        SettingsStore::setRootFolder(root.filePath(QStringLiteral("reg")));
        RedirectSpecialFolders(root.filePath(QStringLiteral("folders")));
        FreeApliParams();

        doc = std::make_unique<TFormulData>();
        TStringList lines;
        lines.SetText(Form);
        doc->LoadDefinition(&lines, 2, 1);
        // The tab order is built from the fields, so the definition must be loaded first.
        doc->SetTabsQueue(BuildDefaultTabsQueue(doc->Fields()));
        doc->SetActive(true);

        view = std::make_unique<TFormulScrollBox>();
        view->resize(900, 700);
        view->SetFormulData(doc.get());
        view->show();
        QApplication::setActiveWindow(view.get());
        // Keyboard focus needs an active window; without it the key and focus tests would fail.
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        view->setFocus();

        manager = std::make_unique<TFormulEditManager>();
        manager->SetFormulScrollBox(view.get());
        manager->SetFormulData(doc.get());
    }
    void TearDown() override
    {
        // The manager was given plain pointers to the view and the document, and the view one to
        // the document, so each goes before what it points at.
        manager.reset();
        view.reset();
        doc.reset();
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }
    // Empty both without a manager and when no field is being edited.
    QString edited() const
    {
        const TFormulField* f = manager ? manager->GetEditedField() : nullptr;
        return f ? f->Symbol() : QString();
    }

    QTemporaryDir root;
    std::unique_ptr<TFormulData> doc;
    std::unique_ptr<TFormulScrollBox> view;
    std::unique_ptr<TFormulEditManager> manager;
};
