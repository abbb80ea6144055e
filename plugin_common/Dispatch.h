// The dispatch frame of the plug-ins' GetInfo, SetInfo and ControlInfo: the argument checks, the choice
// of the session to work on, and a constant table of handlers walked in order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plist/ObjRuntime.h"

namespace plugin {

inline constexpr intptr_t kBadParameter = -50;
inline constexpr intptr_t kNoSession = 15831;

// One row of a handler table: the first key the handler answers (for reading the table) and the handler,
// which gets the chosen session and both tickets, none of them null.
template <class Session>
struct HandlerRow {
    const char* key;
    intptr_t (*handler)(Session* session, ObjHeader* request, ObjHeader* answer);
};

// The session a dispatcher works on: the administration session when there is one, else the bind-only
// session; null when neither is open.
template <class Session>
Session* ChooseSession(Session* session, Session* bindOnlySession) {
    return session ? session : bindOnlySession;
}

// Runs the handlers of rows in order on the context's session (its `session`, else its
// `bindOnlySession`). -50 when the context or a ticket is null; 15831, with neither ticket touched, when
// the context has no session; otherwise the first non-zero handler result, which ends the walk, or 0.
template <class Context, class Session, size_t N>
intptr_t Dispatch(void* context, void* request, void* answer, const HandlerRow<Session> (&rows)[N]) {
    if (!context || !request || !answer) {
        return kBadParameter;
    }
    auto* self = static_cast<Context*>(context);
    Session* session = ChooseSession<Session>(self->session, self->bindOnlySession);
    if (!session) {
        return kNoSession;
    }
    for (const HandlerRow<Session>& row : rows) {
        const intptr_t result =
            row.handler(session, static_cast<ObjHeader*>(request), static_cast<ObjHeader*>(answer));
        if (result != 0) {
            return result;
        }
    }
    return 0;
}

}  // namespace plugin
