#include "help/UHelpFiles.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>

#include "foundation/UFolders.h"
#include "foundation/UQORClasses2.h"
#include "foundation/UResourceMan.h"

using namespace Qt::Literals::StringLiterals;

namespace {
QString& programFolderOverride()
{
    static QString folder;
    return folder;
}

// In-memory help name (lower case) -> the opened file it came with.
QHash<QString, QString>& fileHelpOrigins()
{
    static QHash<QString, QString> origins;
    return origins;
}

QString canonicalFolder(const QString& Folder)
{
    const QString c = QFileInfo(Folder).canonicalFilePath();
    return c.isEmpty() ? QString() : FolderWithSlash(c);
}
}

QString HelpFileNamePart(const QString& Name)
{
    const qsizetype cut = std::max(Name.lastIndexOf(u'/'), Name.lastIndexOf(u'\\'));
    return cut < 0 ? Name : Name.mid(cut + 1);
}

QString FolderWithSlash(const QString& Folder)
{
    return Folder.isEmpty() || Folder.endsWith(u'/') ? Folder : Folder + u'/';
}

QString HelpProgramFolder()
{
    return programFolderOverride().isEmpty() ? GetExeDir() : programFolderOverride();
}

void SetHelpProgramFolder(const QString& Folder) { programFolderOverride() = FolderWithSlash(Folder); }

bool IsBareFileName(const QString& Name)
{
    if (Name.isEmpty() || Name == u"."_s || Name == u".."_s || Name.contains(u'/') || Name.contains(u'\\')
        || Name.contains(u':') || Name.contains(QChar(0)))
        return false;
    return true;
}

QString FindHelpFile(const QString& Name)
{
    const QString program = HelpProgramFolder();
    if (Name.isEmpty() || program.isEmpty())
        return {};
    if (IsBareFileName(Name)) {
        for (const QString& folder : {program, program + u"HTML/"_s}) {
            const QFileInfo fi(folder + Name);
            if (fi.isFile())
                return fi.absoluteFilePath();
        }
        return {};
    }
    // A full path is taken only when it leads into the program's own folders.
    const QFileInfo fi(Name);
    if (!fi.isAbsolute() || !fi.isFile())
        return {};
    const QString folder = canonicalFolder(fi.absolutePath());
    if (!folder.isEmpty()
        && (folder == canonicalFolder(program) || folder == canonicalFolder(program + u"HTML"_s)))
        return fi.absoluteFilePath();
    return {};
}

bool IsProgramHelpName(const QString& Name)
{
    static const QStringList ownInMemory{u"portal.hta"_s, u"infoTop.hta"_s, u"odAutora.hta"_s, u"cele.htm"_s,
                                         u"cele.css"_s};
    for (const QString& name : {Name, HelpFileNamePart(Name)}) {
        if (name.isEmpty())
            continue;
        if (ownInMemory.contains(name, Qt::CaseInsensitive) || ResourceExistsForFile(name)
            || !FindHelpFile(name).isEmpty())
            return true;
    }
    return false;
}

void PutFileHelp(const QString& Name, const QByteArray& Content, const QString& FileName)
{
    // The first file to bring a name keeps it while any reference stands, and so
    // keeps being named as its origin.
    if (!GetMemFile(Name))
        fileHelpOrigins().insert(Name.toLower(), FileName);
    PutMemFile(Name, Content);
}

QString FileHelpOrigin(const QString& Name)
{
    // Named in-memory files are found without regard to case.
    const auto it = fileHelpOrigins().constFind(Name.toLower());
    if (it == fileHelpOrigins().cend())
        return {};
    if (!GetMemFile(Name)) {
        // Let go with the last document that had it.
        fileHelpOrigins().remove(Name.toLower());
        return {};
    }
    return *it;
}
