#pragma once
#include <functional>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The list of public-benefit organisations (OPP) offered for the 1% donation.
// It comes from an OPP data container beside the program (an F3I file named
// like the program with "OPPEx.f3i", else "OPP.f3i") or from the program's
// own built-in container. Records carry their content as it is (the container
// compresses them): "LISTA_OPP" (Windows-1250 lines), the text resources named
// in field 9 (HTML fragments), the pictures named in field 10 and the
// optional style sheet "SPISOPP_CSS".

// Fields of a LISTA_OPP line.
enum TOPPField : int {
    opfNumber = 0, opfKRS, opfName, opfStreet, opfPostCode, opfTown, opfPhone, opfEmail, opfWWW,
    opfText, opfBanner, opfBannerWidth, opfBannerHeight, opfHidden, opfFax, opfNIP,
    OPPFieldCount
};

inline constexpr int OPPPerPage = 15;

// Featured-organisation state set by the tax-return window.
extern bool FeaturedOPPOnly;
extern QString FeaturedOPPKRS;

// KRS numbers of organisations marked "H" that may be offered. Changing it
// makes the OPP index out of date, so it is changed only through these.
const QStringList& ExtraOPPKRSList();
void SetExtraOPPKRSList(const QStringList& list);
void AddExtraOPPKRS(const QString& krs);
void ClearExtraOPPKRSList();

// The program file whose folder and name the data containers follow; the
// running program unless set (tests).
QString OPPProgramFileName();
void SetOPPProgramFileName(const QString& fileName);

// A line split into exactly OPPFieldCount fields (missing ones empty).
QStringList SplitOPPLine(const QString& line);
// The address of a web field: "http://" in front unless it already has an
// http: or https: scheme.
QString OPPWebAddress(const QString& field);

class TSpisOPP {
public:
    // Loads the list and applies the empty filter.
    TSpisOPP();
    TSpisOPP(const TSpisOPP&) = delete;
    TSpisOPP& operator=(const TSpisOPP&) = delete;

    const QStringList& CurrentList() const { return FFiltered ? FFilteredLines : FAllLines; }
    QString GetKRS(int Index) const;
    QString GetName(int Index) const;
    int IndexOfNumber(int Number) const;

    void SetFilter(const QString& Text);
    void SetRandomKRS(const QString& KRS) { FRandomKRS = KRS; }
    const QString& RandomKRS() const { return FRandomKRS; }
    int PageCount() const;
    QString BuildPage(int Page, bool BrowseOnly) const;
    // The number of the only organisation the pages show; 0 when they show none or more.
    int SoleShownNumber() const;

    // A record by name (letter case ignored): from the data container, else
    // from the program; empty when neither has it.
    QByteArray Resource(const QString& Name) const;
    // True when the list came from a data container beside the program.
    bool FromDataModule() const { return FFromModule; }
    // That container's file; empty for the built-in list.
    const QString& ModuleFile() const { return FModuleFile; }

private:
    bool LoadModule(const QString& fileName);
    QString BuildPager(int Page) const;
    QString BuildRow(const QStringList& f, bool BrowseOnly) const;
    bool IsShown(const QStringList& Fields) const;

    QStringList FAllLines;
    QStringList FUpperLines;
    QStringList FFilteredLines;
    QString FFilterText = QStringLiteral(" ");
    bool FFiltered = false;
    QString FRandomKRS;
    bool FFromModule = false;
    QString FModuleFile;
    QHash<QString, QByteArray> FModule;   // keys in upper case
};

// KRS=name lines of the offered organisations, in list order. Built on first
// use and again after the extra KRS list has changed.
const QStringList& OPPIndex();
// Where the index lines come from: the OPP list unless another source is set
// (an empty function returns to the list).
using TOPPIndexFiller = std::function<void(QStringList& Lines)>;
void SetOPPIndexFiller(TOPPIndexFiller Filler);
void EnsureOPPIndex();
void FreeOPPIndex();
QString KRSOfOPPName(const QString& Name);
QString OPPNameOfKRS(const QString& KRS);
