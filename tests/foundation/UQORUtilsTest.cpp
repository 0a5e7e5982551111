#include <gtest/gtest.h>

#include <QStringList>

#include "foundation/UQORUtils.h"

namespace {
struct Logged : TObject {
    QStringList* log;
    QString name;
    Logged(QStringList* l, QString n) : log(l), name(std::move(n)) {}
    ~Logged() override { log->append(name); }
};
}

TEST(AutoFreeList, FreesInOrderAdded)
{
    QStringList log;
    AddToAutoFreeList(new Logged(&log, QStringLiteral("a")));
    AddToAutoFreeList(nullptr);
    AddToAutoFreeList(new Logged(&log, QStringLiteral("b")));
    FreeAutoFreeList();
    EXPECT_EQ(log, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    FreeAutoFreeList();
    EXPECT_EQ(log.size(), 2);
}
