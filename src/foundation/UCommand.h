#pragma once
#include <QObject>

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

// Where a command begins. Every menu item, button, timer and queued call that runs a command
// goes in here, so that an error the command raises ends the command alone and is caught
// before it leaves our code: Qt's own frames are not built to be unwound through, and the
// guards they hold would stay set for the rest of the session.
namespace Command {

// Runs Body. EAbort ends it quietly; any other error ends it with its Polish text shown in
// the "UWAGA !" box, and the program goes on. True when Body ran to its end.
bool Run(const std::function<void()>& Body);

// Shows an error that ended a command. A box already waiting for its answer is not piled on:
// an error raised meanwhile (a paint of the window under it, say) is only logged.
void ShowError(const std::exception& E);

} // namespace Command

// A handler that runs as a command. Its call takes only the signal's arguments the handler
// takes, so Qt passes it as many as it would pass the handler itself.
template <typename Handler>
class TCommandHandler {
public:
    explicit TCommandHandler(Handler H) : m_handler(std::move(H)) {}

    template <typename... Args>
        requires std::invocable<Handler&, Args...>
    void operator()(Args&&... A)
    {
        Command::Run([&] { std::invoke(m_handler, std::forward<Args>(A)...); });
    }

private:
    Handler m_handler;
};

// For a timer or a queued call: QTimer::singleShot(0, this, GuardCommand([this] { ... })).
template <typename Handler>
TCommandHandler<std::decay_t<Handler>> GuardCommand(Handler&& H)
{
    return TCommandHandler<std::decay_t<Handler>>(std::forward<Handler>(H));
}

// QObject::connect for a signal that runs a command (a menu item chosen, a button clicked).
// Handler is a function object or a member function of Context.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection connectCommand(const Sender* S, Signal Sig, Receiver* Context, Handler&& H,
                                       Qt::ConnectionType Type = Qt::AutoConnection)
{
    if constexpr (std::is_member_function_pointer_v<std::decay_t<Handler>>)
        return QObject::connect(S, Sig, Context, GuardCommand(std::bind_front(H, Context)), Type);
    else
        return QObject::connect(S, Sig, Context, GuardCommand(std::forward<Handler>(H)), Type);
}
