/*
 * Reads a definition container record by record, parses its definitions on request and keeps the
 * result per file, so that documents made from it share one copy. DefinitionCache() gives the
 * process-wide cache; Container() returns the kept entry when the stamp is equal and otherwise
 * opens the source and reads it whole. Reading, parsing and kept help draw on one budget owned by
 * the container. A failed read still yields a container, so callers take its records and then call
 * RethrowFailure().
 */
#include "formengine/UDefinitionCache.h"

#include <QFileDevice>

#include "formengine/UFormulData.h"
#include "foundation/UF3I.h"
#include "foundation/ULoadBudget.h"
#include "foundation/UQORUtils.h"

TDefinitionContainer::TDefinitionContainer(QIODevice* Source)
{
    // Only a file device has a name to report; another device, or a null Source, gives the budget
    // an empty name.
    const auto* onDisk = qobject_cast<const QFileDevice*>(Source);
    m_budget = std::make_unique<TLoadBudget>(onDisk ? onDisk->fileName() : QString(), Source ? Source->size() : 0);
    // A definition is a file of its own: the set that names it does not pay for it.
    try {
        const std::unique_ptr<TF3IFile> file = TF3IFile::CreateFromStream(Source, *m_budget);
        while (!file->Eof()) {
            TDefinitionRecord record;
            record.Name = file->ReadRecord(record.Payload);
            record.Damaged = file->LastError() == 30;
            m_records.append(std::move(record));
        }
    } catch (...) {
        m_failure = std::current_exception();
    }
}

TDefinitionContainer::~TDefinitionContainer() = default;

void TDefinitionContainer::RethrowFailure() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

TFormDefinitionPtr TDefinitionContainer::Definition(int Index, const QByteArray& Text) const
{
    if (const auto it = m_parsed.constFind(Index); it != m_parsed.cend())
        return *it;
    // The text ends at a zero byte. Its lines are charged while the parser holds them,
    // each decoded on its own.
    const qsizetype zero = Text.indexOf('\0');
    // The bytes "ab", zero, "cd" give the view "ab"; a text without a zero is taken whole.
    const QByteArrayView text = QByteArrayView(Text).first(zero < 0 ? Text.size() : zero);
    const qint64 linesCost = qint64(sizeof(QChar)) * text.size();
    m_budget->Charge(linesCost);
    TFormDefinitionPtr definition;
    {
        TStringList lines;
        lines.AddStrings(F3IRecordLines(text));
        definition = ParseFormDefinition(&lines, 0, *m_budget);
    }
    m_budget->Release(linesCost);
    // A parse that throws never gets here, so the next call parses again. The key is Index alone:
    // a later call with another Text gets the definition parsed first.
    m_parsed.insert(Index, definition);
    return definition;
}

void TDefinitionContainer::ChargeKept(int Index, qint64 Bytes) const
{
    if (m_keptPaid.contains(Index))
        return;
    // Charged before it is marked: when Charge throws, the record stays unpaid and the next call
    // tries again.
    m_budget->Charge(Bytes);
    m_keptPaid.insert(Index);
}

std::shared_ptr<const TDefinitionContainer>
TDefinitionCache::Container(const TDefinitionFileStamp& Stamp, const std::function<std::unique_ptr<QIODevice>()>& Open)
{
    if (!Stamp.Key.isEmpty())
        if (const auto it = m_entries.constFind(Stamp.Key); it != m_entries.cend() && it->Stamp == Stamp)
            return it->Container;
    const std::unique_ptr<QIODevice> source = Open ? Open() : nullptr;
    if (!source)
        return nullptr;
    auto container = std::make_shared<const TDefinitionContainer>(source.get());
    // Documents made from an older state of the file keep what they share of it.
    if (!Stamp.Key.isEmpty())
        m_entries.insert(Stamp.Key, TEntry{Stamp, container});
    return container;
}

namespace {
TDefinitionCache* g_definitionCache = nullptr;
}

TDefinitionCache::~TDefinitionCache()
{
    if (g_definitionCache == this)
        g_definitionCache = nullptr;
}

TDefinitionCache& DefinitionCache()
{
    if (!g_definitionCache) {
        g_definitionCache = new TDefinitionCache;
        AddToAutoFreeList(g_definitionCache);
    }
    return *g_definitionCache;
}
