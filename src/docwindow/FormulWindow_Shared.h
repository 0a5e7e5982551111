#pragma once
// What the document window's source files share: its settings read by name and its questions.
#include <QString>
#include <QVariant>

#include "platform/Questions.h"

namespace formulwindow {

extern const QString kCaption;
// The error panel: never shorter than a line and its buttons' first row.
constexpr int kMinErrPanelHeight = 40;

QVariant param(const QString& Name);
int paramInt(const QString& Name, int Default = 0);
double paramDouble(const QString& Name, double Default = 0);
bool paramBool(const QString& Name, bool Default);
bool askYes(const QString& Text, Questions::Button Default = Questions::Button::Yes);

}   // namespace formulwindow
