#include <gtest/gtest.h>

#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
const QString kKey = QStringLiteral("Software\\QORVA\\Zefo 2007\\Ustawienia");

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        SettingsStore::setRootFolder(root.path());
    }
    void TearDown() override { SettingsStore::setRootFolder({}); }

    static QByteArray fileBytes(SettingsStore::Scope scope)
    {
        QFile f(SettingsStore(scope).filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(SettingsStore::Scope scope, const QByteArray& bytes)
    {
        const QString path = SettingsStore(scope).filePath();
        QDir().mkpath(SettingsStore::folder(scope));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }

    QTemporaryDir root;
};
}

TEST_F(SettingsStoreTest, AwkwardNamesAndValuesSurviveTheFile)
{
    const std::pair<QString, QString> values[] = {
        {QStringLiteral("Katalog"), QStringLiteral("C:\\Dokumenty\\Zeznania\\")},
        {QStringLiteral("Zażółć gęślą"), QStringLiteral("jaźń ŁÓDŹ")},
        {QStringLiteral("a=b"), QStringLiteral("x=y=z")},
        {QStringLiteral("[Nagłówek]"), QStringLiteral("[nie sekcja]")},
        {QStringLiteral(";nie komentarz"), QStringLiteral(";")},
        {QStringLiteral("Procent"), QStringLiteral("PITO_Z%n %41 100%")},
        {QStringLiteral("Wiersze"), QStringLiteral("pierwszy\r\ndrugi\n\ttrzeci")},
        {QStringLiteral("  spacje  "), QStringLiteral("  z obu stron  ")},
        {QStringLiteral("Pusta"), QString()},
        {QString(), QStringLiteral("domyślna")},
    };
    const QString odd = kKey + QStringLiteral("\\Foldery [1]\\ścieżka%");
    {
        SettingsStore store(SettingsStore::Scope::User);
        for (const auto& [name, value] : values)
            ASSERT_TRUE(store.writeValue(kKey, name, value));
        store.writeValue(odd, QStringLiteral("x"), QStringLiteral("1"));
        ASSERT_TRUE(store.flush());
    }
    const QByteArray written = fileBytes(SettingsStore::Scope::User);
    // Plain UTF-8 with the backslashes as they are, keys in the order they were made.
    EXPECT_TRUE(written.startsWith(QStringLiteral("[%1]\nKatalog=C:\\Dokumenty\\Zeznania\\\n").arg(kKey).toUtf8()))
        << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("Zażółć gęślą=jaźń ŁÓDŹ\n").toUtf8()));

    SettingsStore again(SettingsStore::Scope::User);
    QStringList names;
    for (const auto& [name, value] : values) {
        bool found = false;
        EXPECT_EQ(again.readValue(kKey, name, &found), value) << name.toStdString();
        EXPECT_TRUE(found) << name.toStdString();
        names << name;
    }
    EXPECT_EQ(again.valueNames(kKey), names);
    EXPECT_EQ(again.readValue(odd, QStringLiteral("x")), QStringLiteral("1"));

    // Writing the same content again gives the same bytes.
    again.writeValue(kKey, QStringLiteral("Pusta"), QStringLiteral("chwilowo"));
    again.writeValue(kKey, QStringLiteral("Pusta"), QString());
    ASSERT_TRUE(again.flush());
    EXPECT_EQ(fileBytes(SettingsStore::Scope::User), written);
}

TEST_F(SettingsStoreTest, KeysBehaveLikeRegistryKeys)
{
    SettingsStore store(SettingsStore::Scope::Local);
    store.writeValue(kKey + QStringLiteral("\\Folders\\"), QStringLiteral("Dane"), QStringLiteral("1"));
    store.writeValue(kKey + QStringLiteral("\\PrintProfiles\\7"), QStringLiteral("Nazwa"), QStringLiteral("A4"));
    store.writeValue(kKey + QStringLiteral("\\PrintProfiles\\7\\Strony"), QStringLiteral("1"), QStringLiteral("2"));
    store.writeValue(kKey + QStringLiteral("\\printprofiles"), QStringLiteral("Select"), QStringLiteral("7"));
    store.createKey(kKey + QStringLiteral("\\Puste"));

    // Case and stray backslashes do not matter; the first spelling is kept.
    bool found = false;
    EXPECT_EQ(store.readValue(QStringLiteral("software\\qorva\\ZEFO 2007\\ustawienia\\folders"), QStringLiteral("DANE"),
                              &found),
              QStringLiteral("1"));
    EXPECT_TRUE(found);
    store.readValue(kKey, QStringLiteral("Brak"), &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(store.subkeys(kKey), (QStringList{QStringLiteral("Folders"), QStringLiteral("PrintProfiles"),
                                                QStringLiteral("Puste")}));
    EXPECT_EQ(store.subkeys({}), QStringList{QStringLiteral("Software")});
    EXPECT_TRUE(store.keyExists(QStringLiteral("Software\\QORVA")));
    EXPECT_TRUE(store.keyExists(kKey + QStringLiteral("\\Puste\\")));
    EXPECT_FALSE(store.keyExists(kKey + QStringLiteral("\\Pust")));

    EXPECT_TRUE(store.deleteValue(kKey + QStringLiteral("\\PrintProfiles"), QStringLiteral("select")));
    EXPECT_FALSE(store.deleteValue(kKey + QStringLiteral("\\PrintProfiles"), QStringLiteral("select")));
    EXPECT_TRUE(store.valueNames(kKey + QStringLiteral("\\PrintProfiles")).isEmpty());

    // Deleting a key takes every key below it; its parent stays.
    EXPECT_TRUE(store.deleteKey(kKey + QStringLiteral("\\PrintProfiles\\7")));
    EXPECT_FALSE(store.keyExists(kKey + QStringLiteral("\\PrintProfiles\\7\\Strony")));
    EXPECT_TRUE(store.keyExists(kKey + QStringLiteral("\\PrintProfiles")));
    EXPECT_FALSE(store.deleteKey(kKey + QStringLiteral("\\PrintProfiles\\7")));
    EXPECT_TRUE(store.deleteKey(kKey + QStringLiteral("\\Folders")));
    EXPECT_TRUE(store.keyExists(kKey));
    EXPECT_FALSE(store.writeValue(QStringLiteral("\\\\"), QStringLiteral("x"), QStringLiteral("y")));

    ASSERT_TRUE(store.flush());
    SettingsStore::setRootFolder({});   // the open content is shared, not re-read
    SettingsStore::setRootFolder(root.path());
    EXPECT_EQ(SettingsStore(SettingsStore::Scope::Local).subkeys(kKey),
              (QStringList{QStringLiteral("PrintProfiles"), QStringLiteral("Puste")}));
}

TEST_F(SettingsStoreTest, StoresOnOneFileShareContentAndTheLastOneSaves)
{
    {
        SettingsStore a(SettingsStore::Scope::User);
        SettingsStore b(SettingsStore::Scope::User);
        a.writeValue(kKey, QStringLiteral("Okno"), QStringLiteral("10,20"));
        EXPECT_EQ(b.readValue(kKey, QStringLiteral("Okno")), QStringLiteral("10,20"));
        EXPECT_FALSE(SettingsStore(SettingsStore::Scope::Local).keyExists(kKey));
    }
    // Neither flushed; letting the last one go wrote the file.
    EXPECT_TRUE(fileBytes(SettingsStore::Scope::User).contains("Okno=10,20"));
    EXPECT_NE(SettingsStore(SettingsStore::Scope::User).filePath(), SettingsStore(SettingsStore::Scope::Local).filePath());
}

TEST_F(SettingsStoreTest, DamagedOrMissingFileReadsAsEmpty)
{
    EXPECT_TRUE(SettingsStore(SettingsStore::Scope::User).subkeys({}).isEmpty());

    writeFile(SettingsStore::Scope::User, QByteArray("[A]\nx=1\n\xC3\x28\xFF\xFE garbage\n"));
    EXPECT_TRUE(SettingsStore(SettingsStore::Scope::User).subkeys({}).isEmpty());

    // Readable lines survive stray ones.
    writeFile(SettingsStore::Scope::User,
              "\xEF\xBB\xBFwolny=0\r\n[A\\B]\r\nbez znaku\r\n; uwaga\r\nx=1\r\n[]\r\ny=2\r\n[\r\n[A\\B]\r\nz=%zz%4\r\n");
    SettingsStore store(SettingsStore::Scope::User);
    EXPECT_EQ(store.subkeys({}), QStringList{QStringLiteral("A")});
    EXPECT_EQ(store.valueNames(QStringLiteral("A\\B")), (QStringList{QStringLiteral("x"), QStringLiteral("z")}));
    EXPECT_EQ(store.readValue(QStringLiteral("A\\B"), QStringLiteral("z")), QStringLiteral("%zz%4"));
}
