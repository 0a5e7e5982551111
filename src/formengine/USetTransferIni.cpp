#include "formengine/USetTransferIni.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <vector>

#include "formengine/UDataContract.h"
#include "formengine/UDataTransfer.h"
#include "foundation/QORIni.h"
#include "foundation/ULoadBudget.h"
#include "foundation/UQORUtils.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int kSwitchOfGroup = 7;

// The names the writer writes and the reader takes, from the writers' table.
QString named(datacontract::TKey Key) { return QString(datacontract::Name(Key)); }
const QString kSets = named(datacontract::TKey::PitSets);
const QString kSetPrefix = named(datacontract::TKey::PitSet);
const QString kFormPrefix = named(datacontract::TKey::PitForm);
const QString kSetCount = named(datacontract::TKey::PitSetCount);
const QString kFormCount = named(datacontract::TKey::PitFormCount);
const QString kAliasPrefix = named(datacontract::TKey::PitAlias);
const QString kSymbol = named(datacontract::TKey::PitSymbol);
const QString kValuePrefix = named(datacontract::TKey::PitValue);
const QString kAsGivenPrefix = named(datacontract::TKey::PitAsGiven);

// Sets in the order the walk finds their main documents; each document is visited once,
// depth first (a document's main documents, then its sub-documents) on a stack of our own:
// a set may chain thousands of documents.
void collectSets(const ISetTransferDocument* Doc, QSet<const ISetTransferDocument*>& Visited,
                 std::vector<const ISetTransferDocument*>& Sets)
{
    struct Frame {
        const ISetTransferDocument* Doc;
        int Next;
    };
    std::vector<Frame> stack;
    const auto enter = [&](const ISetTransferDocument* D) {
        if (!D || Visited.contains(D))
            return;
        Visited.insert(D);
        if (D->TransferMainCount() == 0)
            Sets.push_back(D);
        stack.push_back({D, 0});
    };
    enter(Doc);
    while (!stack.empty()) {
        Frame& top = stack.back();
        const ISetTransferDocument* d = top.Doc;
        const int mains = d->TransferMainCount();
        if (top.Next >= mains + d->TransferSubCount()) {
            stack.pop_back();
            continue;
        }
        const int i = top.Next++;
        enter(i < mains ? d->TransferMain(i) : d->TransferSub(i - mains));
    }
}

// A field's value as SetTransferValue writes it, except that a "˙" of its own goes as the
// data text's escape of it: byte 255 is a line break to every reader of the text.
QString fieldValue(const QString& Value)
{
    if (Value.contains(QChar(char16_t(0x02D9))) && !Value.contains(u'\r') && !Value.contains(u'\n')
        && !Value.startsWith(u'"'))
        return EscapeTransferLineBreaks(Value);
    return SetTransferValue(Value);
}

void writeFormSection(const ISetTransferDocument& Doc, const QString& Section, bool StorageValues, bool UseNumbers,
                      TStringList& Text)
{
    Text.Add(QString());
    Text.Add(u'[' + Section + u']');
    Text.Add(kSymbol + u'=' + SetTransferValue(Doc.TransferFormSymbol()));
    TSetTransferField field;
    for (int f = 0; f < Doc.TransferFieldCount(); ++f) {
        if (!Doc.TransferField(f, field) || field.Kind == kSwitchOfGroup || field.InGroup)
            continue;
        const QString& key = UseNumbers ? field.NumberText : field.Symbol;
        const QString value = field.ValueText.isEmpty() ? QString()
            : StorageValues                             ? field.StorageText
                                                        : field.ValueText;
        Text.Add(kValuePrefix + key + u'=' + fieldValue(value));
        if (StorageValues && field.Unreadable && !value.isEmpty())
            Text.Add(kAsGivenPrefix + key + u"=0"_s);
    }
}

// The numbers n from 1 to Last for which Prefix + n is one of Names (letter case ignored),
// ascending. Only names that are there are visited, whatever count a text claims.
QList<int> presentNumbers(const QStringList& Names, const QString& Prefix, int Last)
{
    QList<int> numbers;
    for (const QString& name : Names) {
        if (!name.startsWith(Prefix, Qt::CaseInsensitive))
            continue;
        const QString digits = name.mid(Prefix.size());
        bool ok = false;
        const int n = digits.toInt(&ok);
        if (ok && n >= 1 && n <= Last && QString::number(n) == digits)
            numbers.append(n);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// Section names as the INI engine reads them from a string list: a line that begins
// with "[" without its first and last characters.
QStringList sectionNames(const TStringList& Source)
{
    QStringList names;
    for (int i = 0; i < Source.Count(); ++i)
        if (Source[i].startsWith(u'['))
            names.append(Source[i].mid(1, Source[i].size() - 2));
    return names;
}

// A form's section as every block made of it reads it, with what one block made of it
// takes: each line may become a line of the block and the line the loader reads of it,
// each a list item and a string of its own.
struct TFormSection {
    QStringList Lines;
    QString Symbol;
    qint64 BlockCost = 0;
};

// The lines a block holds besides its fields.
constexpr int kBlockFrameLines = 10;

void appendFormBlock(const TFormSection& Form, const QString& Alias, const QString& Id, const QString& MainId,
                     bool SysValues, bool ExtSymbols, TStringList& Blocks)
{
    using datacontract::KeyLine;
    using datacontract::TKey;
    Blocks.Add(named(TKey::BeginData));
    Blocks.Add(named(TKey::FilesSection));
    Blocks.Add(KeyLine(TKey::ProjectSymbol, Form.Symbol));
    Blocks.Add(named(TKey::ParamSection));
    if (!Alias.isEmpty())
        Blocks.Add(KeyLine(TKey::Alias, Alias));
    if (ExtSymbols)
        Blocks.Add(KeyLine(TKey::ExtSymbols, u"1"_s));
    if (SysValues)
        Blocks.Add(KeyLine(TKey::SysValues, u"1"_s));
    Blocks.Add(KeyLine(TKey::ID, Id));
    if (!MainId.isEmpty() && MainId != Id)
        Blocks.Add(KeyLine(TKey::MainID, MainId));
    Blocks.Add(named(TKey::FieldSection));
    const QStringList& lines = Form.Lines;
    QSet<QString> asGiven;
    for (const QString& line : lines) {
        const QString name = IniLineName(line);
        if (name.startsWith(kAsGivenPrefix, Qt::CaseInsensitive) && IniLineValue(line).trimmed() == u"0"_s)
            asGiven.insert(name.mid(kAsGivenPrefix.size()).toUpper());
    }
    for (const QString& line : lines) {
        const QString name = IniLineName(line);
        if (!name.startsWith(kValuePrefix, Qt::CaseInsensitive))
            continue;
        const QString key = name.mid(kValuePrefix.size());
        // No field is keyed so; as a data line it would open a section of its own.
        if (key.startsWith(u'['))
            continue;
        Blocks.Add(key + u'=' + QuoteTransferText(SetTransferValueRead(IniLineValue(line)))
                   + (asGiven.contains(key.toUpper()) ? u',' + KeyLine(TKey::AsTypedTag, u"0"_s) : QString()));
    }
    Blocks.Add(named(TKey::EndData));
}
}

QString SetTransferValue(const QString& Value)
{
    // A "˙" of the text goes as the data text's escape, as a line break does.
    if (Value.contains(u'\r') || Value.contains(u'\n') || Value.startsWith(u'"')
        || Value.contains(QChar(datacontract::kLineBreakChar)) || Value.contains(QChar(datacontract::kOwnDotAboveChar)))
        return QuoteTransferText(EscapeTransferLineBreaks(Value));
    return Value;
}

QString SetTransferValueRead(const QString& Text)
{
    return UnquoteTransferText(Text);
}

int WriteFormSetsText(const ISetTransferDocument* Data, TStringList* Dest, bool StorageValues, bool UseNumbers)
{
    if (!Data || !Dest)
        return 0;
    try {
        QSet<const ISetTransferDocument*> visited;
        std::vector<const ISetTransferDocument*> sets;
        collectSets(Data, visited, sets);

        // Built apart so that a failure leaves nothing for the caller to save.
        TStringList text;
        text.Add(u'[' + kSets + u']');
        text.Add(kSetCount + u'=' + QString::number(sets.size()));
        text.Add(QString());
        for (size_t s = 0; s < sets.size(); ++s) {
            const ISetTransferDocument& main = *sets[s];
            const QString k = QString::number(s + 1);
            std::vector<const ISetTransferDocument*> forms{&main};
            for (int i = 0; i < main.TransferSubCount(); ++i)
                forms.push_back(main.TransferSub(i));
            text.Add(u'[' + kSetPrefix + k + u']');
            text.Add(kFormCount + u'=' + QString::number(forms.size()));
            for (size_t i = 0; i < forms.size(); ++i) {
                const QString n = QString::number(i + 1);
                text.Add(kFormPrefix + n + QStringLiteral("=Zest") + k + QStringLiteral("Form_") + n);
                text.Add(kAliasPrefix + n + u'=' + SetTransferValue(forms[i]->TransferAlias()));
            }
            for (size_t i = 0; i < forms.size(); ++i)
                writeFormSection(*forms[i], QStringLiteral("Zest") + k + QStringLiteral("Form_") + QString::number(i + 1),
                                 StorageValues, UseNumbers, text);
        }
        Dest->AddStrings(text);
        return 1;
    } catch (...) {
        return 0;
    }
}

int FormSetsToDataBlocks(const TStringList* Source, TStringList* Dest, bool SysValues, bool ExtSymbols,
                         TLoadBudget& Budget)
{
    if (!Source || !Dest)
        return 0;
    // The sections looked up by name, and the line lists of the forms' sections read once.
    Budget.Charge(LoadCost::CappedProduct(Source->Count(), 2 * LoadCost::TransferLine, 1));
    TQORIniFile ini(*Source);
    const int setCount = ini.ReadInteger(kSets, kSetCount, 0);
    if (setCount == 0)
        return -1;

    // A section may be named by any number of sets and forms: each block made of it is
    // paid before it is made.
    QHash<QString, TFormSection> forms;
    const auto formSection = [&](const QString& Name) -> const TFormSection& {
        auto it = forms.find(Name.toUpper());
        if (it == forms.end()) {
            TStringList lines;
            ini.ReadSectionValues(Name, lines);
            TFormSection form{lines.ToStringList(),
                              SetTransferValueRead(ini.ReadString(Name, kSymbol, QString())),
                              kBlockFrameLines * LoadCost::TransferLine};
            for (const QString& line : std::as_const(form.Lines))
                form.BlockCost += 2 * (LoadCost::TransferLine + qint64(sizeof(QChar)) * line.size());
            it = forms.insert(Name.toUpper(), std::move(form));
        }
        return *it;
    };
    TStringList blocks;
    for (const int k : presentNumbers(sectionNames(*Source), kSetPrefix, setCount)) {
        const QString setSection = kSetPrefix + QString::number(k);
        const int formCount = ini.ReadInteger(setSection, kFormCount, 0);
        TStringList names;
        ini.ReadSection(setSection, names);
        QString mainId;
        for (const int i : presentNumbers(names.ToStringList(), kFormPrefix, formCount)) {
            const QString n = QString::number(i);
            const QString sectionName = ini.ReadString(setSection, kFormPrefix + n, QString());
            if (sectionName.isEmpty() || !ini.SectionExists(sectionName))
                continue;
            const TFormSection& form = formSection(sectionName);
            const QString alias = SetTransferValueRead(ini.ReadString(setSection, kAliasPrefix + n, QString()));
            Budget.Charge(form.BlockCost + 2 * qint64(sizeof(QChar)) * alias.size());
            // Made from the set's and the form's numbers: the same text gives the same IDs.
            const QString id = kSetPrefix + QString::number(k) + u'_' + n;
            if (i == 1)
                mainId = id;
            appendFormBlock(form, alias, id, mainId, SysValues, ExtSymbols, blocks);
        }
    }
    Dest->AddStrings(blocks);
    return 1;
}
