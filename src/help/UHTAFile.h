#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class QIODevice;
class TLoadBudget;

// A help archive held in memory: "HTA01", the member files back to back, and a
// directory of "name=offset,length" lines whose length closes the archive as six
// digits. The whole archive may come as the first record of an F3I container.
// Members are handed out by name only: nothing here touches the file system
// beyond LoadFromFile.
class tHTAFile {
public:
    // The archive name as the caller gave it.
    QString FileName;

    // Replaces what was loaded. Errors: "Wystapił błąd odczytu tekstu pomocy." for
    // a damaged archive (the object keeps what it had read and may be loaded again).
    // What a container around the archive decodes to is charged to Budget, the load
    // the archive is part of; without one the archive is a load of its own.
    void LoadFromStream(QIODevice* Source);
    void LoadFromBytes(const QByteArray& Source);
    void LoadFromBytes(const QByteArray& Source, TLoadBudget& Budget);
    // "Nie odnaleziono danych %s." for a file that does not exist.
    void LoadFromFile(const QString& FileName);
    void LoadFromFile(const QString& FileName, TLoadBudget& Budget);
    // Appends the bytes of member Name to Dest. A name not in the directory gives
    // "Nie odnaleziono danych %s."; an entry whose offset or length is not a number
    // or points outside the members gives the read error. Nothing happens without
    // Dest, with an empty Name or before the first load.
    void ExtractFile(QByteArray* Dest, const QString& Name) const;
    QByteArray ExtractFile(const QString& Name) const;
    // True when ExtractFile would find the name (either form).
    bool Contains(const QString& Name) const;
    void Reset();

    bool Loaded() const { return m_loaded; }
    // The directory lines as read, in their order.
    const QStringList& Directory() const { return m_directory; }
    // The names of the directory lines that have one, in directory order.
    QStringList MemberNames() const;
    const QByteArray& Content() const { return m_content; }

private:
    // Index of the first directory line named Name (case ignored), or -1.
    int FindEntry(const QString& Name) const;

    QStringList m_directory;
    // The first directory line of each name, case folded: built once per load, it holds
    // one entry per line of the directory the archive holds.
    QHash<QString, int> m_index;
    QByteArray m_content;
    qint64 m_membersEnd = 0;   // where the directory text begins
    bool m_loaded = false;
};

[[noreturn]] void RaiseHelpReadError();
