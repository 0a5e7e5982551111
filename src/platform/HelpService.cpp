/*
 * Keeps one service for the whole program, made on the first call.
 */
#include "platform/HelpService.h"

THelpService& HelpService()
{
    static THelpService service;
    return service;
}
