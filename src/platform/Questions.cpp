/*
 * Turns each request into a Question, hands it to the installed answerer and returns the button
 * that chose. ask() does the work, and message() and warnLater() end in it. The answerer sits in
 * one shared pointer, which setAnswerer() replaces and ScopedAnswerer swaps for the length of a
 * scope.
 */
#include "platform/Questions.h"

#include <QCoreApplication>

namespace Questions {
namespace {
std::shared_ptr<Answerer> makeDefault()
{
    auto silent = std::make_shared<ScriptedAnswerer>();
    // A record would grow with each question for as long as this answerer stays installed.
    silent->setRecording(false);
    return silent;
}

std::shared_ptr<Answerer>& installed()
{
    static std::shared_ptr<Answerer> current = makeDefault();
    return current;
}

Button effectiveDefault(Buttons buttons, Button wanted)
{
    if (wanted != Button::None && buttons.testFlag(wanted))
        return wanted;
    for (Button preferred : {Button::Ok, Button::Yes, Button::Retry})
        if (buttons.testFlag(preferred))
            return preferred;
    // From the lowest bit up, until the shift drops the bit and leaves 0: for No | Cancel (8 | 2)
    // none of the preferred is offered, and Cancel is found first.
    for (unsigned bit = 1; bit != 0; bit <<= 1)
        if (buttons.testFlag(Button(bit)))
            return Button(bit);
    return Button::None;
}
}

ScriptedAnswerer::ScriptedAnswerer(std::initializer_list<Button> answers) : m_answers(answers) {}

void ScriptedAnswerer::enqueue(Button answer) { m_answers.push_back(answer); }
void ScriptedAnswerer::setFallback(std::optional<Button> fallback) { m_fallback = fallback; }
void ScriptedAnswerer::setRecording(bool on) { m_recording = on; }

Button ScriptedAnswerer::answer(const Question& question)
{
    Button result = question.defaultButton;
    // Scripted answers are returned as given, without a look at question.buttons.
    if (!m_answers.empty()) {
        result = m_answers.front();
        m_answers.pop_front();
    } else if (m_fallback) {
        result = *m_fallback;
    }
    if (m_recording)
        m_asked.push_back({question, result});
    return result;
}

Button ask(const QString& text, const QString& caption, Buttons buttons, Button defaultButton, Kind kind)
{
    if (!buttons)
        buttons = Button::Ok;
    const Question question{text, caption, buttons, effectiveDefault(buttons, defaultButton), kind};
    // Held by a copy, so an answerer that installs another while answering stays alive.
    const std::shared_ptr<Answerer> current = installed();
    return current->answer(question);
}

void message(const QString& text, const QString& caption, Kind kind)
{
    ask(text, caption, Button::Ok, Button::Ok, kind);
}

void warnLater(const QString& text, const QString& caption)
{
    qWarning("%s", qPrintable(text));
    // The lambda holds its own copies of both texts, as it runs after this call has returned.
    // Without an application object there is nothing to queue on, so the warning is asked at once.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [text, caption] { message(text, caption, Kind::Warning); }, Qt::QueuedConnection);
    else
        message(text, caption, Kind::Warning);
}

void setAnswerer(std::shared_ptr<Answerer> answerer)
{
    installed() = answerer ? std::move(answerer) : makeDefault();
}

std::shared_ptr<Answerer> answerer() { return installed(); }

ScopedAnswerer::ScopedAnswerer(std::shared_ptr<Answerer> answerer) : m_previous(Questions::answerer())
{
    setAnswerer(std::move(answerer));
}

// Nested scopes must end in reverse order, since each puts back the answerer it found.
ScopedAnswerer::~ScopedAnswerer() { setAnswerer(std::move(m_previous)); }
}
