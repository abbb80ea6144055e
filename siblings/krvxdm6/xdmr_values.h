// The protocol client's value records: typed nodes for attribute values, texts, objects and tagged values,
// and the method block. Part of the client's C interface (xdmr.h includes it).
#pragma once

#include <cstdint>
