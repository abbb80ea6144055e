// The registries of search-key lists, printer lists (ANSI and wide) and printer addresses.
#pragma once

// The registries, built at load in their fixed order (see Frame.cpp).
void registriesConstruct();
// Destroys every search-key list (ANSI, then wide) and every printer list (ANSI, then wide).
void registriesDestroyAllLists();
// Frees every printer address still registered.
void addressRegistryFreeAll();
