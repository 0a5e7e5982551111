#pragma once
// A form module a test registers for itself: the registrar keeps the first registration of a
// name for the whole process, so a module left behind would answer for the next test's.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "formengine/UPITUnitManager.h"

// Registers modules and takes them out again when it goes. It must go after every document
// made from them: a calculation holds its module.
class ScopedFormulUnits {
public:
    ScopedFormulUnits() = default;
    ScopedFormulUnits(const ScopedFormulUnits&) = delete;
    ScopedFormulUnits& operator=(const ScopedFormulUnits&) = delete;
    ~ScopedFormulUnits()
    {
        TPITUnitManager* units = PITUnitManager();
        for (const QString& name : std::as_const(m_names)) {
            const int i = units ? units->IndexOf(name) : -1;
            if (i >= 0)
                units->Delete(i);
        }
    }

    void Register(const QString& Name, TFormulCalcProc CalcProc, TFormulCalcProc EntryProc = {})
    {
        // Another module of this name would silently stay in force.
        if (PITUnitManager() && PITUnitManager()->FindUnit(Name)) {
            ADD_FAILURE() << "the module " << Name.toStdString() << " is registered already";
            return;
        }
        RegisterFormulUnitNamed(Name, std::move(CalcProc), std::move(EntryProc), {}, {}, {});
        m_names << Name;
    }

private:
    QStringList m_names;
};
