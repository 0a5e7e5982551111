#pragma once
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TStringList.h"

// One message of a document or a field.
class TErrorRec : public TObject {
public:
    TErrorRec(const QString& text, std::uint8_t errType, const QString& source)
        : Text(text), ErrType(errType), Source(source) {}

    QString Text;
    std::uint8_t ErrType = 0;
    QString Source; // who added it, e.g. "calc"; may be empty
};

// The messages of a document or a field, in the order added.
class TErrorList : public TObject {
public:
    TErrorList() = default;
    TErrorList(const TErrorList&) = delete;
    TErrorList& operator=(const TErrorList&) = delete;

    // An equal Text with the same ErrType is not added twice; either way
    // LastIndex points to the message and its index is returned.
    int Add(const QString& text, std::uint8_t errType, const QString& source = QString());
    // Removes the messages of Source (ignoring case); an empty Source removes all.
    void Clear(const QString& source = QString());
    // Removes the message last added or found, once.
    void DeleteLast();

    int Count() const { return static_cast<int>(m_items.size()); }
    const QString& GetText(int i) const;
    std::uint8_t GetErrType(int i) const;
    const QString& GetSource(int i) const;
    bool HasErrType(std::uint8_t t) const;

    // One more than the index of the message last added or found; 0: none.
    int LastIndex = 0;

private:
    const TErrorRec& At(int i) const;
    void Reindex();
    std::vector<std::unique_ptr<TErrorRec>> m_items;
    // Where each text stands, for each of its types: a stored set may hold a great many.
    QMultiHash<QString, int> m_byText;
};
