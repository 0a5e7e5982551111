// What the rehabilitation frame keeps survives the set's data file.
#include <gtest/gtest.h>

#include "../PitoProbaFixture.h"

#include <QLineEdit>
#include <QTabWidget>

#include "formengine/UDataText.h"
#include "docwindow/UDataFile.h"

using namespace Qt::StringLiterals;
using pitoproba::PitoPage;

namespace {

struct RehabDataFile : PitoPage {
    void open(int Position)
    {
        manager->GoToField(QString::number(Position), QString());
        ASSERT_TRUE(frame) << Position;
    }
    void type(int Entry, const QString& Text)
    {
        // Entries 0 to 11 are the months on the first page, 12 to 15 stand on the second. Nothing
        // here turns back to the first page, so a test types its months before the other entries.
        if (Entry >= 12)
            frame->PageControl1->setCurrentWidget(frame->ts_Inne);
        QLineEdit* e = frame->InputEdit(Entry);
        e->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([e] { return e->hasFocus(); }));
        e->selectAll();
        QTest::keyClicks(e, Text);
        // Entry 12 is the frame's last stop, where a plain Tab would move on to another position.
        // Shift+Tab leaves the edit but keeps the frame open.
        QTest::keyClick(e, Qt::Key_Tab, Entry == 12 ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    // The document saved into a data file and read back into a new one.
    std::unique_ptr<TFormulData> saveAndReload()
    {
        const QString file = root.filePath(u"zestaw.ZEFO2007NG"_s);
        // The checks here are EXPECT because ASSERT needs a function returning void.
        EXPECT_EQ(WriteDataFile(file, {doc.get()}, false, false, false), TDataFileWriteResult::Saved);
        auto reloaded = pitoproba::NewDocument();
        TDataFileReader reader(file);
        EXPECT_EQ(reader.Open(), TDataFileReader::TOpenResult::Data);
        QStringList record;
        EXPECT_TRUE(reader.NextRecord(record));
        TStringList lines;
        lines.AddStrings(record);
        LoadDataFromStrings(*reloaded, &lines, true, false, false);
        return reloaded;
    }
};

}   // namespace

TEST_F(RehabDataFile, EntriesAndTotalSurviveSavingAndReadingToTheGrosz)
{
    setYear(2007);
    ShowPage();
    open(17);
    // Entry N is kept in field 840 + N, so July, entry 6, goes to 846. Each amount has odd grosze,
    // so rounding anywhere on the way to the file and back would show.
    type(0, u"150,37"_s);
    type(6, u"100,01"_s);
    type(14, u"3000,05"_s);
    type(13, u"1234,56"_s);
    type(12, u"12,34"_s);
    ASSERT_TRUE(frame);
    manager->StopEdit();
    // 50,37 + 0,01 + 2 280,00 + 1 234,56 + 12,34
    const Currency total = *Currency::parse(u"3577,28");
    ASSERT_EQ(amount(17), total);

    std::unique_ptr<TFormulData> reloaded = saveAndReload();
    auto value = [&](int N) {
        const TFormulField* f = reloaded->FindField(QString::number(N));
        // A field missing after the reading gives a value that equals none of the expected
        // amounts, so the comparison fails without a null being dereferenced.
        return f ? f->GetAmount() : Currency::min();
    };
    EXPECT_EQ(value(17), total);
    EXPECT_EQ(value(840), *Currency::parse(u"150,37"));
    EXPECT_EQ(value(846), *Currency::parse(u"100,01"));
    EXPECT_EQ(value(852), *Currency::parse(u"12,34"));
    EXPECT_EQ(value(853), *Currency::parse(u"1234,56"));
    EXPECT_EQ(value(854), *Currency::parse(u"3000,05"));
    // A month never typed may be absent or empty after the reading, but a written zero would fail.
    const TFormulField* february = reloaded->FindField(u"841"_s);
    EXPECT_TRUE(!february || february->GetValueText().isEmpty());

    // Opened again, the frame shows what was typed and what it gives.
    manager.reset();
    view.reset();
    // This destroys the old document, so the manager and view that worked on it are released
    // first. It also leaves reloaded null, so value() must not be called from here on.
    doc = std::move(reloaded);
    doc->SetActive(true);
    calc = calcs->CreateCalc(&window, doc.get(), true);
    ShowPage();
    open(17);
    EXPECT_EQ(frame->InputEdit(0)->text(), u"150,37"_s);
    // The deduction is worked out again from the amount read: 150,37 less the monthly 100,00 gives
    // 50,37. Likewise entry 14 keeps 3 000,05 as typed while 2 280,00 is deducted.
    EXPECT_EQ(frame->OutputEdit(0)->text(), u"50,37"_s);
    EXPECT_EQ(frame->InputEdit(14)->text(), u"3000,05"_s);
    EXPECT_EQ(frame->OutputEdit(14)->text(), u"2 280,00"_s);
    EXPECT_EQ(frame->InputEdit(12)->text(), u"12,34"_s);
    EXPECT_EQ(frame->e_Razem->text(), u"3 577,28"_s);
    EXPECT_EQ(frame->Total(), total);
}
