// Arbitrary bytes as the update information file. Whatever it holds, the values read are
// the file's own (a build number is a version or the default), the comparison with the
// program's version answers one of its four results the same way twice, and the address
// the program draws for the named file is one of those listed for it (a secure one when
// any is).
#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "update/UQORActualManager.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TQORActualManager manager;
    manager.OwnVersion = QStringLiteral("1.1.0.0");
    manager.OwnFileDate = QDateTime(QDate(2008, 1, 15), QTime(12, 0), Qt::UTC);
    manager.ParseUpdateInfo(bytes);
    for (const QString& build : {manager.Build, manager.BuildTest}) {
        const int r = manager.CompareWithOwnVersion(build, manager.BuildDate);
        require(r >= -2 && r <= 1, "a comparison outside its results");
        require(r == manager.CompareWithOwnVersion(build, manager.BuildDate), "a comparison that changes");
        const int back = CompareVersionTexts(QStringLiteral("V_") + manager.OwnVersion, QStringLiteral("V_") + build);
        const int forth = CompareVersionTexts(QStringLiteral("V_") + build, QStringLiteral("V_") + manager.OwnVersion);
        require(back == -2 ? forth == -2 : back == -forth, "a comparison that is not antisymmetric");
    }
    // The program's own choice of the download address, for the file the information names.
    const QString chosen = DownloadAddresses(manager.URLs, manager.FileName).ChooseAddress();
    if (!chosen.isEmpty()) {
        bool listed = false, secure = false;
        for (const QString& line : std::as_const(manager.URLs)) {
            if (!line.toUpper().contains(manager.FileName.toUpper()))
                continue;
            QString address, weight;
            SplitAddressLine(line, address, weight);
            require(line.startsWith(address), "an address that is not its line's");
            listed = listed || address == chosen;
            secure = secure || address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
        }
        require(listed, "an address drawn that is not listed for the file");
        require(!secure || chosen.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive),
                "a plain address drawn where a secure one is listed");
    }
    return 0;
}
