// An accounting-office data folder written in that program's own format: taxpayers in
// "sPodat.ini", the forms saved for each in its year folders ("DANEFORM.FRI" lists them,
// "ZESTFORM.DTA" groups them into sets, "<symbol>.FRI" holds their fields).
#pragma once
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "imports/PodatFormulList_Form.h"
#include "imports/UBRData.h"
#include "platform/Codec1250.h"
#include "platform/SettingsStore.h"

using namespace Qt::StringLiterals;

namespace brforms {

// The office program's folders, what was found there and what was chosen, as at start:
// they live for the whole process, and each test finds its own.
inline void resetOfficeState()
{
    BRProgramDir().clear();
    BRDataDir().clear();
    BRFound() = false;
    BRSearched() = false;
    BRPayerData().clear();
    BRTaxpayerChoice().Clear();
    BRSpouseChoice().Clear();
    LastBRTaxpayerKey().clear();
}

inline void write(const QString& Path, const QString& Text)
{
    QDir().mkpath(Path.section(u'/', 0, -2));
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Codec1250::fromUnicode(QString(Text).replace(u"\n"_s, u"\r\n"_s)));
}

// Jan Kowalski (DANE0001.OBS) filed a joint PIT-37 for 2006 (set 12) with a PIT/O of his
// own, one of his wife's and a PIT/D; Anna Kowalska (DANE0002.OBS) is a taxpayer of the
// office too, and her PIT/O lies in her own folder. A PIT-36 of 2006 stands alone (set 3,
// no set section); the folder of 2007 lists a PIT-38 (set 7) whose set names its form
// without a year. DANE0003.OBS holds forms only under names in other case.
inline void writeOfficeData(const QString& Data)
{
    write(Data + u"sPodat.ini"_s,
          u"[nazwy]\n"
          "DANE0002.OBS=Kowalska Anna\n"
          "DANE0001.OBS=Kowalski Jan\n"
          "DANE0003.OBS=Nowak Piotr\n"_s);
    const QString jan = Data + u"DANE0001.OBS/"_s;
    write(jan + u"ROK2006/DANEFORM.FRI"_s,
          u"[PITO_14]\n"
          "2=Kowalski Jan - PIT/O 2006\n"
          "[PIT37_10]\n"
          "12=Kowalski Jan - PIT-37 wspólnie z żoną 2006\n"
          "[PIT36_10]\n"
          "3=Kowalski Jan - PIT-36 2006\n"_s);
    write(jan + u"ROK2007/DANEFORM.FRI"_s,
          u"[PIT38_3]\n"
          "7=Kowalski Jan - PIT-38 z akcji\n"
          "[PIT5_15]\n"
          "1=Kowalski Jan - PIT-5 za styczeń 2007\n"_s);
    write(jan + u"ROK2006/ZESTFORM.DTA"_s,
          u"[zestaw_12]\n"
          "1=PIT37_10\n"
          "!alias_1=PIT37_10\n"
          "!rok_1=2006\n"
          "2=PITO_14\n"
          "!alias_2=PITO_Z1\n"
          "!podat_2=0\n"
          "5=pito_14\n"
          "!alias_5=PITO_MAL_Z1\n"
          "!podat_5=2\n"
          "6=PITD_18\n"
          "!alias_6=PITD\n"
          "!podat_6=1\n"
          "[zestaw_3]\n"_s);
    write(jan + u"ROK2007/ZESTFORM.DTA"_s,
          u"[zestaw_7]\n"
          "9=PIT38_3\n"
          "!alias_9=PIT38_3\n"_s);
    // Each form's section is named by its form id, not by the id of its set.
    write(jan + u"ROK2006/PIT37_10.FRI"_s,
          u"[1]\n"
          "P1=1234563218\n"
          "P2=9876543210\n"
          "p6=001\n"
          "P9=Kowalski\n"
          "P10=Jan\n"
          "P15=Długa \"Nowa\", 5\n"
          "PESEL=70031512345\n"
          "Nazwa=ignored\n"
          "P21=Kowalska\n"
          "P22=Anna\n"
          "P96=1 200,50\n"
          "P109=300\n"
          "[12]\n"
          "P9=Inny\n"_s);
    write(jan + u"ROK2006/PITO_14.FRI"_s, u"[2]\nP20=100\n"_s);
    write(jan + u"ROK2006/PITD_18.FRI"_s, u"[6]\nP39=50\n"_s);
    write(jan + u"ROK2006/PIT36_10.FRI"_s,
          u"[3]\n"
          "P1=1234563218\n"
          "P6=01\n"
          "P9=Kowalski\n"
          "P144=10\n"_s);
    // The PIT-38 of the set listed in 2007 is kept in the folder of 2006.
    write(jan + u"ROK2006/PIT38_3.FRI"_s, u"[9]\nP1=1234563218\nP7=Kowalski\n"_s);
    write(jan + u"ROK2007/PIT38_3.FRI"_s, u"[9]\nP7=Z ROKU 2007\n"_s);
    write(Data + u"DANE0002.OBS/ROK2006/PITO_14.FRI"_s, u"[5]\nP20=200\n"_s);
    write(Data + u"DANE0003.OBS/rok2006/daneform.fri"_s, u"[PIT37_10]\n4=Nowak Piotr - PIT-37 2006\n"_s);
}

// Settings and special folders of the test's own; the office data folder a test names is
// forgotten after it.
struct TOfficeFolders : ::testing::Test {
    QTemporaryDir root;

    void SetUp() override
    {
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        RedirectSpecialFolders(root.filePath(u"folders"_s));
        FreeApliParams();
    }
    void TearDown() override
    {
        BRDataDir().clear();
        BRSearched() = false;
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }
};

}   // namespace brforms
