#pragma once
// What a test of whole sets of returns stands on: settings of its own, questions answered
// from a script, and every return and attachment module registered.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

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
