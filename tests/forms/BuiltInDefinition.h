#pragma once
// A built-in form definition loaded on its own, in a settings root of its own, and
// its positions by number.
#include <QTemporaryDir>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "docwindow/UFormulWindowController.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/UApliParams.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"

struct BuiltInDefinition {
    QTemporaryDir root;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    TFormulWindowController window;
    TFormulData* doc = nullptr;

    explicit BuiltInDefinition(const QString& Symbol)
    {
        SettingsStore::setRootFolder(root.filePath(QStringLiteral("reg")));
        FreeApliParams();
        doc = window.LoadDefinition(Symbol + QStringLiteral(".AFDef"), nullptr, false, false, false);
    }
    ~BuiltInDefinition()
    {
        FreeApliParams();
        SettingsStore::setRootFolder({});
    }
    BuiltInDefinition(const BuiltInDefinition&) = delete;
    BuiltInDefinition& operator=(const BuiltInDefinition&) = delete;

    // By the pair (number, no sub-symbol): a switch group, not one of its switches.
    TFormulField* field(int Number) const
    {
        return doc->Fields().FindField(QString::number(Number), QString(), false, false, true);
    }
};

// The numbers of the given ranges, both ends included.
inline std::vector<int> Positions(std::initializer_list<std::pair<int, int>> Ranges)
{
    std::vector<int> out;
    for (const auto& [first, last] : Ranges)
        for (int n = first; n <= last; ++n)
            out.push_back(n);
    return out;
}
