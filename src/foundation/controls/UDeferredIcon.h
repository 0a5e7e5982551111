#pragma once
#include <QIcon>

#include <functional>

// An icon made by Make only when it is first drawn or measured: a widget built at start
// but seen only later (a hidden panel, a menu, an overflow button) costs no picture then.
// Copies share nothing: each makes its own once.
QIcon DeferredIcon(std::function<QIcon()> Make);
