#pragma once
#include <optional>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>

#include "foundation/TStringList.h"
#include "platform/Currency.h"

class QObject;

// Process-wide objects made on first use join this list and are freed, in the
// order added, when the program ends. main() calls FreeAutoFreeList() before
// the Qt application goes, so objects that save themselves still have their
// services; when the process ends through exit() instead (Qt ends it so when the
// display goes away), an exit handler frees the list while the application object
// still exists.
void AddToAutoFreeList(TObject* object);   // takes ownership; nothing for nullptr
void FreeAutoFreeList();
// What must be kept while the objects of the list still live, run once by the first
// FreeAutoFreeList, whichever way the program ends.
void SetAutoFreeListPrologue(std::function<void()> Step);

// The silent abort: ends the current action without any message. Handlers that
// report errors let it pass unreported.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};
[[noreturn]] void Abort();

// The text to show for an error that ends a step: a Polish text also for the
// standard exceptions (out of memory above all).
QString ExceptionMessageText(const std::exception& E);

// Code written for two system families takes the NT branch everywhere.
inline constexpr bool IsWinNT = true;

// --- Names and texts ---------------------------------------------------------

// "<process id>-<date-time serial, 10 decimals>-<counter>", unique within the run
// and, through the process id and time, across runs. Not a safe temporary file
// name on its own: use MakeUniqueTempFileName for files.
QString MakeUniqueName();
// A new empty file (mode 0600) in the program's private temporary folder, named
// after MakeUniqueName with an unpredictable part and Ext appended.
QString MakeUniqueTempFileName(const QString& Ext = QString());

QString NameOfPair(const QString& Text);
QString ValueOfPair(const QString& Text);
QString PadLeft(QChar Ch, const QString& Text, int Width);
QString ZeroPad(const QString& Text, int Width);
// Never fails: leading blanks skipped, then the signed value of the digits before
// the first character that does not belong to a number (0 when there are none).
// Digits that would leave the integer range end the number as a bad character would.
int StrToIntVal(const QString& Text);
// The strict integer reading: leading blanks, a sign, then
// decimal digits or "$" and up to eight hexadecimal digits (naming the 32 bits, so
// "$FFFFFFFF" is -1), nothing after; nullopt for anything else or out of range.
std::optional<int> TryStrToInt(QStringView text);
// Windows-1250 C text; empty for nullptr.
QString PCharToStr(const char* Chars);
QString RemoveSpaces(const QString& Text);   // blanks and non-breaking blanks
QString RemoveChar(const QString& Text, QChar Ch);
// Breaks Text into at most Count lines of about equal length at blanks (CR LF).
QString SplitIntoLines(const QString& Text, int Count);
// Upper case as the Windows-1250 table has it: a-z and the Polish letters only.
QString UpperCasePL(const QString& Text);
bool CharInText(QChar Ch, const QString& Text);
// Every ' " : ? * \ / replaced by Ch.
QString ReplaceFileNameChars(const QString& Text, QChar Ch);

// --- Numbers -----------------------------------------------------------------

// To a multiple of 10^Digit, half away from zero; the quotient is first rounded to
// four decimals so that binary noise cannot decide a tie.
long double RoundToDigit(long double Value, int Digit);
// Towards zero, without the four-decimal pre-rounding; only a quotient within binary
// noise of a whole number counts as that number.
long double TruncToDigit(long double Value, int Digit);
// The same as money; EQORError when the result is out of the currency range.
Currency RoundToDigitCurr(long double Value, int Digit);
Currency TruncToDigitCurr(long double Value, int Digit);
// The digit of a rounding step: 1 -> 0, 10 -> 1, 5 -> 1, 0.01 -> -2, 0.5 -> -1;
// 0 and steps finer than MaxDecimals decimals give -MaxDecimals.
int DecimalMagnitude(int MaxDecimals, long double Step);
int CompareFloatEps(long double A, long double B, long double Eps);
double NormalizeAngle(double Degrees);   // into [0, 360)

// --- Paths -------------------------------------------------------------------

// For texts that may hold Windows paths (read from files): empty stays empty, a
// text ending in ":" or "\" is unchanged, a lone drive letter gets ":\", anything
// else gets "\".
QString AddTrailingBackslash(const QString& Path);
// For real paths: empty stays empty, otherwise ends with "/".
QString IncludeTrailingPathDelimiter(const QString& Path);
// The environment variable Name (upper-cased) with a trailing "/", else Default
// (with a trailing "/" too).
QString ExpandEnvFolder(const QString& Name, const QString& Default);
// The last element of Path when it exists, else empty. Linux keeps no separate
// long and short names, so the path is taken as it is.
QString GetLongNamePart(const QString& Path);
// Path with every element after the root replaced, from the right, by
// GetLongNamePart of the path up to it (missing elements come out empty).
QString ExpandLongPathName(const QString& Path);

// Progress report for FindFilesRecursive: called with every path visited; true stops
// the whole search with EAbort.
using TFindFilesCallback = std::function<bool(const QString& Path)>;
// Adds Folder + name of every file matching Mask (wildcards, letter case ignored) in
// Folder, then searches each sub-folder the same way. Names beginning with "." are
// skipped; a folder reached a second time through a symbolic link is not searched
// again. Nothing without List or Mask.
void FindFilesRecursive(const QString& Mask, const QString& Folder, TStringList* List,
                        const TFindFilesCallback& Callback = {});

// --- Shell, mail and web addresses ---------------------------------------------

// Opens an http, https or mailto address, or a file inside the program's own
// folders, with the desktop; anything else is refused. Parameters are not passed
// on: no program is started.
bool ShellOpen(const QString& Target, const QString& Parameters = QString());
// Opens "mailto:" + Address with "?subject=" and "&body=",
// every part percent-encoded so that no text can add headers or recipients.
bool SendMailTo(const QString& Address, const QString& Subject, const QString& Body);
// Line feeds become %0A, carriage returns go, blanks become %20, and every other
// character outside A-Z a-z 0-9 - . _ ~ is percent-encoded (UTF-8).
QString MailtoEncode(const QString& Text);
// Hands a message to the desktop's mail program (xdg-email), which always shows
// its composer. Addresses and Attachments are ";" lists, double quotes group an
// item. 0: handed over; -2: no mail hand-off program; -5: an attachment is not an
// existing file (nothing sent); 14: an address that is not a plain address;
// 2: the program could not be started. Name, Parent and ShowDialog have no
// counterpart in the hand-off.
int SendMapiMail(const QString& Addresses, const QString& Name, const QString& Subject, QObject* Parent,
                 bool ShowDialog, const QString& Attachments, const QString& Body);
QString UrlWithoutAnchor(const QString& Url);
QString UrlAnchor(const QString& Url);

// --- Versions, properties, command line ----------------------------------------

// "V_a.b.c.d" into the four 16-bit words of Version, most significant first (missing
// parts 0). Sets Error (and leaves it set) for a wrong prefix, a part that is not a
// number from 0 to 65535, or more than four parts.
void ParseVersionString(const QString& Text, quint64& Version, bool& Error);
// -2 when either text is not a version text; else -1, 0 or 1.
int CompareVersionStrings(const QString& A, const QString& B);

// Declared Qt properties stand for the published ones.
void SetPropIfPublished(QObject* Component, const QString& Name, const QVariant& Value);
// Enumerations are read as the names of their values.
void GetPropIfPublished(const QObject* Component, const QString& Name, QVariant& Value);

// The command-line arguments after the program name, taken once.
const TStringList& GetParamList();
// Replaces the list (tests, batch runs).
void SetParamList(const QStringList& Params);
// A switch counts only with "=": -NAME=value or /NAME=value, name without regard to case.
bool ParamExists(const QString& Name);
// The value of -NAME=, or of /NAME= when that is empty.
QString GetParamValue(const QString& Name);
