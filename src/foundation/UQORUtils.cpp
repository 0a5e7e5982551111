#include "foundation/UQORUtils.h"

#include <memory>
#include <vector>

namespace {
struct AutoFreeList {
    std::vector<std::unique_ptr<TObject>> objects;
    void freeAll()
    {
        // An object freed here may add another one; take the list first.
        while (!objects.empty()) {
            auto batch = std::move(objects);
            objects.clear();
            for (auto& o : batch)
                o.reset();
        }
    }
    ~AutoFreeList() { freeAll(); }
};

AutoFreeList& autoFreeList()
{
    static AutoFreeList list;
    return list;
}
}

void AddToAutoFreeList(TObject* object)
{
    if (object)
        autoFreeList().objects.emplace_back(object);
}

void FreeAutoFreeList()
{
    autoFreeList().freeAll();
}
