// The administration exports' internal side: the dispatch function a plug-in's idle procedure calls.
#pragma once

#include "krvsrvc/krvsrvc.h"

// Calls the host's event callback of the session with its user data and the ticket, and returns the
// callback's result mapped. 10553 for a null handle or ticket and for a handle not in the table; 0 when
// the session has no callback. The ticket stays the caller's.
KRV_STATUS krvAdminEventDispatch(KRV_HANDLE handle, KRV_TICKET eventTicket) noexcept;
