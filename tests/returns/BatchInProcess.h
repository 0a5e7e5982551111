#pragma once
// The sandbox with the definitions folder and command line a batch run has, so that the
// program's own steps run in this process.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ReturnsSandbox.h"
#include "formengine/UFormUtils.h"
#include "foundation/UQORUtils.h"

struct BatchInProcess : TReturnsSandbox {
    QTemporaryDir dir;

    void SetUp() override
    {
        TReturnsSandbox::SetUp();
        ASSERT_TRUE(dir.isValid());
        const QString defs = dir.filePath(QStringLiteral("defs"));
        ASSERT_TRUE(QDir().mkpath(defs));
        ApliParams()->SetSectionStore(QStringLiteral("Folders"), 1);
        ApliParams()->WriteSectionValue(QStringLiteral("Folders"), QStringLiteral("DefinitionsDir_def"), defs);
        SetDefinitionsDir(QString());
    }
    // The command line of one batch run of In into Out (removed first, so that a run that
    // writes nothing leaves nothing behind).
    void SetBatchParams(const QString& In, const QString& Out, bool Calc)
    {
        QFile::remove(Out);
        QStringList params{QStringLiteral("-DTX=") + In, QStringLiteral("-DTXOUT=") + Out, QStringLiteral("-HIDE=")};
        if (Calc)
            params.insert(1, QStringLiteral("-CALC="));
        SetParamList(params);
    }
    void TearDown() override
    {
        SetParamList({});
        SetDefinitionsDir(QString());
        TReturnsSandbox::TearDown();
    }
};
