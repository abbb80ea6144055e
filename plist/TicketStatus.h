// The result codes of the ticket engine and of every object call of the subsystem: Mac-style negative
// codes, the two XML codes and 20100 for a tree without a "plist" element. 0 is success.
#pragma once

#include <cstdint>

using TicketStatus = int32_t;

enum : TicketStatus {
    kTicketOk = 0,
    kTicketBadParameter = -50,        // a required argument is null, or a type code is unknown
    kTicketOutOfMemory = -108,        // an object, node, text or the XML text could not be made
    kTicketHandleWithoutBlock = -109,  // a memory handle has no block
    kTicketTypeWithoutValue = -9580,   // the ticket's type entry has no value
    kTicketNumberUnreadable = -9581,   // a number's value cannot be read in its own type
    kTicketKeyWithoutValue = -9584,    // a key element has no following value element
    kTicketKeyNotFound = -9589,        // the key is not in the ticket (or in the class)
    kTicketValueOfOtherKind = -9591,   // the item's value is of another kind than asked for
    kTicketXmlNotParsable = -30884,    // XML text could not be parsed into a tree
    kTicketNodeNotBuildable = -30891,  // a tree node could not be built, or a header entry is malformed
    kTicketNoPlist = 20100,            // the tree has no "plist" element
};
