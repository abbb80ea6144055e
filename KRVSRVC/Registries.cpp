// The registries of search-key lists, printer lists and printer addresses. None can hold anything yet.
#include "KRVSRVC/Registries.h"

void registriesConstruct() {}

void registriesDestroyAllLists() {}

void addressRegistryFreeAll() {}
