#include "platform/NetSecretLibrary.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

namespace NetSecretLibrary {
namespace {

std::atomic<bool> g_loaded{false};
// Kept to the end of the process: the Api it gives must stay valid, and a QLibrary
// going away does not unload its library.
std::unique_ptr<QLibrary> g_library;

const Api* Load()
{
    // Beside the program first, then where the build put it (tests run from other folders).
    // Only these two folders: the library is never looked for where outside input points.
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
#ifdef ZEFO_NETSECRET_DIR
    folders << QStringLiteral(ZEFO_NETSECRET_DIR);
#endif
    for (const QString& folder : folders) {
        auto library = std::make_unique<QLibrary>(folder + QStringLiteral("/zefo_netsecret"));
        if (!library->load())
            continue;
        const auto entry = reinterpret_cast<EntryFunction>(library->resolve(kEntryName));
        const Api* api = entry ? entry() : nullptr;
        if (api && api->Version == kVersion) {
            g_loaded = true;
            g_library = std::move(library);
            return api;
        }
        library->unload();
    }
    return nullptr;
}

}

const Api* Get()
{
    static std::once_flag once;
    static const Api* api = nullptr;
    std::call_once(once, [] { api = Load(); });
    return api;
}

bool Loaded() { return g_loaded; }

}
