// krvMapStatus: internal result codes to API result codes, in one place.
#include "KRVSRVC/Status.h"

#include "krvsrvc/krvsrvc.h"

intptr_t krvMapStatus(intptr_t status) {
    const uint64_t raw = static_cast<uint64_t>(status);
    // A negative 16-bit code that was widened to 32 bits and then zero-extended arrives as 0xFFFF8xxx.
    if (raw >= 0xFFFF8000u && raw <= 0xFFFF8FFFu) {
        status = static_cast<intptr_t>(raw & 0xFFFFu);
    }
    switch (status) {
        case 20:
        case 0x8001:
        case 0x8003:
        case -32767:
        case -32765:
            return KRV_ERR_COMMUNICATION;
        case 0x8004:
        case 0x800C:
        case -32764:
        case -32756:
            return KRV_ERR_INTERNAL_9781;
        case -50:
            return KRV_ERR_BAD_ARGUMENT;
        default:
            return status;
    }
}
