/*
 * Checks how questions put through ask() and message() get their answers when no person is there
 * to click. A ScriptedAnswerer installed by ScopedAnswerer replies from its list and records what
 * it was asked, so the tests can check both the reply and the question. The installed answerer is
 * shared by the whole process, so each scope has to put the earlier one back.
 */
#include <gtest/gtest.h>

#include "platform/Questions.h"

using namespace Questions;

TEST(Questions, ScriptedAnswersInOrderThenDefaultOrFallback)
{
    auto script = std::make_shared<ScriptedAnswerer>(std::initializer_list<Button>{Button::No, Button::Retry});
    ScopedAnswerer scope(script);

    EXPECT_EQ(ask(QStringLiteral("Zapisać zmiany ?"), QStringLiteral("UWAGA !"), Button::Yes | Button::No | Button::Cancel,
                  Button::Yes),
              Button::No);
    EXPECT_EQ(ask(QStringLiteral("Plik zablokowany."), QStringLiteral("Błąd"), Button::Retry | Button::Cancel), Button::Retry);
    // The two scripted answers are used up and no fallback is set yet, so the question's own
    // default, No, comes back.
    EXPECT_EQ(ask(QStringLiteral("Usunąć ?"), QStringLiteral("Pytanie"), Button::Yes | Button::No, Button::No), Button::No);
    message(QStringLiteral("Gotowe."), QStringLiteral("Informacja"));
    // Once set, the fallback answers whatever the spent script cannot: the next question names no
    // default and gets Cancel.
    script->setFallback(Button::Cancel);
    EXPECT_EQ(ask(QStringLiteral("Dalej ?"), QString(), Button::Ok | Button::Cancel), Button::Cancel);
    EXPECT_EQ(script->pending(), 0);

    const auto& asked = script->asked();
    // Four questions and one message make five, as message() is recorded too. The indexing below
    // relies on this size.
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0].question.text, QStringLiteral("Zapisać zmiany ?"));
    EXPECT_EQ(asked[0].question.caption, QStringLiteral("UWAGA !"));
    EXPECT_EQ(asked[0].question.kind, Kind::Question);
    EXPECT_EQ(asked[1].question.caption, QStringLiteral("Błąd"));
    EXPECT_EQ(asked[2].answer, Button::No);
    EXPECT_EQ(asked[3].question.text, QStringLiteral("Gotowe."));
    EXPECT_EQ(asked[3].question.buttons, Buttons(Button::Ok));
    EXPECT_EQ(asked[3].question.kind, Kind::Information);
    EXPECT_EQ(asked[4].answer, Button::Cancel);
}

TEST(Questions, DefaultButtonIsAlwaysOneOffered)
{
    struct Case { Buttons buttons; Button wanted; Button expected; };
    // A wanted button wins only if it is offered. Otherwise Ok goes before Yes, Yes before No, and
    // Retry before Abort.
    const Case cases[] = {
        {Button::Yes | Button::No, Button::None, Button::Yes},
        {Button::Yes | Button::No | Button::Ok, Button::Cancel, Button::Ok},
        {Button::Abort | Button::Retry | Button::Ignore, Button::None, Button::Retry},
        {Button::Abort | Button::Ignore, Button::None, Button::Abort},
        {Button::NoToAll | Button::YesToAll, Button::None, Button::YesToAll},
        {Button::NoToAll | Button::YesToAll, Button::NoToAll, Button::NoToAll},
        {Buttons(), Button::Cancel, Button::Ok},
    };
    auto script = std::make_shared<ScriptedAnswerer>();
    ScopedAnswerer scope(script);
    for (const auto& c : cases) {
        EXPECT_EQ(ask(QStringLiteral("?"), QString(), c.buttons, c.wanted), c.expected) << int(c.buttons);
        // For the empty set, this means Ok was added before the question reached the answerer.
        EXPECT_TRUE(script->asked().back().question.buttons.testFlag(c.expected));
    }
}

TEST(Questions, WithoutAnAnswererTheDefaultIsTakenAndScopesRestore)
{
    const auto before = answerer();
    EXPECT_EQ(ask(QStringLiteral("Kontynuować ?"), QString(), Button::Yes | Button::No, Button::No), Button::No);
    {
        auto script = std::make_shared<ScriptedAnswerer>(std::initializer_list<Button>{Button::Yes});
        ScopedAnswerer scope(script);
        EXPECT_EQ(answerer(), script);
        EXPECT_EQ(ask(QStringLiteral("Kontynuować ?"), QString(), Button::Yes | Button::No, Button::No), Button::Yes);
    }
    EXPECT_EQ(answerer(), before);
    // Clearing the answerer still leaves a usable one, so the message below must simply return.
    setAnswerer(nullptr);
    EXPECT_NE(answerer(), nullptr);
    message(QStringLiteral("Nikt nie czeka."), QString(), Kind::Error);
}
