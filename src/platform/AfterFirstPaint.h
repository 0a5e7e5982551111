#pragma once
#include <functional>

// What a start does not need for its first picture is built after it: Call runs from
// the event loop once the first window of the program has been painted (or after a
// second without any painting, as when the window starts minimised).
void RunAfterFirstPaint(std::function<void()> Call);
