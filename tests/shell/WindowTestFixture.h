#pragma once
// The document window over two fixture definitions, in a private settings store.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "formengine/UFormUtils.h"
#include "foundation/UF3I.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/UFormulWindowController.h"
#include "../ScopedFormulUnit.h"

namespace shelltest {
void EnterSettingsSandbox(const QString& Root);
void LeaveSettingsSandbox();
}

namespace {

using namespace Qt::StringLiterals;

// A definition container made from a fixture text of tests/fixtures/window.
QString WriteDefinition(const QString& Folder, const QString& Symbol)
{
    QFile source(QStringLiteral(ZEFO_FIXTURES "/window/") + Symbol + u".txt"_s);
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(source.readAll()).replace(u"\n"_s, u"\r\n"_s);
    const QString path = QDir(Folder).filePath(Symbol + u".AFDef"_s);
    TF3IFile file(path, true);
    file.WriteRecord(QByteArray(".INF_V_1.0.0##\r\ninfo\r\n"), true, QString(), false);
    file.WriteRecord(QByteArray(".DIG_V_1.0.0#U=0#D=2007-01-15##\r\n") + Codec1250::fromUnicode(text), true,
                     QString(), false);
    file.SaveToDisk();
    return path;
}

struct WindowTest : ::testing::Test {
    QTemporaryDir root;
    QTemporaryDir defs;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    // Modules of the test's own, taken out after the window that used them.
    ScopedFormulUnits modules;
    QPointer<TForm_FormWindow> form;

    void SetUp() override
    {
        shelltest::EnterSettingsSandbox(root.filePath(u"reg"_s));
        WriteDefinition(defs.path(), u"MAIN_1"_s);
        WriteDefinition(defs.path(), u"ZAL_1"_s);
        SetDefinitionsDir(defs.path());
        form = new TForm_FormWindow;
        // A first start fills a screen as small as the test one; the tests place the window themselves.
        form->setWindowState(Qt::WindowNoState);
        form->resize(900, 700);
    }
    void TearDown() override
    {
        delete form.data();
        SetDefinitionsDir(QString());
        shelltest::LeaveSettingsSandbox();
    }

    TFrame_FormulWindow& frame() { return form->Frame(); }
    TFormulData* load(const QString& Symbol, bool Add = true)
    {
        return frame().Controller().LoadDefinition(QDir(defs.path()).filePath(Symbol + u".AFDef"_s), nullptr, Add,
                                                   true, true);
    }
    void showActive()
    {
        form->show();
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    QAction* command(const QString& Name) { return frame().Command(Name); }
    // The field opened from the field box, as the user does.
    TFormulEditManager* openField(const QString& Symbol)
    {
        QComboBox* fields = frame().FieldBox();
        fields->setFocus();
        fields->lineEdit()->setText(Symbol);
        QTest::keyClick(fields->lineEdit(), Qt::Key_Return);
        return frame().ActiveEditManager();
    }
};

} // namespace
