// The export frame: the initialisation count that gates most exports.
#pragma once

#include <cstdint>

// True while at least one KRV_Initialize is not matched by KRV_Terminate.
bool krvIsInitialized();
