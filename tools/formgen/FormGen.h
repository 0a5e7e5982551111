#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

// Turns a compact form source (resources/forms/FORMAT.md) into the definition
// text the form engine reads, and packs that text into a definition container.
namespace FormGen {

// Sheet and grid, in definition units (0.1 mm).
inline constexpr int kSheetWidth = 2100;
inline constexpr int kSheetHeight = 2970;
inline constexpr int kMargin = 60;
inline constexpr int kColumns = 24;
inline constexpr int kGridRow = 80;
// Section letters stand in a column of their own at the left of every page;
// rows, tables and notes take the width beside it.
inline constexpr int kLetterColumn = 90;
inline constexpr int kContentLeft = kMargin + kLetterColumn;
// The foot of every page carries the form's name and the page number.
inline constexpr int kFooterHeight = 50;
inline constexpr int kContentBottom = kSheetHeight - kMargin - kFooterHeight;

// The colours the definitions carry in their colour table, as RGB.
inline constexpr unsigned kBackgroundRgb = 0xEBEBEB;   // the form's ground
inline constexpr unsigned kBarRgb = 0xCDCDCD;          // section bars and table heads
inline constexpr unsigned kShadeRgb = 0xB9B9B9;        // office fields and cells left empty
inline constexpr unsigned kWhiteRgb = 0xFFFFFF;        // boxes a person fills in

struct TGeneratedForm {
    QString Symbol;
    QStringList Lines;   // the definition text, one line each
};

// FileName only names the source in messages and must be "<SYMBOL>.form" when
// it has a name at all. Every fault raises EQORError "<file>:<line>: <reason>".
// Shared blocks ("include") are read from BlockDir, by default the folder
// "blocks" beside FileName.
TGeneratedForm GenerateDefinition(const QString& SourceText, const QString& FileName,
                                  const QString& BlockDir = QString());

// Writes the container: an information block, then the definition block,
// compressed and scrambled, dated Date. The output depends on its inputs only.
void WriteDefinitionContainer(const TGeneratedForm& Form, const QDate& Date, const QString& FileName);

}
