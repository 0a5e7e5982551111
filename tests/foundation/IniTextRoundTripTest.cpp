#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "../RandomTexts.h"
#include "foundation/UMemIniFile.h"
#include "platform/SettingsStore.h"

// Whatever section, name and value the settings file is given, a reader of the file gets back.
TEST(IniTextRoundTrip, WrittenTextsReadBackFromTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.ini"));
    std::mt19937 rng(1250);
    for (int i = 0; i < 600; ++i) {
        const QString section = randomIniText(rng, 6);
        const QString name = randomIniText(rng, 6);
        const QString value = randomIniText(rng, 8);
        {
            TMemIniFile ini(file);
            ini.Clear();
            ini.WriteString(section, name, value);
            ini.UpdateFile();
        }
        const TMemIniFile ini(file);
        TStringList sections, names;
        ini.ReadSections(sections);
        ASSERT_EQ(sections.Count(), 1);
        ASSERT_EQ(sections[0], section);
        ini.ReadSection(section, names);
        ASSERT_EQ(names.Count(), 1) << section.toStdString();
        ASSERT_EQ(names[0], name);
        ASSERT_EQ(ini.ReadString(section, name, QStringLiteral("?")), value)
            << "value " << QString::number(value.front().unicode(), 16).toStdString() << " .. "
            << QString::number(value.back().unicode(), 16).toStdString();
    }
}

// The same of the program's own settings, kept in UTF-8 by the other store of such texts.
TEST(IniTextRoundTrip, SettingsReadBackFromTheFile)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    SettingsStore::setRootFolder(root.path());
    std::mt19937 rng(2007);
    for (int i = 0; i < 300; ++i) {
        // A backslash parts the key, as in the registry.
        const QString key = QStringLiteral("Software\\") + randomIniText(rng, 6).remove(u'\\');
        const QString name = randomIniText(rng, 6);
        const QString value = randomIniText(rng, 8);
        {
            SettingsStore store(SettingsStore::Scope::User);
            ASSERT_TRUE(store.writeValue(key, name, value));
            ASSERT_TRUE(store.flush());
        }
        bool found = false;
        ASSERT_EQ(SettingsStore(SettingsStore::Scope::User).readValue(key, name, &found), value);
        ASSERT_TRUE(found);
    }
    SettingsStore::setRootFolder({});
}
