#include "foundation/UProduct.h"

#include "foundation/UF3I.h"
#include "foundation/UQORClasses2.h"
#include "ZefoVersion.h"
#include "platform/FileRead.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <exception>

QString ProductKeyName() { return QStringLiteral("ZEFO2007NG"); }
QString ProductDataFileExt() { return QStringLiteral(".ZEFO2007NG"); }
QString ProductBackupFileExt() { return QStringLiteral(".~ZEFO2007NG"); }
QString ProductApplicationTitle() { return QStringLiteral("Zefo 2007 - Rozliczenie podatków za 2007 rok."); }

void SetApplicationIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral(ZEFO_PRODUCT_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZEFO_VERSION_TEXT));
}

QString ProductOpenFilter()
{
    return QStringLiteral("Zeznania PIT za 2007 r.|*.ZEFO2007NG|Zeznania PIT za 2006 r.(tylko do przeglądania)|*.ZEFO2006NG");
}

QString ProductInfoactURL() { return QStringLiteral("https://aktualizacje.qorva.pl/pliki/zefo2007ng.infoact"); }

bool FormulFieldTextAntiAlias = true;

namespace {
// The program's name with its extension (the part from the last "." of the file
// name) replaced by suffix.
QString sideFile(const QString& programFile, const QString& suffix)
{
    const QFileInfo info(programFile);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot < 0 ? name : name.left(dot);
    return info.path() + u'/' + base + suffix;
}

// Far more than any icon.
constexpr qint64 kMaxIconBytes = qint64(4) << 20;

void loadPortalArchive(const QString& fileName)
{
    try {
        TF3IFile container(fileName);
        if (container.RecordCount() <= 0 || container.Eof())
            return;
        QByteArray data;
        container.ReadRecord(data);
        if (container.LastError() == 0)
            PutMemFile(QStringLiteral("portal.hta"), data);
    } catch (const std::exception&) {
        // A damaged side file only means the program starts without its portal page.
    }
}
}

void LoadPortalFiles(const QString& ProgramFile)
{
    const QString program = ProgramFile.isEmpty() ? QCoreApplication::applicationFilePath() : ProgramFile;
    if (program.isEmpty())
        return;
    loadPortalArchive(sideFile(program, QStringLiteral("_portal.f3i")));
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Read as every side file is: a FIFO or a device in its place is not waited on.
    const QString icon = sideFile(program, QStringLiteral("_portal.ico"));
    FileReadResult read = ReadNamedFile(icon, kMaxIconBytes);
    if (!read.bytes)
        return;
    // Every size the file holds, as an icon made from its name would have.
    QBuffer buffer(&*read.bytes);
    QImageReader reader(&buffer);
    QIcon picture;
    do {
        const QImage image = reader.read();
        if (!image.isNull())
            picture.addPixmap(QPixmap::fromImage(image));
    } while (reader.jumpToNextImage());
    if (!picture.isNull())
        QGuiApplication::setWindowIcon(picture);
}
