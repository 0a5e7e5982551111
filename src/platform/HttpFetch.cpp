/*
 * Passes the request on to the library loaded at first use; without it, returns a Result marked
 * Failure::Other.
 */
#include "platform/HttpFetch.h"

#include "platform/NetSecretLibrary.h"

namespace HttpFetch {

Result Get(const Request& Req)
{
    if (const NetSecretLibrary::Api* api = NetSecretLibrary::Get())
        return api->Get(Req);
    Result res;
    res.Fail = Failure::Other;
    res.ErrorText = QStringLiteral("Nie można wczytać biblioteki połączeń internetowych.");
    return res;
}

}
