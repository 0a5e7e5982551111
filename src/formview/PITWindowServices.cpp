/*
 * Keeps one services table and one hook for the whole program, each built on first use.
 */
#include "formview/PITWindowServices.h"

TPITWindowServices& PITWindowServices()
{
    static TPITWindowServices services;
    return services;
}

std::function<void(QWidget*, const QString&)>& ShowOPPListHook()
{
    static std::function<void(QWidget*, const QString&)> hook;
    return hook;
}
