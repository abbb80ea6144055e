/*
 * krvdemo: a host program that uses only the public header. It starts the library, shows what it
 * answers, and stops it again.
 */
#include <stdio.h>

#include "krvsrvc/krvsrvc.h"

int main(void) {
    printf("krvsrvc version 0x%X\n", (unsigned)KRV_GetVersion());

    KRV_STATUS status = KRV_Initialize();
    printf("KRV_Initialize: %ld\n", (long)status);
    if (status != KRV_OK) {
        return 1;
    }

    printf("KRV_IOMListCreate: %ld (module list not available)\n", (long)KRV_IOMListCreate());
    printf("KRV_IOMListGetCount: %u\n", (unsigned)KRV_IOMListGetCount());
    printf("KRV_IOMListGetName: %ld\n", (long)KRV_IOMListGetName());
    KRV_IOMListDispose();

    KRV_Terminate();
    printf("KRV_Terminate: done; KRV_IOMListCreate now answers %ld\n", (long)KRV_IOMListCreate());
    return 0;
}
