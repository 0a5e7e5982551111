#pragma once
#include <QString>
#include <stdexcept>

// The one exception type of the program: it carries the Polish text the user sees.
class EQORError : public std::runtime_error {
public:
    explicit EQORError(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const noexcept { return m_text; }

private:
    QString m_text;
};
