#pragma once
#include <QFlags>
#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

// Message boxes and questions. Engine code asks here and never shows a window itself;
// the GUI installs an answerer that shows a real box, tests and batch runs a scripted one.
namespace Questions {

// The buttons of the classic message box; an answer is the button chosen.
enum class Button : unsigned {
    None = 0,   // no answer (box closed without a choice)
    Ok = 1 << 0,
    Cancel = 1 << 1,
    Yes = 1 << 2,
    No = 1 << 3,
    Abort = 1 << 4,
    Retry = 1 << 5,
    Ignore = 1 << 6,
    All = 1 << 7,
    YesToAll = 1 << 8,
    NoToAll = 1 << 9,
};
Q_DECLARE_FLAGS(Buttons, Button)

enum class Kind { Plain, Information, Warning, Error, Question };

struct Question {
    QString text;
    QString caption;
    Buttons buttons;
    Button defaultButton = Button::None;   // always one of buttons when handed to an answerer
    Kind kind = Kind::Plain;
};

class Answerer {
public:
    virtual ~Answerer() = default;
    virtual Button answer(const Question& question) = 0;
};

// Answers given in advance, in order; when they run out, the fallback when one is set,
// else the question's default button. Never blocks.
class ScriptedAnswerer : public Answerer {
public:
    struct Asked {
        Question question;
        Button answer;
    };

    ScriptedAnswerer(std::initializer_list<Button> answers = {});
    void enqueue(Button answer);
    void setFallback(std::optional<Button> fallback);
    // Keeping every question is for tests; a long batch run may switch it off.
    void setRecording(bool on);

    Button answer(const Question& question) override;

    const std::vector<Asked>& asked() const { return m_asked; }
    qsizetype pending() const { return qsizetype(m_answers.size()); }

private:
    std::deque<Button> m_answers;
    std::optional<Button> m_fallback;
    std::vector<Asked> m_asked;
    bool m_recording = true;
};

// Empty buttons mean Ok alone. A default that is not among the buttons becomes Ok, Yes or
// Retry when offered, else the first button offered.
Button ask(const QString& text, const QString& caption, Buttons buttons, Button defaultButton = Button::None,
           Kind kind = Kind::Question);
// A box with the Ok button alone.
void message(const QString& text, const QString& caption, Kind kind = Kind::Information);
// A warning found while something is being opened: the text goes to the error output at
// once, and the box waits for the event loop, as one shown from inside the opening would
// run events in the middle of it.
void warnLater(const QString& text, const QString& caption);

// The answerer asked from now on; none restores the default (a scripted answerer with no
// answers that keeps no record). Used from the main thread.
void setAnswerer(std::shared_ptr<Answerer> answerer);
std::shared_ptr<Answerer> answerer();

// Installs an answerer for a scope and puts the previous one back afterwards.
class ScopedAnswerer {
public:
    explicit ScopedAnswerer(std::shared_ptr<Answerer> answerer);
    ~ScopedAnswerer();
    ScopedAnswerer(const ScopedAnswerer&) = delete;
    ScopedAnswerer& operator=(const ScopedAnswerer&) = delete;

private:
    std::shared_ptr<Answerer> m_previous;
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Questions::Buttons)
