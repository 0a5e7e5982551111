#pragma once
#include <QIcon>

// The pictures of the window's commands, by their number in the window's image
// list: 5 lock open, 6 lock closed, 7 adder, 10 adder holding items, 11 note,
// 12 note with text. Other numbers give an empty icon.
QIcon CommandImage(int Index);
