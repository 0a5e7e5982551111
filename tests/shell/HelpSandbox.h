#pragma once
// Help tests run with settings, a program folder and an outside opener of their own,
// so no page they open reaches this machine's browser or settings.

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

#include "platform/Questions.h"
#include "platform/ShellServices.h"
#include "help/HTML_Form.h"
#include "help/HTML_Frame.h"

namespace shelltest {
void EnterSettingsSandbox(const QString& Root);
void LeaveSettingsSandbox();
}

struct HelpSandbox : ::testing::Test {
    QTemporaryDir root;
    QTemporaryDir program;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    QStringList opened;   // what was handed to the outside opener

    void SetUp() override
    {
        shelltest::EnterSettingsSandbox(root.filePath(QStringLiteral("reg")));
        SetHelpProgramFolder(program.path());
        ShellServices::setOpener([this](const QUrl& Url) {
            opened.append(Url.toString());
            return true;
        });
    }
    void TearDown() override
    {
        CloseHelpWindows();
        ShellServices::setOpener({});
        SetHelpProgramFolder(QString());
        shelltest::LeaveSettingsSandbox();
    }
};
